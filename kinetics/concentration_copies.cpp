// The copy of the reacted concentrations onto the mirror nodes of a
// symmetric model ($COPY_CONCENTRATIONS): a two-node batch line, a radially
// symmetric hexahedral slice, a vertical cross section in a 3-D hexahedral
// model.

#include <iostream>
#include <sstream>
#include <string>

#include "base/fatal_error.h"
#include "base/run_warnings.h"
#include "kinetics/kinetic_reactions.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_registry.h"
#include "process/process.h"

namespace
{
constexpr const char* kSwitchedOff = " - Option switched off ";

bool NoReactionAt(const CKinReactData& s, long node)
{
    return static_cast<std::size_t>(node) < s.no_reaction_nodes.size() &&
           s.no_reaction_nodes[static_cast<std::size_t>(node)];
}

// BATCH on a mesh of one line between two nodes: exactly one node may react.
bool BatchMeshServes(const CKinReactData& s, const CFEMesh& mesh)
{
    if (mesh.nodes.size() != 2 || mesh.elements.size() != 1 ||
        mesh.elements[0]->elem_type != MshElemType::LINE)
        return true;
    return NoReactionAt(s, 0) != NoReactionAt(s, 1);
}

// The grid errors of a RADIAL or 2DIN3D mesh from the first face of element
// 0; empty when it serves.
std::string HexSliceErrors(const CFEMesh& mesh, bool radial)
{
    const MeshLib::CElem& e = *mesh.elements[0];
    const MeshLib::CNode* n[4];
    for (int k = 0; k < 4; ++k)
        n[k] = mesh.nodes[static_cast<std::size_t>(e.node_indices[k])];
    std::ostringstream errors;
    if (n[0]->z != n[1]->z || n[0]->z != n[2]->z || n[0]->z != n[3]->z)
        errors << " Error: Not identical z coordinates of element nodes of element 0 \n";
    if (n[0]->x != n[3]->x || n[1]->x != n[2]->x)
        errors << " Error: Not identical x coordinates of element nodes (0/3) or (1/2) of "
                  "element 0 \n";
    const bool mirrored = radial ? n[0]->y == -n[3]->y && n[1]->y == -n[2]->y
                                 : n[0]->y == n[1]->y && n[2]->y == n[3]->y;
    if (!mirrored)
        errors << " Error: Not y_i = -y_j for element nodes (0/3) or (1/2) of element 0 \n";
    return errors.str();
}

// The side of a RADIAL model that reacts, from the first face of element 0:
// 1 when nodes 0 and 1 are switched off, 0 when nodes 2 and 3 are; -1 when
// neither half is switched off alone.
int RadialSide(const CKinReactData& s, const CFEMesh& mesh)
{
    const MeshLib::CElem& e = *mesh.elements[0];
    bool off[4];
    for (int k = 0; k < 4; ++k)
        off[k] = NoReactionAt(s, e.node_indices[k]);
    if (off[0])
        return off[1] && !off[2] && !off[3] ? 1 : -1;
    if (off[3])
        return off[2] && !off[0] && !off[1] ? 0 : -1;
    return -1;
}

// The first call's checks of the mesh; false (reported) when the copy mode
// cannot serve it. A grid that contradicts the mode ends the run.
bool MeshServesCopyMode(const CKinReactData& s, const CFEMesh& mesh, int& side)
{
    if (s.copy_mode_batch)
    {
        if (BatchMeshServes(s, mesh))
            return true;
        trx::Warning("\n",
                     " Copy Concentrations only for a single (batch) line element with one "
                     "deactivated node!",
                     kSwitchedOff, "\n");
        return false;
    }
    if (!s.copy_mode_radial && !s.copy_mode_2din3d)
        return true;
    for (const MeshLib::CElem* e : mesh.elements)
        if (e->elem_type != MshElemType::HEXAHEDRON)
        {
            trx::Warning("\n", " Copy Cons only for hex elements !", kSwitchedOff, "\n");
            return false;
        }
    const std::string errors = HexSliceErrors(mesh, s.copy_mode_radial);
    if (!errors.empty())
        trx::FatalError(errors, "\n", " Copy Cons - Grid not appliccable !", kSwitchedOff, "\n");
    if (!s.copy_mode_radial)
        return true;
    side = RadialSide(s, mesh);
    if (side >= 0)
        return true;
    trx::Warning("\n", " Copy Cons - Please switch off one model side for reaction calculation !",
                 kSwitchedOff, "\n");
    return false;
}

void BuildBatchCopies(CKinReactData& s, long n)
{
    for (long i = 0; i < n; ++i)
        if (NoReactionAt(s, i))
            s.copy_node_list[static_cast<std::size_t>(i)] = static_cast<int>(i == 0 ? 1 : i - 1);
}

void BuildRadialCopies(CKinReactData& s, const CFEMesh& mesh, int side)
{
    // Each hexahedron copies one face pair onto the other: (from, to) by
    // local node.
    constexpr int kPairs[2][4][2] = {{{0, 3}, {1, 2}, {4, 7}, {5, 6}},
                                     {{3, 0}, {2, 1}, {7, 4}, {6, 5}}};
    std::vector<int>& copy = s.copy_node_list;
    bool first = true;
    for (const MeshLib::CElem* e : mesh.elements)
    {
        for (const auto& pair : kPairs[side])
            copy[static_cast<std::size_t>(e->node_indices[pair[1]])] = e->node_indices[pair[0]];
        if (!first)
            continue;
        first = false;
        std::cout << "\n"
                  << "copy_nodes[i] = "
                  << "\n";
        for (int i = 0; i < 8 && static_cast<std::size_t>(i) < copy.size(); ++i)
            std::cout << "          " << i << " = " << copy[static_cast<std::size_t>(i)] << "\n";
    }
}

// 2DIN3D: a reacting node copies to its first connected node with the same
// x and z and a larger y when that node is switched off.
void BuildCrossSectionCopies(CKinReactData& s, const CFEMesh& mesh)
{
    std::vector<int>& copy = s.copy_node_list;
    long candidate = -1;  // the node tested last, kept for a node without neighbours
    for (std::size_t i = 0; i < mesh.nodes.size(); ++i)
    {
        if (NoReactionAt(s, static_cast<long>(i)))
            continue;
        const MeshLib::CNode& node = *mesh.nodes[i];
        for (const int k : mesh.ConnectedNodes(i))
        {
            candidate = k;
            const MeshLib::CNode& other = *mesh.nodes[static_cast<std::size_t>(k)];
            if (other.x == node.x && other.z == node.z && other.y > node.y)
            {
                if (NoReactionAt(s, k))
                    copy[static_cast<std::size_t>(k)] = static_cast<int>(i);
                break;
            }
        }
        if (candidate >= 0 && copy[static_cast<std::size_t>(candidate)] == candidate)
            trx::Warning("Warning in CKinReactData::CopyConcentrations:!",
                         " No Neighbour found for copy nodes ", i, "\n");
    }
}
}  // namespace

void CKinReactData::CopyConcentrations()
{
    if (!copy_concentrations)
        return;
    std::cout << " CopyConcentrations "
              << "\n";
    if (mesh_registry.empty())
        return;
    const CFEMesh& mesh = *mesh_registry.front();
    const long n = static_cast<long>(mesh.nodes.size());
    if (copy_node_list.empty())
    {
        int side = -1;
        if (!MeshServesCopyMode(*this, mesh, side))
        {
            copy_concentrations = false;
            return;
        }
        copy_node_list.resize(static_cast<std::size_t>(n));
        for (long i = 0; i < n; ++i)
            copy_node_list[static_cast<std::size_t>(i)] = static_cast<int>(i);
        if (copy_mode_batch)
            BuildBatchCopies(*this, n);
        else if (copy_mode_radial)
            BuildRadialCopies(*this, mesh, side);
        else if (copy_mode_2din3d)
            BuildCrossSectionCopies(*this, mesh);
    }
    long copied = 0;
    for (CQVProcess* p : process_registry)
    {
        if (p->getType() != ProcessType::MASS_TRANSPORT)
            continue;
        copied = 0;
        for (int k = 0; k < p->primary_variable_count; ++k)
        {
            const int slot = p->FindNodeValueSlot(p->primary_variable_names[k], false) + 1;
            for (long j = 0; j < n; ++j)
            {
                const int from = copy_node_list[static_cast<std::size_t>(j)];
                if (from == j)
                    continue;
                p->SetNodeValueAt(j, slot, p->NodeValueAt(from, slot));
                ++copied;
            }
        }
    }
    std::cout << "     at " << copied << " of " << n << " nodes."
              << "\n";
}
