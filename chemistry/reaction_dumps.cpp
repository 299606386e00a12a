// REACTINT::WriteMineralMolesTec and REACTINT::DumpAllProcessValues: the
// reaction interface's own records of the chemistry's results over time.

#include "base/model_paths.h"
#include "base/result_file.h"
#include "base/text_tools.h"
#include "chemistry/reaction_interface.h"
#include "chemistry/reaction_interface_model.h"
#include "control/time_discretization.h"
#include "materials/component_properties.h"
#include "materials/medium_properties.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
// The number of prescribed steps of the first time record: the last step
// of the run (-1 without a record).
long LastStep()
{
    return time_registry.empty() ? -1
                                 : static_cast<long>(time_registry.front()->step_history.size());
}

// A step that is a multiple of the interval; an interval not above 0 has
// none.
bool OnInterval(long step, int interval)
{
    return interval > 0 && step % interval == 0;
}

// The Tecplot element type of the mesh: the word of the last type of lines,
// quadrilaterals, hexahedra, triangles, tetrahedra and prisms that has
// elements.
const char* TecplotElementType(const CFEMesh& mesh)
{
    const char* word = "QUADRILATERAL";
    const struct
    {
        int count;
        const char* word;
    } types[] = {{mesh.GetLineCount(), "QUADRILATERAL"}, {mesh.GetQuadCount(), "QUADRILATERAL"},
                 {mesh.GetHexCount(), "BRICK"},          {mesh.GetTriCount(), "QUADRILATERAL"},
                 {mesh.GetTetCount(), "TETRAHEDRON"},    {mesh.GetPrismCount(), "BRICK"}};
    for (const auto& type : types)
        if (type.count > 0)
            word = type.word;
    return word;
}

bool HasReactionPorosity(const CFEMesh& mesh)
{
    for (const MeshLib::CElem* element : mesh.elements)
        if (reaction_interface_model::MediumOf(*element, "REACTINT::WriteMineralMolesTec")
                .porosity_model == reaction_interface_model::kReactionPorosityModel)
            return true;
    return false;
}
}  // namespace

void REACTINT::WriteMineralMolesTec()
{
    if (mesh_registry.empty() || mesh_registry.front() == nullptr)
        return;
    const CFEMesh& mesh = *mesh_registry.front();
    const long step = current_time_step;
    if (!HasReactionPorosity(mesh) ||
        !(step == 1 || OnInterval(step, mineral_dump_interval) || step == LastStep()))
        return;
    struct Solid
    {
        const CompProperties* component;
        const CQVProcess* process;
        int slot;
    };
    std::vector<Solid> solids;
    for (const auto& [number, c] : component_registry)
    {
        if (c->transport_phase != 1)
            continue;
        const std::size_t k = static_cast<std::size_t>(number);
        const int slot = k < component_value_slots.size() ? component_value_slots[k] : -1;
        solids.push_back({c, slot >= 0 ? c->getOwnerProcess() : nullptr, slot});
    }

    trx::ResultFile os(model_base_name + "_mineral_moles.tec",
                       step == 1 ? std::ios::trunc : std::ios::app);
    if (!os)
        return;
    os << "VARIABLES = \"x\" \"y\" \"z\" ";
    for (const Solid& s : solids)
        os << "\"" << s.component->name << "\" ";
    os << "\"nodeporosity\" \n";
    os << "ZONE T=\"aktueller_zeitschritt=" << step << "\", N=" << mesh.nodes.size()
       << ", E=" << mesh.elements.size() << " F=FEPOINT, ET=" << TecplotElementType(mesh) << "\n";
    os.setf(std::ios::scientific, std::ios::floatfield);
    os.precision(12);
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i)
    {
        const MeshLib::CNode& node = *mesh.nodes[i];
        const double n = i < node_porosity.size() ? node_porosity[i] : 0.0;
        os << node.x << " " << node.y << " " << node.z << " ";
        for (const Solid& s : solids)
        {
            const double c = s.process ? s.process->NodeValueAt(static_cast<long>(i), s.slot) : 0.0;
            os << c * (1.0 - n) << " ";
        }
        os << n << "\n";
    }
    for (const MeshLib::CElem* element : mesh.elements)
        element->WriteTecplotConnectivity(os);
}

void REACTINT::DumpAllProcessValues()
{
    const long step = current_time_step;
    if (!(OnInterval(step, pcs_dump_interval) || step == LastStep()))
        return;
    const std::size_t nodes =
        mesh_registry.empty() || mesh_registry.front() == nullptr ? 0
                                                                  : mesh_registry.front()->nodes.size();
    for (const CQVProcess* p : process_registry)
        for (int v = 0; v < p->primary_variable_count; ++v)
        {
            const std::string& name = p->primary_variable_names[v];
            const int slot = p->FindNodeValueSlot(name, false) + 1;
            if (slot < 1)
                continue;
            trx::ResultFile os(model_base_name + "_" + FileNameWord(name) + ".dump",
                               std::ios::trunc);
            if (!os)
                continue;
            os << "#0#0#0#1#100000#0#4.2.13 #########################################\n"
               << "1 1 4\n"
               << "1 1\n"
               << name << ", [-]\n";
            os.setf(std::ios::scientific, std::ios::floatfield);
            os.precision(12);
            for (std::size_t j = 0; j < nodes; ++j)
                os << j << " " << p->NodeValueAt(static_cast<long>(j), slot) << " \n";
        }
}
