#pragma once
// The process variables that the fluid and solid properties read through
// the model's access (materials/model_access.h): node-value slots of a
// variable by name, the first process of the registry, and the values of
// variable lists at the current point of the element that evaluates them,
// old, new and time-weighted.
//
// Slots: the old level of a variable is its first slot (forward search),
// the new level its last slot (search from the end); for a primary variable
// that is the slot after the old one, for a secondary variable with one slot
// the slot itself. A name that a process does not hold never yields a slot
// that is used as an index.

#include <cstddef>
#include <string>
#include <vector>

#include "materials/model_access.h"

class CMediumProperties;

namespace material_access
{
// The first process of process_registry is a TNEQ process.
bool FirstProcessIsTNEQ();

// Old and new level slots of a variable the process holds; a missing name
// ends the run with a message naming the variable and the process type.
int OldLevelSlot(const CQVProcess* process, const std::string& name);
int NewLevelSlot(const CQVProcess* process, const std::string& name);

// Molar mass ($MOLAR_WEIGHT, kg/mol) and substance number (fluid_id) of
// component `component` of component_registry; false when there is no such
// component.
bool ComponentGasData(int component, double& molar_mass, int& substance);
// The medium's saturation at capillary pressure pc.
double SaturationAtCapillaryPressure(CMediumProperties* medium, double pc);

// Where element values come from.
enum class ElementFetch
{
    kGaussPointWeighted,     // interpolated at the current Gauss point, (1 - theta) old + theta new
    kElementAverageWeighted, // averaged over the element's nodes, (1 - theta) old + theta new
    kGaussPointOld,          // interpolated at the current Gauss point, old level only
};

// The processes and slots of the variable lists a property fetches, found
// by name once and kept, so that a fetch at a Gauss point searches no names.
// A kept list is found again when the process registry changed size or a
// kept slot no longer holds its name. A property keeps one cache for all its
// lists (at most kCachedLists of them).
class VariableCache
{
public:
    struct Variable
    {
        const CQVProcess* process;
        std::size_t position;  // of the process in process_registry
        int old_slot;
        int new_slot;
    };
    // The variables of `names`, in order, up to the first that no process
    // holds.
    const std::vector<Variable>& Resolve(const std::vector<std::string>& names);

    static constexpr int kCachedLists = 8;

private:
    struct List
    {
        const std::vector<std::string>* names = nullptr;
        std::size_t name_count = 0;
        std::size_t registry_size = 0;
        std::vector<Variable> variables;
    };
    bool StillValid(const List& list) const;
    List lists_[kCachedLists];
    int used_ = 0;
    int next_ = 0;  // list replaced when every entry is in use
};

// For the names in order, until the first that no process holds: the
// variable's old and new level at the element's current point and their
// blend with the time weight theta of the element's process. Entry i of
// `weighted` receives the value (the old level for kGaussPointOld), entries
// i of `old_level` and `new_level` the two levels (not for kGaussPointOld).
// At most `capacity` names are fetched. Returns the number fetched.
int FetchElementVariables(const Element* element, const std::vector<std::string>& names,
                          VariableCache& cache, ElementFetch kind, double* weighted,
                          double* old_level, double* new_level, int capacity);
}  // namespace material_access
