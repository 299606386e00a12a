/*
 * Sends small hand-built meshes through the legacy VTK output and compares what reaches the disk
 * and the console. A test that writes files registers the mesh first, then processes or media,
 * then an output through VtkOutput, and starts the writer with OUTData(time, step, forced). The
 * result is read as plain text where the layout matters, or given to CheckResultFile, which
 * returns an empty string on a match. FileNames and NoMesh construct the writer directly with a
 * null mesh.
 */
#include "output/legacy_vtk_interface.h"

#include <gtest/gtest.h>

#include "output/output.h"
#include "tests/output/output_fixture.h"
#include "tests/output/result_checker.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using trx::test::CheckResultFile;
using trx::test::Lines;

class LegacyVtk : public trx::test::OutputTest
{
protected:
    // The mesh must be in mesh_registry before this call: its pointer is taken here, and an empty
    // registry leaves it null. COutput::init, which would otherwise bind a mesh, is not called in
    // these tests.
    COutput* VtkOutput(ProcessType type, std::vector<std::string> names)
    {
        COutput* out = AddOutput(type);
        out->dat_type_name = "VTK";
        out->node_value_names = std::move(names);
        out->mesh = mesh_registry.empty() ? nullptr : mesh_registry[0];
        return out;
    }

    // Two triangles on the unit square.
    void AddTriangles()
    {
        AddMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}},
                {{MshElemType::TRIANGLE, {0, 1, 2}}, {MshElemType::TRIANGLE, {0, 2, 3}}});
    }
};

TEST_F(LegacyVtk, FileNames)
{
    COutput out(0);
    out.setType(ProcessType::GROUNDWATER_FLOW);
    const LegacyVtkInterface vtk(nullptr, {}, {}, {}, "", &out);
    // The step is padded with zeros to four digits but not cut, so 123456 keeps its six. Without a
    // process type, as below, the type disappears together with its underscore.
    EXPECT_EQ(vtk.FileName(0, "b"), "b_GROUNDWATER_FLOW0000.vtk");
    EXPECT_EQ(vtk.FileName(123456, "b"), "b_GROUNDWATER_FLOW123456.vtk");
    COutput none(1);
    EXPECT_EQ(LegacyVtkInterface(nullptr, {}, {}, {}, "", &none).FileName(12, "b"), "b0012.vtk");
}

TEST_F(LegacyVtk, TrianglesWithScalarsAndAPlaneVector)
{
    AddTriangles();
    // HEAD given twice makes a primary variable with an old and a new level. Both hold the same
    // numbers, so the result does not depend on the level written. VELOCITY_Z1 gets no values and
    // stays zero.
    AddProcess(ProcessType::GROUNDWATER_FLOW,
               {"HEAD", "HEAD", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"}, 4,
               {{1, 2, 3, 4}, {1, 2, 3, 4}, {0.5, 0.5, 0.5, 0.5}, {-1, -1, -1, -1}});
    // The vector's listed components are consumed: HEAD after them is written.
    VtkOutput(ProcessType::GROUNDWATER_FLOW, {"VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1", "HEAD"});
    const CallResult r = Capture([] { OUTData(2.5, 0, true); });
    EXPECT_NE(r.out.find("ArrayName: VELOCITY_X1\n"), std::string::npos);
    const std::vector<std::string> lines = Lines(Read("m_GROUNDWATER_FLOW0000.vtk"));
    // CELLS 2 8 gives two cells and the integers describing them, 2 * (1 + 3) = 8; 5 is the VTK
    // cell type of a triangle. The third vector component is the fixed text 0.0, not a formatted
    // VELOCITY_Z1, because the mesh is flat.
    const std::vector<std::string> head = {
        "# vtk DataFile Version 3.0",
        "Unstructured Grid from Quennavale",
        "ASCII",
        "DATASET UNSTRUCTURED_GRID",
        "FIELD TimesAndCycles 2",
        "TIME 1 1 double",
        "2.500000000000e+00",
        "CYLCE 1 1 long",
        "0",
        "POINTS 4 double",
        "0.000000000000e+00 0.000000000000e+00 0.000000000000e+00",
        "1.000000000000e+00 0.000000000000e+00 0.000000000000e+00",
        "1.000000000000e+00 1.000000000000e+00 0.000000000000e+00",
        "0.000000000000e+00 1.000000000000e+00 0.000000000000e+00",
        "CELLS 2 8",
        "3 0 1 2",
        "3 0 2 3",
        "",
        "CELL_TYPES 2",
        "5",
        "5",
        "",
        "POINT_DATA 4",
        "VECTORS VELOCITY_ double",
        "5.000000000000e-01 -1.000000000000e+00 0.0  ",
    };
    // This has to stop the test when the file is too short, or the iterator range below would run
    // past the end.
    ASSERT_GE(lines.size(), head.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + head.size()), head);
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m_GROUNDWATER_FLOW0000.vtk",
                              R"({"points": 4, "cells": 2,
                                  "point_arrays": {"HEAD": [1, 2, 3, 4],
                                                   "VELOCITY_": [0.5, -1, 0, 0.5, -1, 0,
                                                                 0.5, -1, 0, 0.5, -1, 0]},
                                  "no_arrays": ["MatGroup"]})"),
              "");
}

TEST_F(LegacyVtk, SolidMeshVectorsHaveThreeComponents)
{
    // The tetrahedron reaches out of the plane, so the third component is a formatted VELOCITY_Z1
    // here, 3 at each node, unlike on the flat triangles.
    AddMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{MshElemType::TETRAHEDRON, {0, 1, 2, 3}}});
    AddProcess(ProcessType::LIQUID_FLOW,
               {"PRESSURE1", "PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"}, 4,
               {{}, {9, 8, 7, 6}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}});
    VtkOutput(ProcessType::LIQUID_FLOW, {"PRESSURE1", "VELOCITY_X1", "VELOCITY_Y1", "VELOCITY_Z1"});
    Capture([] { OUTData(0, 7, true); });
    const std::string text = Read("m_LIQUID_FLOW0007.vtk");
    EXPECT_NE(text.find("SCALARS PRESSURE1 double 1\nLOOKUP_TABLE default\n"), std::string::npos);
    EXPECT_NE(text.find("VECTORS VELOCITY_ double\n"
                        "1.000000000000e+00 2.000000000000e+00 3.000000000000e+00 \n"),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m_LIQUID_FLOW0007.vtk",
                              R"({"points": 4, "cells": 1,
                                  "point_arrays": {"PRESSURE1": [0, 0, 0, 0]}})"),
              "");  // the first slot: the old level
}

TEST_F(LegacyVtk, WithoutValuesAndWithOneMediumName)
{
    AddTriangles();
    COutput* out = VtkOutput(ProcessType::INVALID_PROCESS, {});
    out->medium_value_names = {"PERMEABILITY_X1"};
    const CallResult r = Capture([] { OUTData(0, 0, true); });
    // One warning, no array: only POROSITY is a medium value of this file.
    EXPECT_NE(r.out.find("COutput::WriteVTKValues: no MMP values specified\n"), std::string::npos);
    const std::string text = Read("m0000.vtk");
    EXPECT_NE(text.find("\nPOINT_DATA 4\n"), std::string::npos);
    EXPECT_EQ(text.find("CELL_DATA"), std::string::npos);
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m0000.vtk", R"({"points": 4, "cells": 2})"), "");
}

TEST_F(LegacyVtk, ElementValues)
{
    AddTriangles();
    CQVProcess* p = AddProcess(ProcessType::LIQUID_FLOW, {"PRESSURE1", "PRESSURE1"}, 4);
    // FLUX_X fills two slots, and the file must hold the first, 4 and 5, not 6 and 7. NOT_HELD,
    // requested below, has no slot and gives no array, without stopping FLUX_X.
    SetElementValues(p, {"FLUX_X", "FLUX_X"}, 2, {{4, 5}, {6, 7}});
    COutput* out = VtkOutput(ProcessType::LIQUID_FLOW, {});
    out->element_value_names = {"FLUX_X", "NOT_HELD"};
    Capture([] { OUTData(0, 0, true); });
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m_LIQUID_FLOW0000.vtk",
                              R"({"cell_arrays": {"FLUX_X": [4, 5]}, "no_arrays": ["NOT_HELD"]})"),
              "");
}

TEST_F(LegacyVtk, MaterialGroupsOfTwoMedia)
{
    AddTriangles();
    TwoMedia();
    VtkOutput(ProcessType::INVALID_PROCESS, {});
    Capture([] { OUTData(0, 0, true); });
    EXPECT_NE(Read("m0000.vtk").find("CELL_DATA 2\nSCALARS MatGroup int 1\nLOOKUP_TABLE default\n0\n1\n"),
              std::string::npos);
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m0000.vtk", R"({"cell_arrays": {"MatGroup": [0, 1]}})"),
              "");
}

TEST_F(LegacyVtk, PermeabilityAndPorosityOfTheMedia)
{
    AddTriangles();
    TwoMedia();
    for (CMediumProperties* m : medium_registry)
    {
        m->geo_dimension = 2;
        m->porosity_model = 1;
    }
    // One tensor entry per medium must turn up on both diagonal places of the 2 x 2 block,
    // positions 0 and 4 of the nine numbers per cell. The first medium's porosity value is left as
    // constructed, and 0.1 is expected for it.
    medium_registry[0]->permeability_tensor[0] = 1e-12;
    medium_registry[1]->permeability_tensor[0] = 3e-12;
    medium_registry[1]->porosity_model_values[0] = 0.25;
    COutput* out = VtkOutput(ProcessType::INVALID_PROCESS, {});
    out->element_value_names = {"PERMEABILITY"};
    out->medium_value_names = {"POROSITY"};
    Capture([] { OUTData(0, 0, true); });
    // The 2 x 2 tensor of a two-dimensional medium in the upper left corner.
    EXPECT_EQ(CheckResultFile("vtk", dir_.path() / "m0000.vtk",
                              R"({"cell_arrays": {
                                    "permeability": [1e-12, 0, 0, 0, 1e-12, 0, 0, 0, 0,
                                                     3e-12, 0, 0, 0, 3e-12, 0, 0, 0, 0],
                                    "POROSITY": [0.1, 0.25], "MatGroup": [0, 1]}})"),
              "");
}

TEST_F(LegacyVtk, UnknownElementTypeWritesNoFile)
{
    AddTriangles();
    // The cast gives the second element a type the writer does not handle, while the first stays
    // valid. The failure must keep the whole file from appearing, not just cut it short.
    mesh_registry[0]->elements[1]->elem_type = static_cast<MshElemType::type>(9);
    VtkOutput(ProcessType::INVALID_PROCESS, {});
    const CallResult r = Capture([] { OUTData(0, 0, true); });
    EXPECT_EQ(r.err, "COutput::WriteVTKElementData MshElemType not handled\n");
    EXPECT_FALSE(Exists("m0000.vtk"));
    // The checks above are EXPECT, not ASSERT, so the type is restored even when they fail.
    mesh_registry[0]->elements[1]->elem_type = MshElemType::TRIANGLE;
}

TEST_F(LegacyVtk, NoMesh)
{
    COutput out(0);
    const LegacyVtkInterface vtk(nullptr, {}, {}, {}, "", &out);
    const CallResult r = Capture([&] { vtk.WriteDataVTK(0, 0.0, Base()); });
    EXPECT_EQ(r.out, "Warning in LegacyVtkInterface::WriteVTKNodes - no MSH data\n");
}
}  // namespace
