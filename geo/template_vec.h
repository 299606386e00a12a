#pragma once
// GEOLIB::TemplateVec: a named vector of geometric objects (the points, the
// polylines or the surfaces of one geometry) with an optional map from
// object names to positions.
//
// The vector owns its objects and deletes them with itself. Objects are
// looked up by name through the map; the first object of a name keeps it.
// Positions in the map always index the objects vector: code that removes
// objects must fix the map (a stale entry reads as "not found", never past
// the vector).

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace GEOLIB
{
using NameIdMap = std::map<std::string, std::size_t>;

template <typename T>
class TemplateVec
{
public:
    // Takes over the objects vector (and every object in it) and the map.
    TemplateVec(std::string name, std::unique_ptr<std::vector<T*>> data_vec,
                std::unique_ptr<NameIdMap> elem_name_map = nullptr)
        : name_(std::move(name)),
          data_vec_(data_vec ? std::move(data_vec) : std::make_unique<std::vector<T*>>()),
          name_id_map_(std::move(elem_name_map))
    {
    }
    TemplateVec(const TemplateVec&) = delete;
    TemplateVec& operator=(const TemplateVec&) = delete;

    virtual ~TemplateVec()
    {
        for (T* elem : *data_vec_)
            delete elem;
    }

    std::string getName() const { return name_; }

    // The objects, in order.
    const std::vector<T*>* getVector() const { return data_vec_.get(); }
    std::vector<T*>* getVector() { return data_vec_.get(); }
    std::size_t size() const { return data_vec_->size(); }

    // The object of that name, or null when the name (or the whole map) is
    // absent.
    const T* getElementByName(const std::string& name) const
    {
        std::size_t id = 0;
        return getElementIDByName(name, id) ? (*data_vec_)[id] : nullptr;
    }

    // True, with its position in `id`, when the name is in the map.
    bool getElementIDByName(const std::string& name, std::size_t& id) const
    {
        if (!name_id_map_)
            return false;
        const auto it = name_id_map_->find(name);
        if (it == name_id_map_->end() || it->second >= data_vec_->size())
            return false;
        id = it->second;
        return true;
    }

    // The name map, or null while no object has a name.
    const NameIdMap* getNameIDMap() const { return name_id_map_.get(); }
    NameIdMap* getNameIDMap() { return name_id_map_.get(); }

    // Appends the object (taking it over). A non-empty name that is not yet
    // in the map is entered with the new object's position.
    virtual void push_back(T* elem, const std::string* name)
    {
        std::unique_ptr<T> owned(elem);
        data_vec_->push_back(elem);
        owned.release();
        if (name == nullptr || name->empty())
            return;
        if (!name_id_map_)
            name_id_map_ = std::make_unique<NameIdMap>();
        name_id_map_->emplace(*name, data_vec_->size() - 1);
    }

protected:
    std::string name_;
    std::unique_ptr<std::vector<T*>> data_vec_;
    std::unique_ptr<NameIdMap> name_id_map_;
};

// Holds a vector of owned object pointers until it is handed on (release);
// deletes the objects still in it when it goes away, so that objects read or
// refused are never lost when a reader stops early.
template <typename T>
class OwnedObjects
{
public:
    OwnedObjects() : vec_(std::make_unique<std::vector<T*>>()) {}
    explicit OwnedObjects(std::unique_ptr<std::vector<T*>> vec) : vec_(std::move(vec)) {}
    OwnedObjects(const OwnedObjects&) = delete;
    OwnedObjects& operator=(const OwnedObjects&) = delete;
    ~OwnedObjects()
    {
        if (vec_)
            for (T* object : *vec_)
                delete object;
    }

    // Null after release or when constructed from null.
    std::vector<T*>* get() const { return vec_.get(); }
    std::vector<T*>& operator*() const { return *vec_; }
    std::vector<T*>* operator->() const { return vec_.get(); }
    // Appends the object, deleting it when the vector cannot grow.
    void push_back(T* object)
    {
        std::unique_ptr<T> owned(object);
        vec_->push_back(object);
        owned.release();
    }
    std::unique_ptr<std::vector<T*>> release() { return std::move(vec_); }

private:
    std::unique_ptr<std::vector<T*>> vec_;
};
}  // namespace GEOLIB
