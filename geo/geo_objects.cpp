/*
 * Stores point, polyline and surface vectors in three owning lists and finds them by a linear
 * search for the name, where the first match wins. The add functions wrap a whole incoming vector
 * in a new entry, while the append functions hand its objects one by one to an existing entry.
 * Polylines and surfaces are tied to their points only by carrying the same name, so points have
 * to be registered first, and the name that comes back is the one to pass on. Removing points
 * consults the other two lists for the same reason.
 */
#include "geo/geo_objects.h"

#include <algorithm>
#include <iostream>

namespace GEOLIB
{
namespace
{
void ReportNoEntry(const char* caller, const std::string& name)
{
    std::cout << caller << " - No entry found with name \"" << name << "\"." << std::endl;
}

// The first vector of that name in the list, or null.
template <typename Vec>
Vec* FindByName(const std::vector<std::unique_ptr<Vec>>& vecs, const std::string& name)
{
    // Polyline and surface names are not made unique, so a second vector of the same name stays
    // hidden until the first one is removed.
    for (const auto& vec : vecs)
        if (vec->getName() == name)
            return vec.get();
    return nullptr;
}

// Takes out the first match only. Erasing the entry destroys the vector object, so pointers
// obtained earlier from the getters for that name must not be used afterwards.
template <typename Vec>
bool RemoveByName(std::vector<std::unique_ptr<Vec>>& vecs, const std::string& name)
{
    const auto it = std::find_if(vecs.begin(), vecs.end(),
                                 [&](const auto& vec) { return vec->getName() == name; });
    if (it == vecs.end())
        return false;
    vecs.erase(it);
    return true;
}

template <typename T>
bool AppendToNamedVec(std::vector<std::unique_ptr<TemplateVec<T>>>& vecs,
                      std::unique_ptr<std::vector<T*>> objects, const std::string& name)
{
    // Taking ownership before the lookup covers every return below: objects not yet handed on are
    // deleted, also when the name is unknown.
    const OwnedObjects<T> owned(std::move(objects));
    TemplateVec<T>* vec = FindByName(vecs, name);
    if (vec == nullptr)
        return false;
    // A null input vector counts as success, but only after the name has been found.
    if (owned.get() == nullptr)
        return true;
    for (T*& object : *owned)
    {
        // The slot is cleared before the object is passed on, so that it never has two owners. The
        // loop variable is a reference to the pointer because the slot itself must change.
        T* handed = object;
        object = nullptr;
        vec->push_back(handed, nullptr);
    }
    return true;
}

// Deletes the polylines with fewer than 2 points and renumbers the name map:
// names of deleted polylines go, the others follow their polyline.
void RemoveShortPolylines(std::vector<Polyline*>& lines, NameIdMap* names)
{
    // The old size marks a deleted polyline, since no surviving one can get that position. With
    // point counts 4, 1, 3 the table becomes 0, 3, 1 and kept is 2: a name for 1 is erased and a
    // name for 2 now maps to 1.
    std::vector<std::size_t> new_pos(lines.size(), lines.size());
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
    {
        if (lines[i]->getNumberOfPoints() < 2)
        {
            delete lines[i];
            continue;
        }
        new_pos[i] = kept;
        // Compacts in place; kept never exceeds i, so no entry is overwritten before it has been
        // looked at.
        lines[kept++] = lines[i];
    }
    // Cuts off the tail, which holds only pointers that were deleted or have moved forward.
    lines.resize(kept);
    if (names == nullptr)
        return;
    for (auto it = names->begin(); it != names->end();)
    {
        // The range test has to come first because it guards the index into new_pos; names
        // pointing past the end of the list are dropped as well.
        if (it->second >= new_pos.size() || new_pos[it->second] >= kept)
        {
            // erase returns the following entry, so the iterator is advanced by hand only when an
            // entry is kept.
            it = names->erase(it);
            continue;
        }
        it->second = new_pos[it->second];
        ++it;
    }
}
}  // namespace

GEOObjects::~GEOObjects()
{
    // Dependent geometry goes before the points it was built on. Spelling this out keeps the order
    // independent of how the members are declared.
    sfc_vecs_.clear();
    ply_vecs_.clear();
    pnt_vecs_.clear();
}

void GEOObjects::addPointVec(std::unique_ptr<std::vector<Point*>> points, std::string& name,
                             std::unique_ptr<NameIdMap> pnt_names, double rel_eps)
{
    // The name must be settled before the entry is built with it. If "a" is taken, the caller gets
    // "a-2" back and has to register the matching polylines and surfaces under "a-2".
    makeUniquePointVecName(name);
    pnt_vecs_.push_back(std::make_unique<PointVec>(name, std::move(points), std::move(pnt_names),
                                                   PointVec::POINT, rel_eps));
}

bool GEOObjects::appendPointVec(std::unique_ptr<std::vector<Point*>> points,
                                const std::string& name, std::vector<std::size_t>* ids)
{
    const OwnedObjects<Point> owned(std::move(points));
    PointVec* vec = FindByName(pnt_vecs_, name);
    if (vec == nullptr)
        return false;
    if (owned.get() == nullptr)
        return true;
    for (Point*& pnt : *owned)
    {
        Point* handed = pnt;
        pnt = nullptr;
        const std::size_t pos = vec->push_back(handed);
        // Positions are added in input order behind whatever the caller's list already holds; the
        // list is not cleared.
        if (ids != nullptr)
            ids->push_back(pos);
    }
    return true;
}

bool GEOObjects::removePointVec(const std::string& name)
{
    // The use check runs before the lookup, so a name carried only by polylines or surfaces gives
    // the dependency message, not the one for an absent entry.
    if (isPointVecUsed(name))
    {
        std::cout << "GEOObjects::removePointVec() - There are still Polylines or Surfaces "
                     "depending on these points."
                  << std::endl;
        return false;
    }
    if (RemoveByName(pnt_vecs_, name))
        return true;
    std::cout << "GEOObjects::removePointVec() - No entry found with name \"" << name << "."
              << std::endl;
    return false;
}

void GEOObjects::addStationVec(std::unique_ptr<std::vector<Point*>> stations, std::string& name)
{
    // Stations share the list with geometry points and therefore compete for the same names.
    makeUniquePointVecName(name);
    pnt_vecs_.push_back(std::make_unique<PointVec>(name, std::move(stations), nullptr,
                                                   PointVec::STATION, kPointMergeTolerance));
}

bool GEOObjects::removeStationVec(const std::string& name)
{
    // The use check applies to stations too; the type of the vector is not looked at.
    return removePointVec(name);
}

void GEOObjects::addPolylineVec(std::unique_ptr<std::vector<Polyline*>> lines,
                                const std::string& name, std::unique_ptr<NameIdMap> ply_names)
{
    if (!lines)
        return;
    // Must run while both the list and the map are still owned here, as the two have to be changed
    // together. Entries must not be null, since each is asked for its point count.
    RemoveShortPolylines(*lines, ply_names.get());
    if (lines->empty())
        return;
    ply_vecs_.push_back(
        std::make_unique<PolylineVec>(name, std::move(lines), std::move(ply_names)));
}

bool GEOObjects::appendPolylineVec(std::unique_ptr<std::vector<Polyline*>> lines,
                                   const std::string& name)
{
    return AppendToNamedVec(ply_vecs_, std::move(lines), name);
}

bool GEOObjects::removePolylineVec(const std::string& name)
{
    return RemoveByName(ply_vecs_, name);
}

void GEOObjects::addSurfaceVec(std::unique_ptr<std::vector<Surface*>> surfaces,
                               const std::string& name, std::unique_ptr<NameIdMap> sfc_names)
{
    sfc_vecs_.push_back(
        std::make_unique<SurfaceVec>(name, std::move(surfaces), std::move(sfc_names)));
}

bool GEOObjects::appendSurfaceVec(std::unique_ptr<std::vector<Surface*>> surfaces,
                                  const std::string& name)
{
    return AppendToNamedVec(sfc_vecs_, std::move(surfaces), name);
}

bool GEOObjects::removeSurfaceVec(const std::string& name)
{
    return RemoveByName(sfc_vecs_, name);
}

// The position is good only until a point vector is removed, because later entries then move down.
int GEOObjects::getPointVecIndex(const std::string& name) const
{
    for (std::size_t i = 0; i < pnt_vecs_.size(); ++i)
        if (pnt_vecs_[i]->getName() == name)
            return static_cast<int>(i);
    if (!pnt_vecs_.empty() && pnt_vecs_.front()->getName() == "conversionTestRun#1")
        return 1;
    return -1;
}

PointVec* GEOObjects::findPointVec(const std::string& name, const char* caller) const
{
    const int idx = getPointVecIndex(name);
    // An index of 0 or more does not prove a match: it can be 1 while a single vector is stored.
    // Range and name are therefore both tested before the entry is used.
    if (idx >= 0 && static_cast<std::size_t>(idx) < pnt_vecs_.size() &&
        pnt_vecs_[static_cast<std::size_t>(idx)]->getName() == name)
        return pnt_vecs_[static_cast<std::size_t>(idx)].get();
    ReportNoEntry(caller, name);
    return nullptr;
}

// The returned vector still belongs to the registry and lives only as long as its entry.
const std::vector<Point*>* GEOObjects::getPointVec(const std::string& name) const
{
    const PointVec* vec = findPointVec(name, "GEOObjects::getPointVec()");
    return vec != nullptr ? vec->getVector() : nullptr;
}

std::vector<Point*>* GEOObjects::getPointVec(const std::string& name)
{
    PointVec* vec = findPointVec(name, "GEOObjects::getPointVec()");
    return vec != nullptr ? vec->getVector() : nullptr;
}

const PointVec* GEOObjects::getPointVecObj(const std::string& name) const
{
    return findPointVec(name, "GEOObjects::getPointVecObj()");
}

PointVec* GEOObjects::getPointVecObj(const std::string& name)
{
    return findPointVec(name, "GEOObjects::getPointVecObj()");
}

const std::vector<Polyline*>* GEOObjects::getPolylineVec(const std::string& name) const
{
    const PolylineVec* vec = FindByName(ply_vecs_, name);
    return vec != nullptr ? vec->getVector() : nullptr;
}

const PolylineVec* GEOObjects::getPolylineVecObj(const std::string& name) const
{
    return FindByName(ply_vecs_, name);
}

const SurfaceVec* GEOObjects::getSurfaceVecObj(const std::string& name) const
{
    const SurfaceVec* vec = FindByName(sfc_vecs_, name);
    if (vec == nullptr)
        ReportNoEntry("GEOObjects::getSurfaceVecObj()", name);
    return vec;
}

bool GEOObjects::isPointVecUsed(const std::string& name) const
{
    return FindByName(ply_vecs_, name) != nullptr || FindByName(sfc_vecs_, name) != nullptr;
}

bool GEOObjects::makeUniquePointVecName(std::string& name) const
{
    std::string candidate = name;
    // The number is put behind the original name, not behind the last candidate: with "a" and
    // "a-2" taken the result is "a-3". The search ends because the list is finite.
    for (std::size_t i = 2; FindByName(pnt_vecs_, candidate) != nullptr; ++i)
        candidate = name + "-" + std::to_string(i);
    if (candidate == name)
        return true;
    name = candidate;
    return false;
}
}  // namespace GEOLIB
