/*
 * Gives mesh elements property values read from files and writes the result out for Tecplot.
 * MMPSetDistributedProperties drives it: for each file a medium names, SetDistributedELEProperties
 * reads the keyword sections and WriteTecplotDistributedProperties follows. Values come per
 * element or from scattered points, either as the mean of the points inside the element or from
 * the nearest one. Shared state lies in the mesh: the k-th entry of element_property_names belongs
 * to the k-th property value of each element, so names and values have to be appended in the same
 * order.
 */
#include "materials/distributed_properties.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "base/fatal_error.h"
#include "base/keyword_line_reader.h"
#include "base/keyword_values.h"
#include "base/message_log.h"
#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/run_warnings.h"
#include "base/text_tools.h"
#include "geo/gl_geo_point.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"

namespace
{
constexpr const char* kNearestMissing = " Error getting nearest het_value location";

// Mean of the point values inside the x-y triangle of element e's first
// three nodes; false when no point lies inside.
bool MeanInsideElement(long e, const CFEMesh* mesh, const std::vector<double>& x,
                       const std::vector<double>& y, const std::vector<double>& values,
                       double& mean)
{
    const MeshLib::CElem* element = mesh->elements[e];
    // Without three nodes there is no triangle; the false sends the caller on to the nearest
    // point.
    if (element->node_indices.Size() < 3)
        return false;
    double xx[3], yy[3];
    for (int i = 0; i < 3; ++i)
    {
        const MeshLib::CNode* node = mesh->nodes[element->node_indices[i]];
        xx[i] = node->x;
        yy[i] = node->y;
    }
    double sum = 0.0;
    int count = 0;
    // Each element tests each point in the x-y plane, so z plays no part and the work grows with
    // elements times points.
    for (std::size_t i = 0; i < values.size(); ++i)
        if (CGLGeoPoint(x[i], y[i], 0.0).IsInsideTriangle(xx, yy))
        {
            sum += values[i];
            ++count;
        }
    if (count == 0)
        return false;
    mean = sum / count;
    return true;
}

// The value of the point nearest to element e; a file without such a point
// ends the run.
double NearestValueOrFail(long e, const CFEMesh* mesh, const std::vector<double>& x,
                          const std::vector<double>& y, const std::vector<double>& z,
                          const std::vector<double>& values, const std::string& file_name)
{
    const int nearest = GetNearestHetVal(e, mesh, x, y, z, values);
    // Negative when the file held no points or none within the search radius of GetNearestHetVal.
    if (nearest < 0)
    {
        LogLine(kNearestMissing);
        trx::FatalError("Error in CMediumProperties::SetDistributedELEProperties: no point of ",
                        file_name, " near element ", e, "\n");
    }
    return values[nearest];
}

// Writes "<property>_sorted" for every property of the mesh.
void WriteSortedFiles(const CFEMesh& mesh, const std::string& mesh_type)
{
    const auto& names = mesh.element_property_names;
    for (std::size_t k = 0; k < names.size(); ++k)
    {
        trx::ResultFile out(FileNameWord(names[k]) + "_sorted", std::ios::trunc);
        if (!out)
        {
            // The first file that cannot be opened ends the loop, so the remaining properties are
            // not written either.
            std::cout << "Warning in CMediumProperties::WriteDistributedELEProperties: no MMP "
                         "property data file to write to\n";
            return;
        }
        out << "#MEDIUM_PROPERTIES_DISTRIBUTED\n$MSH_TYPE\n  " << mesh_type << "\n$MMP_TYPE\n  "
            << names[k] << "\n$DIS_TYPE\n  ELEMENT\n$DATA\n";
        for (std::size_t e = 0; e < mesh.elements.size(); ++e)
        {
            const auto& values = mesh.elements[e]->PropertyValues();
            out << e << "  " << (k < values.size() ? values[k] : 0.0) << "\n";
        }
        out << "#STOP\n";
    }
}

// The first value of the property of that name in the element, 0 without.
double ElementProperty(const CFEMesh& mesh, const MeshLib::CElem& element, const std::string& name)
{
    const auto& names = mesh.element_property_names;
    for (std::size_t i = 0; i < names.size() && i < element.PropertyValues().size(); ++i)
        if (names[i] == name)
            return element.PropertyValues()[i];
    return 0.0;
}

// The volume-fraction properties a porosity file completes.
void CompleteVolumeFractions(const CMediumProperties& m, CFEMesh& mesh, const std::string& last)
{
    if (last != "POROSITY")
        return;
    // VOL_BIO has to go in first, because VOL_MAT below is what porosity and VOL_BIO leave: 0.3
    // and 0.1 give 0.6. Without a VOL_BIO property ElementProperty returns 0 and VOL_MAT is 1
    // minus porosity.
    if (m.vol_bio_model == 2)
    {
        mesh.element_property_names.push_back("VOL_BIO");
        for (MeshLib::CElem* element : mesh.elements)
            element->Rare().element_property_values.push_back(m.vol_bio);
    }
    if (m.vol_mat_model == 2)
    {
        for (MeshLib::CElem* element : mesh.elements)
            element->Rare().element_property_values.push_back(1.0 -
                                                       ElementProperty(mesh, *element, "POROSITY") -
                                                       ElementProperty(mesh, *element, "VOL_BIO"));
        mesh.element_property_names.push_back("VOL_MAT");
    }
}

// How an element is written for Tecplot: `nodes` holds local node positions, of which the first
// `count` are used. Repeated positions fold an element into a larger shape, so a LINE becomes the
// flat quadrilateral 0, 1, 1, 0.
struct TecplotShape
{
    MshElemType::type type;
    const char* zone;
    int count;
    int nodes[8];
};

// Tecplot zone type and node order of each element type; a pyramid is a
// brick whose top face collapses into its apex.
constexpr TecplotShape kTecplotShapes[] = {
    {MshElemType::LINE, "QUADRILATERAL", 4, {0, 1, 1, 0}},
    {MshElemType::QUAD, "QUADRILATERAL", 4, {0, 1, 2, 3}},
    {MshElemType::HEXAHEDRON, "BRICK", 8, {0, 1, 2, 3, 4, 5, 6, 7}},
    {MshElemType::TRIANGLE, "TRIANGLE", 3, {0, 1, 2}},
    {MshElemType::TETRAHEDRON, "TETRAHEDRON", 4, {0, 1, 2, 3}},
    {MshElemType::PRISM, "BRICK", 8, {0, 0, 1, 2, 3, 3, 4, 5}},
    {MshElemType::PYRAMID, "BRICK", 8, {0, 1, 2, 3, 4, 4, 4, 4}},
};

// Returns null with a warning for a type outside the table, so callers have to test the result.
const TecplotShape* TecplotShapeOf(MshElemType::type type)
{
    for (const TecplotShape& s : kTecplotShapes)
        if (s.type == type)
            return &s;
    trx::WarningToStderr(
        "CMediumProperties::WriteTecplotDistributedProperties MshElemType not handled\n");
    return nullptr;
}
}  // namespace

int GetNearestHetVal(long e, const CFEMesh* mesh, const std::vector<double>& x,
                     const std::vector<double>& y, const std::vector<double>& z,
                     const std::vector<double>& values)
{
    const double* c = mesh->elements[e]->gravity_centre;
    // Distances are compared squared, so this start value limits the search to about 3162 length
    // units: 3000 gives 9e6 and passes, 4000 gives 1.6e7 and does not. With no point in reach the
    // result stays -1.
    double best = 1e7;
    int nearest = -1;
    for (std::size_t i = 0; i < values.size(); ++i)
    {
        const double dx = x[i] - c[0], dy = y[i] - c[1], dz = z[i] - c[2];
        const double d2 = dx * dx + dy * dy + dz * dz;
        // The strict comparison keeps the first of several equally near points.
        if (d2 < best)
        {
            best = d2;
            nearest = static_cast<int>(i);
        }
    }
    return nearest;
}

double GetAverageHetVal(long e, const CFEMesh* mesh, const std::vector<double>& x,
                        const std::vector<double>& y, const std::vector<double>& z,
                        const std::vector<double>& values)
{
    double mean = 0.0;
    // Makes the same choice as SetDistributedELEProperties does for "G", but with no point in
    // reach it logs and returns -1.0 where that one ends the run.
    if (MeanInsideElement(e, mesh, x, y, values, mean))
        return mean;
    const int nearest = GetNearestHetVal(e, mesh, x, y, z, values);
    if (nearest >= 0)
        return values[nearest];
    LogLine(kNearestMissing);
    return -1.0;
}

// Works through the file keyword by keyword; mesh, distribution and factor keep their last value
// until a later keyword changes them. $DATA acts on what has been set so far, so the keywords it
// depends on have to stand before it.
void CMediumProperties::SetDistributedELEProperties(const std::string& file_name)
{
    std::cout << " SetDistributedELEProperties: ";
    std::ifstream in(file_name);
    if (!in)
    {
        trx::FatalError(
            "Warning in CMediumProperties::SetDistributedELEProperties: no MMP property "
            "data\n");
    }
    if (!ContainsKeyword(ReadContentLine(in), "#MEDIUM_PROPERTIES_DISTRIBUTED"))
    {
        trx::FatalError("Keyword #MEDIUM_PROPERTIES_DISTRIBUTED not found\n");
    }
    const char* no_data =
        "Error in CMediumProperties::SetDistributedELEProperties - no enough data sets\n";
    const char* no_mesh = "CMediumProperties::SetDistributedELEProperties: no MSH data\n";
    double factor = 1.0;
    std::string mesh_type, property, distribution;
    bool area = false;
    while (!in.eof())
    {
        const std::string line = ReadContentLine(in);
        if (ContainsKeyword(line, "STOP"))
            return;
        if (line.empty())
        {
            trx::FatalError(no_data);
        }
        if (ContainsKeyword(line, "$MSH_TYPE"))
        {
            mesh_type = ReadContentLine(in);
            // Sets the member, not a local, so WriteTecplotDistributedProperties later writes this
            // same mesh.
            mesh = MSHGet(mesh_type);
            if (!mesh)
            {
                trx::FatalError(no_mesh);
            }
        }
        else if (ContainsKeyword(line, "$MMP_TYPE"))
        {
            if (!mesh)
            {
                trx::FatalError(no_mesh);
            }
            property.clear();
            in >> property;
            std::cout << property << "\n";
            // The name is appended here and its values under $DATA, so each $MMP_TYPE needs its
            // own $DATA. Otherwise later values would stand under the wrong name.
            mesh->element_property_names.push_back(property);
            area = property == "GEOMETRY_AREA";
        }
        else if (ContainsKeyword(line, "$DIS_TYPE"))
            in >> distribution;
        else if (ContainsKeyword(line, "$CONVERSION_FACTOR"))
            ReadInto(in, factor);
        else if (ContainsKeyword(line, "$DATA"))
        {
            // The first letter alone decides: E for values per element, N for the nearest point, G
            // for the mean inside the element. A missing $DIS_TYPE gives a blank and ends the run.
            const char kind = distribution.empty() ? ' ' : distribution[0];
            if (kind != 'E' && kind != 'N' && kind != 'G')
            {
                trx::FatalError(" Unknown interpolation option for the values!\n");
            }
            if (!mesh)
            {
                trx::FatalError(no_mesh);
            }
            if (kind == 'E')
            {
                for (MeshLib::CElem* element : mesh->elements)
                {
                    long number = 0;
                    double value = 0.0;
                    // The number is read but not used: values go to the elements in mesh order, so
                    // the file has to list one pair for each element in that order.
                    if (!(in >> number >> value))
                    {
                        trx::FatalError(no_data);
                    }
                    element->Rare().element_property_values.push_back(value);
                    // Replaces the area itself, which CalcElementRetardationFactor divides by for
                    // isotherm model 4.
                    if (area)
                        element->area = value;
                }
                continue;
            }
            std::vector<double> x, y, z, values;
            bool stopped = false;
            while (true)
            {
                const std::string point = ReadContentLine(in);
                if (point.empty())
                    break;
                if (ContainsKeyword(point, "STOP"))
                {
                    stopped = true;
                    break;
                }
                std::istringstream numbers(point);
                double p[4];
                // A "$" keyword line would fail this test, so point data run to STOP or to the end
                // of the file and no further section can follow them.
                if (!(numbers >> p[0] >> p[1] >> p[2] >> p[3]))
                {
                    trx::FatalError(
                        "Error in CMediumProperties::SetDistributedELEProperties: ", file_name,
                        ": not four numbers in the point line \"", point, "\"\n");
                }
                x.push_back(p[0]);
                y.push_back(p[1]);
                z.push_back(p[2]);
                // The factor acts as points are stored, so $CONVERSION_FACTOR has to come before
                // $DATA: 2.0 with a factor of 0.001 becomes 0.002.
                values.push_back(p[3] * factor);
            }
            for (std::size_t e = 0; e < mesh->elements.size(); ++e)
            {
                double value = 0.0;
                // N skips the mean by short circuit. For G, an element with no point inside takes
                // the nearest value, or the run ends if none is in reach.
                if (kind == 'N' ||
                    !MeanInsideElement(static_cast<long>(e), mesh, x, y, values, value))
                    value =
                        NearestValueOrFail(static_cast<long>(e), mesh, x, y, z, values, file_name);
                mesh->elements[e]->Rare().element_property_values.push_back(value);
            }
            // The "STOP" that closes the points closes the file too.
            if (stopped)
                return;
        }
    }
    // Reached when the input ends without STOP, since both STOP tests return earlier. `property`
    // is then the last one named in the file.
    CompleteVolumeFractions(*this, *mesh, property);
    WriteSortedFiles(*mesh, mesh_type);
}

// Called after each file read. For the same mesh the output has the same name and is overwritten,
// so the last call leaves the properties of all files.
void CMediumProperties::WriteTecplotDistributedProperties()
{
    if (!mesh)
        return;
    // Beside the model, as every file the model writes.
    trx::ResultFile out(model_directory + FileNameWord(name) + "_" +
                            FileNameWord(mesh->pcs_type_name) + "_PROPERTIES.tec",
                        std::ios::trunc);
    if (!out)
        return;
    out << std::scientific << std::setprecision(12);
    const auto& names = mesh->element_property_names;
    out << "VARIABLES = X,Y,Z";
    for (const std::string& property : names)
        out << "," << property;
    out << "\n";
    // The zone header carries a single element type, taken from the first element.
    const TecplotShape* zone =
        mesh->elements.empty() ? nullptr : TecplotShapeOf(mesh->elements.front()->elem_type);
    out << "ZONE T = " << name << ", N = " << mesh->nodes.size()
        << ", E = " << mesh->elements.size() << ", F = FEPOINT, ET = " << (zone ? zone->zone : "")
        << "\n";
    for (const MeshLib::CNode* node : mesh->nodes)
    {
        out << node->x << " " << node->y << " " << node->z;
        const auto& connected = node->GetConnectedElements();
        // Turns element values into node values: the plain mean over the connected elements, so 1
        // and 3 give 2. A node without elements gets 0 instead of a division by zero.
        for (std::size_t k = 0; k < names.size(); ++k)
        {
            double sum = 0.0;
            for (int e : connected)
            {
                const auto& values = mesh->elements[e]->PropertyValues();
                sum += k < values.size() ? values[k] : 0.0;
            }
            out << " " << (connected.empty() ? 0.0 : sum / connected.size());
        }
        out << "\n";
    }
    for (const MeshLib::CElem* element : mesh->elements)
    {
        const TecplotShape* shape = TecplotShapeOf(element->elem_type);
        if (!shape)
            continue;
        // Node numbers start at 1 in the output. A PRISM with nodes 10 to 15 is written as 11 11
        // 12 13 14 14 15 16.
        for (int i = 0; i < shape->count; ++i)
            out << (i ? " " : "") << element->node_indices[shape->nodes[i]] + 1;
        out << "\n";
    }
}

// Properties join the mesh in the order permeability, porosity, area for each medium in turn. An
// unnamed file is skipped; each read comes before its write, which needs the mesh the read has
// set.
void MMPSetDistributedProperties()
{
    for (CMediumProperties* m : medium_registry)
        for (const std::string* file :
             {&m->permeability_file, &m->porosity_file, &m->geo_area_file})
        {
            if (file->empty())
                continue;
            m->SetDistributedELEProperties(*file);
            m->WriteTecplotDistributedProperties();
        }
}
