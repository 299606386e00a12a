#pragma once
// Points of the geometry library: GEOLIB::TemplatePoint (called "point",
// GEOLIB::Point for doubles), GEOLIB::PointWithID, and the lexicographic
// order of points used to sort and merge them.

#include <cassert>
#include <cstddef>
#include <istream>
#include <ostream>

#include "geo/geo_object.h"

namespace GEOLIB
{
template <typename T>
class TemplatePoint : public GeoObject
{
public:
    // (0, 0, 0).
    TemplatePoint() = default;
    TemplatePoint(T x, T y, T z) : x_{x, y, z} {}
    // From three coordinates.
    explicit TemplatePoint(const T* coords) : x_{coords[0], coords[1], coords[2]} {}

    // Coordinate 0, 1 or 2 (x, y, z).
    T& operator[](std::size_t i)
    {
        assert(i < 3);
        return x_[i];
    }
    const T& operator[](std::size_t i) const
    {
        assert(i < 3);
        return x_[i];
    }
    const T* getCoords() const { return x_; }

    // x, a blank, y, a blank, z in the stream's number format, no line end;
    // flushes the stream.
    virtual void write(std::ostream& os) const
    {
        os << x_[0] << " " << x_[1] << " " << x_[2] << std::flush;
    }
    // Three whitespace-separated numbers; a failed read leaves the stream failed.
    virtual void read(std::istream& is) { is >> x_[0] >> x_[1] >> x_[2]; }

protected:
    T x_[3] = {T(), T(), T()};
};

using Point = TemplatePoint<double>;

// A point with an identifier (the mesh code stores node numbers in it).
class PointWithID : public Point
{
public:
    PointWithID(double x, double y, double z, std::size_t id) : Point(x, y, z), id_(id) {}
    PointWithID(const double* coords, std::size_t id) : Point(coords), id_(id) {}
    std::size_t getID() const { return id_; }

private:
    std::size_t id_;
};

// Lexicographic order by x, then y, then z. x and y differences count only
// when they exceed |a's coordinate| * sqrt(DBL_MIN); z is compared exactly.
bool lexicographicLess(const Point& a, const Point& b);
}  // namespace GEOLIB
