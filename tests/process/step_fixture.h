#pragma once
// A process on a line of nodes with its own numerics, time record and dense
// equation system, for the tests of the process step (assembly, Dirichlet
// values, non-linear iteration, errors, step proposal). The assembly is the
// test's own: StepProcess calls `assemble` in place of the element loop.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "control/numerics.h"
#include "control/time_curves.h"
#include "control/time_discretization.h"
#include "fem/gauss_values.h"
#include "materials/fluid_properties.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "math/matrix_interface.h"
#include "process/boundary_condition.h"
#include "process/process.h"
#include "process/solution_buffers.h"
#include "tests/mesh/mesh_test_support.h"
#include "tests/support/capture.h"
#include "tests/support/fresh_model.h"

namespace trx::test
{
// A process whose global assembly is a function of the test.
class StepProcess : public CQVProcess
{
public:
    void GlobalAssembly() override
    {
        if (assemble)
            assemble(*this);
    }
    std::function<void(StepProcess&)> assemble;
};

// The nodes 0 .. n-1 at x = 0 .. n-1 joined by n-1 line elements.
inline std::unique_ptr<CFEMesh> MakeLineMesh(int n)
{
    return BuildLineMesh(n);
}

// Adds the identity matrix to the current matrix (dimension n).
inline void AddIdentity(int n)
{
    for (int i = 0; i < n; ++i)
        MXInc(i, i, 1.0);
}

// Adds the 1-D Laplace matrix of unit elements along the line of n nodes.
inline void AddLaplace(int n)
{
    for (int i = 0; i + 1 < n; ++i)
    {
        MXInc(i, i, 1.0);
        MXInc(i + 1, i + 1, 1.0);
        MXInc(i, i + 1, -1.0);
        MXInc(i + 1, i, -1.0);
    }
}

class StepFixture : public testing::Test
{
protected:
    // A process of `type` on a line of `nodes` nodes with the primary
    // variables and secondary variables given (each secondary name once), a
    // dense system solved by Gaussian elimination, Picard numerics (ENORM,
    // tolerance 1, `max_iterations`) and a time record.
    StepProcess& MakeProcess(ProcessType type, std::vector<const char*> primaries, int nodes,
                             std::vector<const char*> secondaries = {})
    {
        mesh_ = MakeLineMesh(nodes);
        process_ = std::make_unique<StepProcess>();
        StepProcess& p = *process_;
        p.setType(type);
        p.type_code = 1;
        p.mesh = mesh_.get();
        for (const char* name : primaries)
            p.AddPrimaryVariable(name, "");
        for (const char* name : secondaries)
            p.AddSecondaryVariable(name, "", 1);
        p.AllocateValueTables(nodes, nodes - 1);
        numerics_ = std::make_unique<CNumerics>("default");
        numerics_->ls_storage_method = 1;
        numerics_->ls_method = 1;
        numerics_->nonlinear_iteration_type = NonlinearIterationType::PICARD;
        numerics_->nonlinear_error_method = ErrorMethod::ENORM;
        numerics_->coupling_error_method = ErrorMethod::ENORM;
        numerics_->nonlinear_tolerances.fill(1.0);
        numerics_->coupling_tolerances.fill(1.0);
        numerics_->nonlinear_max_iterations = 1;
        p.numerics = numerics_.get();
        time_ = std::make_unique<CTimeDiscretization>();
        p.time_record = time_.get();
        p.eqs = EQSRecord::Create(1, nodes * static_cast<int>(primaries.size()));
        ConfigureEquationSystem(p.eqs, *numerics_);
        p.solution_buffers = &buffers_;
        return p;
    }

    // The test's process (with its Dirichlet records) and its equation
    // system go first, then the rest of the model (also between the cases
    // of one test).
    void TearDown() override
    {
        if (process_)
        {
            EQSRecord::Destroy(process_->eqs);
            process_->eqs = nullptr;
        }
        process_.reset();
        PCSDestroyAll();
    }

    // A Dirichlet record at mesh node `node` of the condition `bc` (owned by
    // the test) with the value and curve.
    CBCNodeRecord& AddRecord(CBoundaryCondition& bc, long node, double value, int curve = -1,
                             long shift = 0)
    {
        auto* r = new CBCNodeRecord();
        r->geo_node_number = node;
        r->msh_node_number = node + shift;
        r->node_value = value;
        r->CurveIndex = curve;
        r->variable_name = process_->primary_variable_names[0];
        process_->bc_node_records.push_back(r);
        process_->bc_node_sources.push_back(&bc);
        return *r;
    }
    CBoundaryCondition& Condition(PrimaryVariable variable, GeoType geometry = GeoType::POLYLINE)
    {
        conditions_.push_back(std::make_unique<CBoundaryCondition>());
        CBoundaryCondition& bc = *conditions_.back();
        bc.setVariable(variable);
        bc.setGeometryType(geometry);
        return bc;
    }

    // The new level of primary variable 0 at every node.
    std::vector<double> NewLevels() const { return process_->node_values[1]; }
    void SetNewLevels(const std::vector<double>& values) { process_->node_values[1] = values; }

    FreshModel model_;
    std::unique_ptr<CFEMesh> mesh_;
    std::unique_ptr<StepProcess> process_;
    std::unique_ptr<CNumerics> numerics_;
    std::unique_ptr<CTimeDiscretization> time_;
    std::vector<std::unique_ptr<CBoundaryCondition>> conditions_;
    PrimarySolutionBuffers buffers_;
};
}  // namespace trx::test
