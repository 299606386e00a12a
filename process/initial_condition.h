#pragma once
// Initial conditions: the start value of one primary variable of one process
// on a point, a polyline, an older surface, the whole domain or a set of
// material groups, or from a node-value or restart file; read from
// "<base>.ic".
//
// Verbs, in their order in a run:
//   ICRead                  reads "<base>.ic" into ic_registry
//   CInitialCondition::Set  writes the values into one node-value slot of the
//                           owning process (the process applies each matching
//                           condition to its old and its new level and sets
//                           the condition's mesh before each call)
//   ICDelete                shutdown
//
// Errors that end the run (exit code 1): a point or polyline name that the
// geometry does not hold, an unregistered MASS_TRANSPORT component, an
// unknown distribution word, a "DOMAIN SUB" list shorter than its count, a
// DIRECT file that cannot be opened or holds a line without a node number and
// a value or a node outside the mesh, a restart row whose node lies outside
// the mesh. Missing geometry or mesh when setting: a message, the slot keeps
// its values.

#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "base/process_info.h"
#include "geo/geo_info.h"
#include "process/linear_distribution_function.h"

namespace GEOLIB
{
class GEOObjects;
}
class CFEMesh;

class CInitialCondition : public ProcessInfo, public GeoInfo, public DistributionInfo
{
public:
    // Distribution CONSTANT, no owner, every value 0.
    CInitialCondition();
    ~CInitialCondition() override;

    // Fills the condition from the keyword lines after an
    // "#INITIAL_CONDITION" line; returns the position of the line that ended
    // the block. `file_name` names the file in messages.
    std::streampos Read(std::istream& in, const GEOLIB::GEOObjects& geo_obj,
                        const std::string& unique_geo_name,
                        const std::string& file_name = ".ic");

    // Writes the condition's values into node-value slot `slot` of the
    // owning process.
    void Set(int slot);
    void SetPoint(int slot);
    void SetPolyline(int slot);
    void SetSurface(int slot);
    void SetDomain(int slot);
    // DIRECT: "node value" lines up to "#STOP" or the end of the file.
    void ReadDirectNodeFile(int slot);

    // "DOMAIN SUB": material group and value of each sub-domain.
    unsigned subdomain_count = 0;
    std::vector<int> subdomain_numbers;
    std::vector<double> subdomain_values;
    std::string direct_file_path;
    // Function form of a sub-domain condition; null otherwise.
    std::unique_ptr<CLinearDistributionFunction> distribution_function;
    // Surface name; polyline name; empty for a point.
    std::string geometry_name;
    double geo_node_value = 0.0;
    double gradient_ref_depth = 0.0;
    double gradient_ref_value = 0.0;
    double gradient = 0.0;
    std::string restart_file_name;
    // The mesh of the process that applies the condition; not owned.
    CFEMesh* mesh = nullptr;

private:
    void ReadGeometry(std::istream& in, const std::string& line, const GEOLIB::GEOObjects& geo_obj,
                      const std::string& unique_geo_name, const std::string& file_name);
    void ReadRestartFile(int slot);
    // Depth of node `node` by the mesh's coordinate system (y, z or 0).
    double Depth(long node) const;
    void SetNode(long node, int slot, double value) const;
};

// The conditions as read, in file order; owns them.
extern std::vector<CInitialCondition*> ic_registry;

// Reads "<base_name>.ic" into ic_registry; false (with "WARNING: ICRead: No
// initial conditions !") when the file cannot be opened.
bool ICRead(const std::string& base_name, const GEOLIB::GEOObjects& geo_obj,
            const std::string& unique_geo_name);
// Deletes every condition and empties ic_registry.
void ICDelete();
