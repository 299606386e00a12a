#include "process/source_term_coupling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "control/numerics.h"
#include "materials/fluid_properties.h"
#include "math/eqs_record.h"
#include "process/source_term_values.h"
#include "tests/process/condition_fixture.h"

namespace
{
using trx::test::CallResult;

constexpr double kLeakance = 1e-3;  // coupling coefficient (1/s)
constexpr double kArea = 2.0;       // the node's area: the record's value
constexpr double kRillDepth = 0.1;
constexpr double kWaterWeight = 1000.0 * 9.81;

// Both sides of a coupled pair at node 1 of the strip (z = 0): an
// OVERLAND_FLOW process and its partner, each with its own dense system.
class CouplingTerms : public trx::test::ConditionFixture
{
protected:
    void SetUp() override
    {
        ConditionFixture::SetUp();
        mesh_ = trx::test::MakeStripMesh();
        auto* water = new CFluidProperties();
        water->density_model = 1;
        water->rho_0 = 1000.0;
        fluid_registry.push_back(water);
        record_.geo_node_number = record_.msh_node_number = 1;
        record_.coupled_node = 1;
    }
    void TearDown() override
    {
        for (EQSRecord* r : systems_)
            EQSRecord::Destroy(r);
    }

    CQVProcess& Overland()
    {
        return AddProcess(ProcessType::OVERLAND_FLOW, "HEAD", mesh_.get(), 66,
                          {"FLUX", "COUPLING", "COUPLING"});
    }
    // Makes the process's system current (cleared).
    void Select(CQVProcess& p)
    {
        if (p.eqs == nullptr)
        {
            p.eqs = EQSRecord::Create(1, static_cast<int>(mesh_->nodes.size()));
            systems_.push_back(p.eqs);
        }
        EQSRecord::Init(p.eqs);
        EQSRecord::Select(p.eqs);
    }
    // The coupled term of `type` on `variable` with its partner.
    CSourceTerm& Term(const std::string& type, const std::string& variable,
                      const std::string& partner, const std::string& partner_variable,
                      const std::string& options = "", double given = 0.0)
    {
        ReadFileWith("st",
                     "#SOURCE_TERM\n $PCS_TYPE\n  " + type + "\n $PRIMARY_VARIABLE\n  " + variable +
                         "\n $DIS_TYPE_CONDITION\n  CONSTANT_NEUMANN 1\n  PCS " + partner + "\n  " +
                         partner_variable + "\n  " + std::to_string(kLeakance) + " " +
                         std::to_string(kRillDepth) + " " + std::to_string(given) + " 0\n" +
                         options + "#STOP\n",
                     [](const std::string& b, GEOLIB::GEOObjects& g, const std::string& n)
                     { STRead(b, g, n); });
        return *st_registry.back();
    }
    static void SetHead(CQVProcess& p, double value, bool old_too = false)
    {
        p.SetNodeValueAt(1, 1, value);
        if (old_too)
            p.SetNodeValueAt(1, 0, value);
    }
    // The term's value at node 1 and the diagonal it added.
    double Evaluate(CQVProcess& p, const CSourceTerm& st, double& diagonal)
    {
        Select(p);
        double value = kArea;
        GetSourceTermNodeValue(value, record_, st);
        diagonal = MXGet(1, 1);
        return value;
    }
    // The flux a value stands for: the value less what the diagonal takes
    // back at the current unknown, in a system of the unknowns themselves.
    static double Flux(double value, double diagonal, double unknown)
    {
        return value - diagonal * unknown;
    }

    std::unique_ptr<CFEMesh> mesh_;
    CSTNodeRecord record_;
    std::vector<EQSRecord*> systems_;
};

TEST_F(CouplingTerms, OverlandSideExchangesLeakanceTimesHeadDifference)
{
    CQVProcess& overland = Overland();
    CQVProcess& ground =
        AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1, {"FLUX"});
    const CSourceTerm& st = Term("OVERLAND_FLOW", "HEAD", "GROUNDWATER_FLOW", "HEAD");
    const int coupling = overland.FindNodeValueSlot("COUPLING", true);
    struct Case
    {
        double surface, ground;
    };
    // The surface 0.5 m deep (above the rill depth): equal heads exchange
    // nothing; otherwise K v (h_g - h_o) into the surface.
    for (const Case c : {Case{0.5, 0.5}, Case{0.5, 0.3}, Case{0.5, 0.8}})
    {
        SCOPED_TRACE(c.ground);
        SetHead(overland, c.surface);
        SetHead(ground, c.ground);
        double diagonal = 0.0;
        const double value = Evaluate(overland, st, diagonal);
        const double flux = kLeakance * kArea * (c.ground - c.surface);
        // (a derivative taken over 1e-7 m)
        EXPECT_NEAR(diagonal, kLeakance * kArea, 1e-8 * kLeakance * kArea);
        EXPECT_NEAR(Flux(value, diagonal, c.surface), flux, 1e-15);
        EXPECT_NEAR(overland.NodeValueAt(1, coupling), -flux / kArea, 1e-15);
    }
}

TEST_F(CouplingTerms, BothSidesExchangeTheSameWater)
{
    // Overland head 0.5 m on a bed at 0; the partner's head 0.3 m as a head
    // or as the pressure of 0.3 m of water in a Richards node at the surface.
    struct Case
    {
        ProcessType type;
        const char* partner;
        const char* variable;
        double value;
        double diagonal;  // of the subsurface side per K v
    };
    const Case cases[] = {
        {ProcessType::GROUNDWATER_FLOW, "GROUNDWATER_FLOW", "HEAD", 0.3, 1.0},
        {ProcessType::RICHARDS_FLOW, "RICHARDS_FLOW", "PRESSURE1", 0.3 * kWaterWeight,
         1.0 / kWaterWeight},
    };
    for (const Case& c : cases)
        for (const auto iteration :
             {NonlinearIterationType::PICARD, NonlinearIterationType::NEWTON})
        {
            SCOPED_TRACE(std::string(c.partner) +
                         (iteration == NonlinearIterationType::NEWTON ? " Newton" : " Picard"));
            CQVProcess& overland = Overland();
            CQVProcess& sub = AddProcess(c.type, c.variable, mesh_.get(), 1, {"FLUX"});
            CNumerics numerics("X");
            numerics.nonlinear_iteration_type = iteration;
            overland.numerics = sub.numerics = &numerics;
            const CSourceTerm& surface = Term("OVERLAND_FLOW", "HEAD", c.partner, c.variable);
            const CSourceTerm& below = Term(c.partner, c.variable, "OVERLAND_FLOW", "HEAD");
            SetHead(overland, 0.5);
            SetHead(sub, c.value);
            double d_surface = 0.0;
            double d_below = 0.0;
            double q_surface = Evaluate(overland, surface, d_surface);
            double q_below = Evaluate(sub, below, d_below);
            EXPECT_NEAR(d_below, kLeakance * kArea * c.diagonal, 1e-15 * kLeakance * kArea);
            EXPECT_NEAR(d_surface, kLeakance * kArea, 1e-8 * kLeakance * kArea);
            if (iteration == NonlinearIterationType::PICARD)
            {
                q_surface = Flux(q_surface, d_surface, 0.5);
                q_below = Flux(q_below, d_below, c.value);
            }
            EXPECT_NEAR(q_surface, -0.2 * kLeakance * kArea, 1e-15);
            EXPECT_NEAR(q_below, 0.2 * kLeakance * kArea, 1e-12 * kLeakance * kArea);
            if (c.type == ProcessType::GROUNDWATER_FLOW)
            {
                EXPECT_DOUBLE_EQ(sub.NodeValueAt(1, sub.FindNodeValueSlot("FLUX", true)),
                                 kLeakance * kArea);
            }
            overland.numerics = sub.numerics = nullptr;
            STDelete();
            PCSDeleteAll();
        }
}

TEST_F(CouplingTerms, GroundwaterBelowTheSurfaceTakesTheDepthExplicitly)
{
    CQVProcess& overland = Overland();
    CQVProcess& ground =
        AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1, {"FLUX"});
    const CSourceTerm& st = Term("GROUNDWATER_FLOW", "HEAD", "OVERLAND_FLOW", "HEAD");
    // The groundwater 0.4 m below the bed: the surface's 0.5 m seep in at
    // K v d, with nothing on the diagonal.
    SetHead(overland, 0.5);
    SetHead(ground, -0.4);
    double diagonal = 1.0;
    const double value = Evaluate(ground, st, diagonal);
    EXPECT_EQ(diagonal, 0.0);
    EXPECT_NEAR(value, kLeakance * kArea * 0.5, 1e-15);
}

TEST_F(CouplingTerms, GivenHeightIsTheConstantPartnerHeadWithoutElevations)
{
    CQVProcess& overland = Overland();
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1, {"FLUX"});
    const CSourceTerm& st =
        Term("OVERLAND_FLOW", "HEAD", "GROUNDWATER_FLOW", "GIVEN_HEIGHT", "", 0.75);
    SetHead(overland, 0.5);
    const CouplingHeads h =
        GetCouplingNodeValues(overland, *process_registry.back(), st, record_, 1, 1, 1.0);
    EXPECT_EQ(h.partner, 0.75);
    EXPECT_EQ(h.shifted, 0.75);
    EXPECT_EQ(h.own_elevation, 0.0);
    EXPECT_EQ(h.partner_elevation, 0.0);
    double diagonal = 0.0;
    const double value = Evaluate(overland, st, diagonal);
    EXPECT_NEAR(Flux(value, diagonal, 0.5), kLeakance * kArea * 0.25, 1e-15);
}

TEST_F(CouplingTerms, ExplicitSurfaceWaterPressureTakesTheLastStepsHead)
{
    CQVProcess& overland = Overland();
    CQVProcess& ground =
        AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1, {"FLUX"});
    const CSourceTerm& st = Term("OVERLAND_FLOW", "HEAD", "GROUNDWATER_FLOW", "HEAD",
                                 " $EXPLICIT_SURFACE_WATER_PRESSURE\n");
    overland.SetNodeValueAt(1, 0, 0.4);
    overland.SetNodeValueAt(1, 1, 0.5);
    SetHead(ground, 0.3);
    double diagonal = 1.0;
    const double value = Evaluate(overland, st, diagonal);
    // K v (h_g - h_o(old)), and no derivative.
    EXPECT_NEAR(diagonal, 0.0, 1e-12);
    EXPECT_NEAR(value, kLeakance * kArea * (0.3 - 0.4), 1e-12);
}

TEST_F(CouplingTerms, RillDepthReducesTheLeakance)
{
    CQVProcess& overland = Overland();
    AddProcess(ProcessType::GROUNDWATER_FLOW, "HEAD", mesh_.get(), 1, {"FLUX"});
    const CSourceTerm& st = Term("OVERLAND_FLOW", "HEAD", "GROUNDWATER_FLOW", "HEAD");
    struct Case
    {
        double head, factor;
    };
    // Below the ground none, above the rill depth all, at half of it
    // s^(2 (1 - s)) = 0.5.
    for (const Case c :
         {Case{-0.05, 0.0}, Case{0.0, 0.0}, Case{0.05, 0.5}, Case{0.1, 1.0}, Case{0.3, 1.0}})
        EXPECT_NEAR(st.GetRelativeCouplingPermeability(overland, c.head, 1, 1), c.factor, 1e-15)
            << c.head;
    // Other processes are not reduced.
    EXPECT_EQ(st.GetRelativeCouplingPermeability(*process_registry.back(), -1.0, 1, 1), 1.0);
}

TEST_F(CouplingTerms, AirBreakingSwitchesWithHysteresis)
{
    CQVProcess& overland = Overland();
    // Slots 2 and 3 of the multiphase process: its gas pressure at both
    // levels.
    CQVProcess& gas = AddProcess(ProcessType::MULTI_PHASE_FLOW, "PRESSURE1", mesh_.get(), 1212,
                                 {"PRESSURE2", "PRESSURE2"});
    CSourceTerm& st = Term("OVERLAND_FLOW", "HEAD", "MULTI_PHASE_FLOW", "PRESSURE2",
                           " $AIR_BREAKING\n  0.25 100 50\n");
    // Above the rill depth the reduction is 1, on with air breaking 0.25;
    // a gas-pressure coupling passes 1 - f.
    struct Step
    {
        double gas_pressure, leakance;
    };
    const Step steps[] = {{80.0, 0.0},  {120.0, 0.75}, {80.0, 0.75},
                          {40.0, 0.75}, {40.0, 0.0},   {80.0, 0.0}};
    for (const Step& s : steps)
    {
        gas.SetNodeValueAt(3, 3, s.gas_pressure);
        EXPECT_NEAR(st.GetRelativeCouplingPermeability(overland, 0.5, 1, 3), s.leakance, 1e-15)
            << s.gas_pressure;
    }
}

TEST_F(CouplingTerms, TermsOfOtherProcessesOrWithoutPartnerEndTheRun)
{
    AddProcess(ProcessType::HEAT_TRANSPORT, "TEMPERATURE1", mesh_.get(), 3);
    CQVProcess& overland = Overland();
    struct Case
    {
        const char* type;
        const char* variable;
        const char* partner;
        const char* message;
    };
    const Case cases[] = {
        {"HEAT_TRANSPORT", "TEMPERATURE1", "OVERLAND_FLOW", "Error in GetCouplingNODValue\n"},
        {"OVERLAND_FLOW", "HEAD", "RICHARDS_FLOW", "coupled to RICHARDS_FLOW, but no such process"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        const CSourceTerm& st = Term(c.type, c.variable, c.partner, "HEAD");
        Select(overland);
        double value = 1.0;
        const CallResult r =
            trx::test::Capture([&] { GetSourceTermNodeValue(value, record_, st); });
        EXPECT_EQ(r.exit_code, 1);
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}
}  // namespace
