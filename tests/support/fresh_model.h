#pragma once
// The one fixture of the model's tests: a fresh, empty model while it lives.
// On entry and on leave PCSDestroyAll empties every registry of the model
// and resets its run-wide state (driver/model_shutdown.h), as the program
// does when a run ends, and the model paths are cleared; in between the
// material properties read the model through the access the program's set-up
// installs. A test fixture holds one
// as a member (before the objects it owns), a test without a fixture one as
// a local. Whatever the test puts into a registry belongs to the registry
// from then on.

#include <initializer_list>

#include "base/model_paths.h"
#include "driver/model_shutdown.h"
#include "fem/element_model_access.h"
#include "process/process.h"

namespace trx::test
{
class FreshModel
{
public:
    FreshModel()
        : previous_access_(
              material_access::SetModelAccess(&FiniteElement::ElementModelAccess::Instance()))
    {
        PCSDestroyAll();
        SetModelPaths("");
    }
    ~FreshModel()
    {
        PCSDestroyAll();
        SetModelPaths("");
        material_access::SetModelAccess(previous_access_);
    }
    FreshModel(const FreshModel&) = delete;
    FreshModel& operator=(const FreshModel&) = delete;

    // Appends a new process of the type with these node-value slot names
    // (process_index and process_number: its position) and returns it.
    CQVProcess* Add(ProcessType type, std::initializer_list<const char*> node_value_names = {})
    {
        auto* p = new CQVProcess();
        p->setType(type);
        p->process_index = p->process_number = static_cast<int>(process_registry.size());
        for (const char* name : node_value_names)
            p->node_value_names.push_back(name);
        p->node_value_slot_count = static_cast<int>(p->node_value_names.size());
        process_registry.push_back(p);
        return p;
    }

private:
    const material_access::ModelAccess* previous_access_;
};
}  // namespace trx::test
