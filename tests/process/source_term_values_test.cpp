#include "process/source_term_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "control/numerics.h"
#include "control/time_discretization.h"
#include "materials/medium_properties.h"
#include "math/eqs_record.h"
#include "tests/process/condition_fixture.h"

namespace
{
// Values of the overland and heat kinds at node 1 (x = 1, z = 0) of the
// strip, with the process's dense system current and one medium.
class STValues : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        medium_registry.push_back(&medium_);
        eqs_ = EQSRecord::Create(1, static_cast<int>(mesh_->nodes.size()));
        EQSRecord::Init(eqs_);
        EQSRecord::Select(eqs_);
        record_.geo_node_number = record_.msh_node_number = 1;
        time_.step_size = 10.0;
    }
    void TearDown() override
    {
        EQSRecord::Destroy(eqs_);
        medium_registry.clear();  // the medium is the test's
    }

    // An OVERLAND_FLOW process whose time record has a step of 10 s.
    CQVProcess& Overland()
    {
        CQVProcess& p =
            AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", mesh_.get(), 66, {"FLUX", "COUPLING"});
        p.time_record = &time_;
        return p;
    }
    // The term of the given distribution line (OVERLAND_FLOW, HEAD).
    CSourceTerm& Term(const std::string& distribution, const std::string& variable = "HEAD",
                      const std::string& type = "OVERLAND_FLOW")
    {
        ReadFileWith("st",
                     "#SOURCE_TERM\n $PCS_TYPE\n  " + type + "\n $PRIMARY_VARIABLE\n  " + variable +
                         "\n $DIS_TYPE\n  " + distribution + "\n#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n) {
                         STRead(b, g, n);
                     });
        record_.dis_type = st_registry.back()->getDisType();
        return *st_registry.back();
    }
    double Diagonal() const { return MXGet(1, 1); }

    std::unique_ptr<CFEMesh> mesh_;
    CMediumProperties medium_;
    CTimeDiscretization time_;
    EQSRecord* eqs_ = nullptr;
    CSTNodeRecord record_;
};

// The outflow terms are linearised about the current head h: the diagonal
// takes -dq/dh, and the value is q(h) in a system of head increments (Newton)
// but q(h) - dq/dh h in a system of the heads themselves, so that the
// converged system carries the outflow q(h) and no more.
struct Linearisation
{
    const char* name;
    NonlinearIterationType type;
    bool increments;
};
constexpr Linearisation kLinearisations[] = {
    {"no iteration", NonlinearIterationType::NOT_GIVEN, false},
    {"Picard", NonlinearIterationType::PICARD, false},
    {"Newton", NonlinearIterationType::NEWTON, true},
};

TEST_F(STValues, CriticalDepthOutflowAndItsDerivative)
{
    CQVProcess& p = Overland();
    const CSourceTerm& st = Term("CRITICALDEPTH 2\n 0.25");
    const int head = p.FindNodeValueSlot("HEAD", true);
    const int flux = p.FindNodeValueSlot("FLUX", true);
    CNumerics numerics("OVERLAND_FLOW");
    p.numerics = &numerics;
    for (const Linearisation& l : kLinearisations)
    {
        SCOPED_TRACE(l.name);
        numerics.nonlinear_iteration_type = l.type;
        EQSRecord::Init(eqs_);
        // Water level below the rill depth: nothing flows, no matrix term.
        p.SetNodeValueAt(1, head, 0.2);
        p.SetNodeValueAt(1, flux, 7.0);
        double value = 2.0;
        GetSourceTermNodeValue(value, record_, st);
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(p.NodeValueAt(1, flux), 0.0);
        EXPECT_EQ(Diagonal(), 0.0);
        // Depth d = 0.75 - 0.25: q = -c sqrt(g d^3); the derivative is
        // 1.5 c sqrt(g d) (to the perturbation's accuracy).
        p.SetNodeValueAt(1, head, 0.75);
        value = 2.0;
        GetSourceTermNodeValue(value, record_, st);
        const double d = 0.5;
        const double q = -2.0 * std::sqrt(9.81 * d * d * d);
        EXPECT_NEAR(p.NodeValueAt(1, flux), -q, 1e-12);
        EXPECT_NEAR(Diagonal(), 1.5 * 2.0 * std::sqrt(9.81 * d), 1e-5);
        EXPECT_NEAR(value - (l.increments ? 0.0 : Diagonal() * 0.75), q, 1e-12);
    }
    p.numerics = nullptr;
}

TEST_F(STValues, NormalDepthManningOutflow)
{
    CQVProcess& p = Overland();
    medium_.friction_coefficient = 10.0;
    medium_.friction_exp_slope = 0.5;
    medium_.friction_exp_depth = 2.0 / 3.0;
    medium_.overland_width = 2.0;
    const CSourceTerm& st = Term("NORMALDEPTH 1\n 0.01 0.1");
    CNumerics numerics("OVERLAND_FLOW");
    p.numerics = &numerics;
    for (const Linearisation& l : kLinearisations)
    {
        SCOPED_TRACE(l.name);
        numerics.nonlinear_iteration_type = l.type;
        EQSRecord::Init(eqs_);
        // Below the rill depth: 0 and a zero derivative.
        p.SetNodeValueAt(1, 1, 0.05);
        double value = 5.0;
        GetSourceTermNodeValue(value, record_, st);
        EXPECT_EQ(value, 0.0);
        EXPECT_EQ(Diagonal(), 0.0);
        // q = -(sqrt(0.01) 10 2) d^(5/3) at d = 0.4.
        p.SetNodeValueAt(1, 1, 0.5);
        GetSourceTermNodeValue(value, record_, st);
        const double f = 0.1 * 10.0 * 2.0;
        const double q = -f * std::pow(0.4, 5.0 / 3.0);
        EXPECT_NEAR(Diagonal(), f * 5.0 / 3.0 * std::pow(0.4, 2.0 / 3.0), 1e-5);
        EXPECT_NEAR(value - (l.increments ? 0.0 : Diagonal() * 0.5), q, 1e-12);
        EXPECT_NEAR(p.NodeValueAt(1, p.FindNodeValueSlot("FLUX", true)), -q, 1e-12);
    }
    p.numerics = nullptr;
}

TEST_F(STValues, GreenAmptInfiltration)
{
    CQVProcess& p = Overland();
    const int coupling = p.FindNodeValueSlot("COUPLING", true);
    // Suction 0.1 m, conductivity 1e-6 m/s, deficit 0.3; no ponding.
    const CSourceTerm& capped = Term("GREEN_AMPT 1\n 0.1 1e-6 1e-9 0.3");
    double value = 2.0;
    GetSourceTermNodeValue(value, record_, capped);
    // From F0 = 0 the first rate is far above the cap 1e-9: the cumulative
    // infiltration grows by exactly dt times the cap.
    EXPECT_EQ(p.NodeValueAt(1, coupling), 10.0 * 1e-9);
    EXPECT_DOUBLE_EQ(value, -1e-9 * 2.0);

    STDelete();
    p.SetNodeValueAt(1, coupling, 0.0);
    const CSourceTerm& free = Term("GREEN_AMPT 1\n 0.1 1e-6 1 0.3");
    value = 1.0;
    GetSourceTermNodeValue(value, record_, free);
    // The converged F solves F - F0 - P ln((F + P) / (F0 + P)) = K dt.
    const double big_f = p.NodeValueAt(1, coupling);
    const double suction = 0.3 * 0.1;
    EXPECT_NEAR(big_f - suction * std::log((big_f + suction) / suction), 1e-6 * 10.0, 1e-12);
    EXPECT_NEAR(value, -big_f / 10.0, 1e-15);
}

TEST_F(STValues, TransferToTheSurroundingsSplitsByPorosity)
{
    medium_.porosity = 0.25;
    medium_.geo_area = 2.0;
    for (const char* variable : {"TEMPERATURE1", "TEMPERATURE2"})
    {
        CQVProcess& p = AddProcess(ProcessType::HEAT_TRANSPORT, variable, mesh_.get(), 3);
        CSourceTerm& st = Term("TRANSFER_SURROUNDING 5 300", variable, "HEAT_TRANSPORT");
        st.node_list = {4, 1};
        st.node_weights = {9.0, 0.5};
        p.SetNodeValueAt(1, 1, 280.0);
        double value = 0.0;
        GetSourceTermNodeValue(value, record_, st);
        const double exchange = (300.0 - 280.0) * 5.0 * 0.5 * 2.0;
        EXPECT_DOUBLE_EQ(value, exchange * (std::string(variable) == "TEMPERATURE1" ? 0.25 : 0.75))
            << variable;
        st.node_list = {4};
        GetSourceTermNodeValue(value, record_, st);
        EXPECT_EQ(value, 0.0) << "a node without weight exchanges nothing";
        STDelete();
        PCSDeleteAll();
    }
}
}  // namespace
