#pragma once
// Test helper: a process_registry of the test's own. On entry and on leave
// the run-wide process state is reset and every process in the registry is
// deleted, so tests neither see nor leave processes of others.

#include <initializer_list>
#include <string>

#include "process/process.h"

namespace trx::test
{
class FreshModel
{
public:
    FreshModel()
    {
        PCSDeleteAll();
        PCSResetRunState();
    }
    ~FreshModel()
    {
        PCSDeleteAll();
        PCSResetRunState();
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
};
}  // namespace trx::test
