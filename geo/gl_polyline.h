#pragma once
// CGLPolyline and CGLSegment: polylines of the older geometry classes, read
// from the "#POLYLINE" blocks of <base>.gli into `cglpolyline_registry`, and
// the straight segments between their points, shared by polylines that run
// through two points in the same direction (`cglsegment_registry`).
//
// Block keywords (value on the next line): "$ID", "$NAME", "$TYPE",
// "$EPSILON", "$MAT_GROUP", "$POINTS" (one point id per line until a line
// holding "#" or "$"; the block ends there) and "$POINT_VECTOR" (a file of
// "x y z" lines, taken relative to the model's directory). Ids are integers
// in any base (007, 010 = 8, 0x10); names and file names lose their blanks.
// Polylines are looked up by name: an exact match first, else the first
// polyline whose name begins with the text.

#include <ios>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "geo/gl_geo_point.h"

class CGLSegment
{
public:
    long number = 0;  // position in cglsegment_registry, from 1
    CGLGeoPoint* first_point = nullptr;
    CGLGeoPoint* second_point = nullptr;
    long first_id = 0;
    long second_id = 0;
};

class CGLPolyline
{
public:
    // Numbered by a counter (0, 1, 2, ... in creation order) until "$ID".
    CGLPolyline();
    CGLPolyline(const CGLPolyline&) = delete;
    CGLPolyline& operator=(const CGLPolyline&) = delete;

    // Reads the block after a "#POLYLINE" line. Returns the position to go on
    // from: before the line that ended the block, or before the "$POINTS"
    // line when the point list was read (the rest of the block is passed
    // over); -1 at the end of the input. `directory` goes in front of
    // point-vector file names.
    std::streampos Read(std::istream& in, const std::string& directory = std::string());
    // Appends the points of an "x y z" file (items split at single blanks) as
    // points of this polyline, not registered. A missing file prints a
    // warning on standard output.
    void ReadPointVector(const std::string& file_name);
    // The segments between consecutive points, once.
    void ComputeSegments();

    std::vector<double> node_distances;  // result lists of the node queries
    std::vector<long> segment_numbers;
    long id;
    std::string name = "POLYLINE";
    int type = 2;
    int data_type = 0;  // 0: points by id, 1: points from a point-vector file
    int mat_group = -1;
    double epsilon = 0.01;
    std::vector<CGLGeoPoint*> point_vector;
    std::vector<CGLSegment*> segment_vector;
    bool segments_computed = false;

private:
    // Reads the id list after "$POINTS" (which starts at `points_line`).
    std::streampos ReadPointList(std::istream& in, std::streampos points_line,
                                 const std::string& directory);

    std::vector<std::unique_ptr<CGLGeoPoint>> own_points_;
};

extern std::vector<CGLPolyline*> cglpolyline_registry;
extern std::vector<CGLSegment*> cglsegment_registry;

// Reads every "#POLYLINE" block of <base>.gli up to "#STOP"; a file that
// cannot be opened prints "stream error GEOReadPolylines " on standard error.
void GEOReadPolylines(const std::string& base_name);
// The polyline of exactly that name, else the first whose name begins with
// it (so the empty name gives the first polyline); null when none.
CGLPolyline* GEOFindPolylineByName(const std::string& name);
// The registered segment with the same first and second point ids, in this
// order; null when none.
CGLSegment* GEOFindEqualSegment(const CGLSegment& segment);
// Deletes every polyline and every registered segment.
void GEORemovePolylines();
