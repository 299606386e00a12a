/*
 * Checks how outputs are tied to meshes and processes before anything is written: binding in
 * init(), renaming for the XZ plane, the consistency check and the lookups of processes and value
 * slots. These functions search the global registries, so a test registers its meshes and
 * processes before it calls them. Results are compared as pointers into the registries, slot
 * numbers or complete messages. Capture collects the console text and reports a program exit as an
 * optional exit code.
 */
#include <gtest/gtest.h>

#include "output/output.h"
#include "tests/output/output_fixture.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;

class OutputBinding : public trx::test::OutputTest
{
protected:
    // One quadrilateral in the XY plane.
    CFEMesh* AddSquare(const std::string& type_name = "NotSpecified")
    {
        return AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{MshElemType::QUAD, {0, 1, 2, 3}}},
                       type_name);
    }
};

TEST_F(OutputBinding, InitWithoutProcessTypeOrMeshTypeGoesOn)
{
    CFEMesh* mesh = AddSquare();
    COutput* out = AddOutput();
    const CallResult r = Capture([&] { out->init(); });
    EXPECT_EQ(r.err,
              "COutput::init(): could not initialize process pointer (process type "
              "INVALID_PROCESS) and appropriate mesh\n"
              "COutput::init(): trying to fetch process pointer using msh_type_name ... \n"
              " failed\n");
    // The optional is empty, so init() returned; an exit with code 0 would fail here too. With
    // neither a process type nor a mesh type name, the output still gets the single mesh but no
    // owner.
    EXPECT_FALSE(r.exit_code);
    EXPECT_EQ(out->mesh, mesh);  // the single mesh
    EXPECT_EQ(out->getOwnerProcess(), nullptr);
}

TEST_F(OutputBinding, InitByMeshTypeName)
{
    AddSquare();
    CQVProcess* flow = AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 4);
    COutput* out = AddOutput();
    out->msh_type_name = "LIQUID_FLOW";
    CallResult r = Capture([&] { out->init(); });
    EXPECT_NE(r.err.find("... \n successful\n"), std::string::npos) << r.err;
    EXPECT_EQ(out->getOwnerProcess(), flow);

    // No HEAT_TRANSPORT process is registered. A mesh type name that finds no process ends in an
    // exit with code 1, whereas an empty name, as in the test before, lets init() go on.
    COutput* missing = AddOutput();
    missing->msh_type_name = "HEAT_TRANSPORT";
    r = Capture([&] { missing->init(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.err.find("... \n failed\n"), std::string::npos) << r.err;
}

TEST_F(OutputBinding, MeshOfTheProcessType)
{
    AddSquare("GROUNDWATER_FLOW");
    // The matching mesh is the second, so simply taking the first would fail. No process is
    // registered, and init() must still print no error, since the process type is enough to pick
    // the mesh.
    CFEMesh* liquid = AddSquare("LIQUID_FLOW");
    COutput* out = AddOutput(ProcessType::LIQUID_FLOW);
    const CallResult r = Capture([&] { out->init(); });
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(out->mesh, liquid);
}

TEST_F(OutputBinding, XZPlaneNamesOnlyForPVD)
{
    CFEMesh* mesh = AddSquare();
    mesh->coordinate_system = 22;
    const std::vector<std::string> names = {"DISPLACEMENT_X1", "DISPLACEMENT_Y1", "STRESS_XY"};
    struct Case
    {
        const char* dat_type;
        std::vector<std::string> written;
        const char* console;
    };
    // Only the exact word PVD starts the renaming: Y1 becomes Z1 and XY becomes XZ, while X1
    // stays. For PVD_A and TECPLOT the names reach node_output_names unchanged.
    const Case cases[] = {
        {"PVD", {"DISPLACEMENT_X1", "DISPLACEMENT_Z1", "STRESS_XZ"},
         "-> recognized XZ plane for PVD output.\n"},
        {"PVD_A", names, ""},
        {"TECPLOT", names, ""},
    };
    for (const Case& c : cases)
    {
        COutput out(0);
        out.node_value_names = names;
        out.dat_type_name = c.dat_type;
        const CallResult r = Capture([&] { out.RenameVariablesForXZPlane(mesh); });
        EXPECT_EQ(out.node_output_names, c.written) << c.dat_type;
        EXPECT_EQ(r.out, c.console);
    }
}

TEST_F(OutputBinding, CheckRefusesNamesNoProcessHolds)
{
    AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 1);
    COutput* out = AddOutput();
    out->setGeometryType(GeoType::POLYLINE);
    out->geo_name = "PLY_1";
    out->read_at = {"m.out", 7};
    out->node_value_names = {"PRESSURE1", "FOO"};
    // These differ from the value names, and the messages below go by the latter: FOO is reported,
    // not foo.
    out->node_output_names = {"p", "foo"};
    const CallResult r = Capture([] { OUTCheck(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Checking output data \n"
              "Warning - no PCS data for output variable FOO in POLYLINE PLY_1\n"
              "Error: the #OUTPUT block of file \"m.out\", line 7 names the node value \"FOO\", "
              "which no process holds; the processes hold \"PRESSURE1\"\n");
}

// Outputs that would write the files of an earlier one get their number in
// their names; other writers or geometries keep theirs.
TEST_F(OutputBinding, CheckGivesCollidingOutputsTheirNumbers)
{
    // Rows 0, 1 and 4 agree in writer and geometry. Row 0 comes first and keeps its name; rows 1
    // and 4 get _1 and _4, which are their own output numbers and not a count of collisions. Row 2
    // differs in the writer, row 3 in the geometry.
    const struct
    {
        const char* dat_type;
        GeoType geometry;
        const char* renamed;  // the suffix, or "" for the name as given
    } outputs[] = {
        {"PVD", GeoType::DOMAIN, ""},
        {"PVD", GeoType::DOMAIN, "_1"},
        {"TECPLOT", GeoType::DOMAIN, ""},
        {"PVD", GeoType::POLYLINE, ""},
        {"PVD", GeoType::DOMAIN, "_4"},
    };
    for (const auto& o : outputs)
    {
        COutput* out = AddOutput(ProcessType::GROUNDWATER_FLOW);
        out->dat_type_name = o.dat_type;
        out->setGeometryType(o.geometry);
        out->read_at = {"m.out", 2 + 10 * out->number};
    }
    const CallResult r = Capture([] { OUTCheck(); });
    EXPECT_EQ(r.exit_code, std::nullopt) << r.out;
    EXPECT_EQ(r.out,
              "Checking output data \n"
              "Note: the #OUTPUT block of file \"m.out\", line 12 would write the files of an "
              "earlier output; its file names carry \"_1\"\n"
              "Note: the #OUTPUT block of file \"m.out\", line 42 would write the files of an "
              "earlier output; its file names carry \"_4\"\n");
    for (std::size_t i = 0; i < std::size(outputs); ++i)
        EXPECT_EQ(output_registry[i]->file_base_name, Base() + outputs[i].renamed) << i;
}

TEST_F(OutputBinding, CheckWithoutProcesses)
{
    COutput* out = AddOutput();
    out->setGeometryType(GeoType::INVALID);
    out->node_value_names = {"HEAD"};
    out->node_output_names = {"HEAD"};
    // Without OUTCheck around it the heading line is missing, and since read_at is not set the
    // error gives no file or line.
    const CallResult r = Capture([&] { out->checkConsistency(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out,
              "Warning - no PCS data for output variable HEAD in WARNING: "
              "COutput::checkConsistency - invalid geo type\n"
              "Error: the #OUTPUT block names the node value \"HEAD\", which no process holds; "
              "the processes hold none\n");
}

TEST_F(OutputBinding, ProcessLookups)
{
    CQVProcess* heat = AddProcess(ProcessType::HEAT_TRANSPORT, {"TEMPERATURE1", "TEMPERATURE1"}, 1);
    CQVProcess* flow = AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 1);
    heat->element_value_names = {"VELOCITY1_X"};

    COutput by_type(0);
    by_type.setType(ProcessType::LIQUID_FLOW);
    // A process type wins over the value name: the flow process is returned although the heat
    // process holds TEMPERATURE1. In GetPCS an owner process wins over the type in turn.
    EXPECT_EQ(by_type.GetPCSByNodeValue("TEMPERATURE1"), flow);
    EXPECT_EQ(by_type.GetPCS(), flow);
    by_type.setOwnerProcess(heat);
    EXPECT_EQ(by_type.GetPCS(), heat);

    COutput by_mesh_type(1);
    by_mesh_type.msh_type_name = "HEAT_TRANSPORT";
    EXPECT_EQ(by_mesh_type.GetPCSByNodeValue("PRESSURE1"), heat);
    EXPECT_EQ(by_mesh_type.GetPCS(), heat);

    COutput by_name(2);
    EXPECT_EQ(by_name.GetPCSByNodeValue("PRESSURE1"), flow);
    EXPECT_EQ(by_name.GetPCS(), nullptr);
    EXPECT_EQ(by_name.GetPCSByELEValue("VELOCITY1_X"), heat);
    EXPECT_EQ(by_name.GetPCSByELEValue("FLUX_X"), nullptr);
}

TEST_F(OutputBinding, NodeAndElementSlots)
{
    AddSquare();
    AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1", "FLUX"}, 4);
    AddProcess(ProcessType::MASS_TRANSPORT, {"C1", "C1"}, 4);
    CQVProcess* mt2 = AddProcess(ProcessType::MASS_TRANSPORT, {"C2", "C2"}, 4);
    mt2->element_value_names = {"E", "E"};

    COutput out(0);
    out.node_value_names = {"PRESSURE1", "FLUX"};
    // The vector already has one entry per name, and 7 marks an entry that was not written.
    // PRESSURE1 fills slots 0 and 1 and gives 1, its new level; FLUX gives 2.
    std::vector<int> slots = {7, 7};
    out.GetNodeIndexVector(slots);  // by variable name on the single mesh
    EXPECT_EQ(slots, (std::vector<int>{1, 2}));

    out.setType(ProcessType::MASS_TRANSPORT);
    // C2 and C1 belong to different processes of the same type. Each is found at slot 1 of its own
    // process, hence two equal numbers.
    out.node_value_names = {"C2", "C1"};
    out.GetNodeIndexVector(slots);
    EXPECT_EQ(slots, (std::vector<int>{1, 1}));

    out.setType(ProcessType::INVALID_PROCESS);
    out.msh_type_name = "HEAT_TRANSPORT";  // no such process: nothing set
    slots = {7, 7};
    const CallResult r = Capture([&] { out.GetNodeIndexVector(slots); });
    EXPECT_EQ(r.out, "Warning in COutput::GetNodeIndexVector - no PCS data\n");
    EXPECT_EQ(slots, (std::vector<int>{7, 7}));

    out.msh_type_name.clear();
    out.element_value_names = {"E", "MISSING"};
    std::vector<int> element_slots = {5, 5};
    // An element name gives its first slot, 0 for the doubled E, unlike PRESSURE1 above. A name
    // that is not found overwrites its entry with kNoValueSlot.
    out.GetELEValuesIndexVector(element_slots);
    EXPECT_EQ(element_slots, (std::vector<int>{0, kNoValueSlot}));
}

TEST_F(OutputBinding, ParticleValueLookupTakesTheFirst)
{
    EXPECT_EQ(OUTGetByRWPTValueName("PARTICLES"), nullptr);
    COutput* first = AddOutput();
    COutput* second = AddOutput();
    // PARTICLES stands second here, so a match is not limited to the first entry. PARTICLE, a mere
    // prefix, must match nothing.
    first->particle_value_names = {"A", "PARTICLES"};
    second->particle_value_names = {"PARTICLES"};
    EXPECT_EQ(OUTGetByRWPTValueName("PARTICLES"), first);
    EXPECT_EQ(OUTGetByRWPTValueName("PARTICLE"), nullptr);
}
}  // namespace
