#pragma once
// MathLib::TemplateVector: a three-component vector of the geometric helpers
// (plane normals); MathLib::Vector for doubles. It is a point, so it reads
// and writes like one.

#include <cmath>

#include "geo/point.h"

namespace MathLib
{
template <typename T>
class TemplateVector : public GEOLIB::TemplatePoint<T>
{
public:
    TemplateVector() = default;
    TemplateVector(T x, T y, T z) : GEOLIB::TemplatePoint<T>(x, y, z) {}
    // The vector from a to b.
    TemplateVector(const GEOLIB::TemplatePoint<T>& a, const GEOLIB::TemplatePoint<T>& b)
        : GEOLIB::TemplatePoint<T>(b[0] - a[0], b[1] - a[1], b[2] - a[2])
    {
    }

    T getSqrLength() const { return scalarProduct(*this, *this); }
    T getLength() const { return std::sqrt(getSqrLength()); }

    friend T scalarProduct(const TemplateVector& v, const TemplateVector& w)
    {
        return v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
    }
};

using Vector = TemplateVector<double>;
}  // namespace MathLib
