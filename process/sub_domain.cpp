/*
 * Reads sub-domain blocks into dom_registry and turns each one into a locally numbered part of the
 * mesh with its own equation system. DOMRead fills the raw element and node lists; DOMCreate then
 * runs the creation steps, each over all sub-domains, since regrouping needs node counts across
 * the whole decomposition. Local numbers become final in DOMFindBorderNodes, so neighbour lists
 * and equation systems are made after it. The steps share node_domain_count, which serves in turn
 * as mesh-to-local map and as membership count; whoever reads it must know which step wrote it
 * last. Input that cannot be used ends the run or is skipped with a warning.
 */
#include "process/sub_domain.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <memory>

#include "base/block_headers.h"
#include "base/fatal_error.h"
#include "base/input_context.h"
#include "base/input_files.h"
#include "base/keyword_line_reader.h"
#include "base/run_warnings.h"
#include "base/unknown_keywords.h"
#include "control/numerics.h"
#include "math/eqs_record.h"
#include "mesh/fem_mesh.h"
#include "mesh/mesh_element.h"
#include "mesh/mesh_node.h"
#include "process/process.h"

// Owning raw pointers, deleted in DOMDelete. A sub-domain takes the registry size as its number
// when constructed, so it has to be appended right after construction for number and index to
// agree.
std::vector<CSubDomain*> dom_registry;
// Its length varies too: the whole mesh during creation, but possibly fewer nodes after
// DOMCountNodeMemberships for a process without quadratic nodes.
std::vector<int> node_domain_count;

namespace
{
// The file the sub-domains were read from, for the messages of creation.
std::string dom_file_name = "the sub-domain file (.ddc)";

// A substring test: the text may stand anywhere in the line, not just at its start.
bool Holds(const std::string& line, const char* text)
{
    return line.find(text) != std::string::npos;
}

// The integer at the start of the line, in the base its prefix gives ("0x"
// hexadecimal, "0" octal); the text after it is not read. A line that does
// not start with a number, or a number beyond the 32-bit range, ends the run.
int LeadingNumber(const std::string& line, const char* keyword)
{
    // strtoll sets errno on overflow but does not reset it on success, so a value left from an
    // earlier call would look like a range error.
    errno = 0;
    char* end = nullptr;
    // Base 0 lets the prefix decide: "12 x" gives 12, "0x10" gives 16 and "010" gives 8, so
    // zero-padded numbers are not read as decimal.
    const long long value = std::strtoll(line.c_str(), &end, 0);
    if (end == line.c_str())
        trx::FatalError("Error: the ", keyword, " line \"", line,
                        "\" of a #DOMAIN block does not start with a number\n");
    // ERANGE covers numbers too large for long long; the two comparisons cover those that fit
    // there but not in an int, such as 3000000000.
    if (errno == ERANGE || value < INT_MIN || value > INT_MAX)
        trx::FatalError("Error: the number in the line \"", line,
                        "\" of a #DOMAIN block is out of range\n");
    return static_cast<int>(value);
}

// The lists of a block, in the order they are read.
constexpr const char* kListKeywords[] = {"$ELEMENTS", "$NODES_INNER", "$NODES_BORDER"};

// Tells Read how to go on: return the saved position, test the line for the next list, or report
// the end of the input.
enum class ListEnd
{
    kBlockEnd,    // a line holding "#" (its position is left in `end`)
    kKeyword,     // a line holding "$" (left in `line`)
    kEndOfInput,  // the input ended inside the list
};

// One number per line up to the next "$" or "#" line; blank and comment
// lines hold none.
ListEnd ReadList(std::istream& in, const char* keyword, std::vector<int>& list, std::string& line,
                 std::streampos& end)
{
    while (true)
    {
        // Taken before the line is read, so that it points at the start of a "#" line and the
        // caller can seek back and read that line again as a block header.
        end = in.tellg();
        if (!ReadKeywordLine(in, line))
            return ListEnd::kEndOfInput;
        // Both marks are looked for in the raw line, before comments are cut. Entries are appended
        // to whatever the list already holds.
        if (Holds(line, "#"))
            return ListEnd::kBlockEnd;
        if (Holds(line, "$"))
            return ListEnd::kKeyword;
        const std::string content = CutCommentAndTrim(line);
        if (!content.empty())
            list.push_back(LeadingNumber(content, keyword));
    }
}

// map(global node) := local number for the node list, -1 elsewhere.
void MapNodeList(const CSubDomain& domain, std::vector<int>& map)
{
    // The node numbers index the map unchecked, so CreateNodes must have verified them first. With
    // nodes {7, 3}, map[7] is 0 and map[3] is 1; a node listed twice maps to its later place.
    map.assign(domain.mesh->nodes.size(), -1);
    for (std::size_t k = 0; k < domain.nodes.size(); ++k)
        map[static_cast<std::size_t>(domain.nodes[k])] = static_cast<int>(k);
}

bool IsDeformationCode(int type_code)
{
    return type_code == 4 || type_code == 41;
}

// DOMCreate sets the mesh before the first creation step; this stops a step that is called on its
// own too early.
void RequireMesh(const CSubDomain& domain)
{
    if (domain.mesh == nullptr)
        trx::FatalError("Error: sub-domain ", domain.number, " has no mesh\n");
}
}  // namespace

// The number is read before the object enters the registry, so the first sub-domain gets 0.
CSubDomain::CSubDomain() : number(static_cast<int>(dom_registry.size())) {}

// ReleaseMemory leaves the equation system alone, so it is destroyed separately here, if CreateEQS
// ever made one.
CSubDomain::~CSubDomain()
{
    ReleaseMemory();
    if (eqs != nullptr)
        EQSRecord::Destroy(eqs);
}

std::streampos CSubDomain::Read(std::istream& in)
{
    // Shared with ReadList, which leaves in it the line that ended the list; that line has already
    // been consumed and must be handled here, not read again.
    std::string line;
    while (true)
    {
        std::streampos end = in.tellg();
        if (!ReadKeywordLine(in, line))
            return std::streampos(-1);
        if (Holds(line, "#"))
            return end;
        // The line that ends a list is tested for the lists after it.
        std::vector<int>* const lists[] = {&elements, &inner_nodes, &border_nodes};
        // One pass can take all three lists: when $ELEMENTS ends at "$NODES_INNER", the next k
        // matches that same line. A list left out is passed over, so "$NODES_BORDER" directly
        // after $ELEMENTS is still found at k = 2.
        for (int k = 0; k < 3; ++k)
        {
            if (!Holds(line, kListKeywords[k]))
                continue;
            switch (ReadList(in, kListKeywords[k], *lists[k], line, end))
            {
                case ListEnd::kBlockEnd:
                    return end;
                case ListEnd::kEndOfInput:
                    return std::streampos(-1);
                case ListEnd::kKeyword:
                    // Leaves the switch but not the for loop, which goes on with the next keyword
                    // and the new line.
                    break;
            }
        }
        // `line` now holds no list read: a keyword line there is unknown,
        // or a list out of its order (which the lists before it have passed).
        if (Holds(line, "$"))
        {
            // The number lines under a skipped keyword need no handling: the outer loop reads
            // them, finds no keyword or "#", and drops them.
            const std::string keyword = trx::KeywordOfLine(line);
            if (std::find(std::begin(kListKeywords), std::end(kListKeywords), keyword) !=
                std::end(kListKeywords))
            {
                trx::NoteInputWord(keyword);
                trx::InputWarning("list \"" + keyword +
                                  "\" of a #DOMAIN block is skipped: the lists stand in the order "
                                  "$ELEMENTS, $NODES_INNER, $NODES_BORDER");
            }
            else
                trx::WarnUnknownKeyword(line, "#DOMAIN", trx::MakeKnownWords(kListKeywords));
        }
    }
}

// The node counts, variable shifts and mesh pointer keep their values, so they no longer describe
// the emptied lists.
void CSubDomain::ReleaseMemory()
{
    element_nodes.clear();
    connections.clear();
    connection_counts.clear();
    elements.clear();
    inner_nodes.clear();
    border_nodes.clear();
    nodes.clear();
}

// Has to run before DOMFindBorderNodes, which empties inner_nodes and replaces the border list by
// border numbers; after that the node list cannot be rebuilt from them.
void CSubDomain::CreateNodes()
{
    RequireMesh(*this);
    const std::size_t mesh_nodes = mesh->nodes.size();
    nodes = inner_nodes;
    nodes.insert(nodes.end(), border_nodes.begin(), border_nodes.end());
    for (const int node : nodes)
        if (node < 0 || static_cast<std::size_t>(node) >= mesh_nodes)
            trx::FatalError("Error: ", dom_file_name, ": domain ", number, " lists node ", node,
                            ", which the mesh does not have (", mesh_nodes, " nodes)\n");
    // Both counts are provisional: CreateElements raises node_count when it adds quadratic nodes,
    // and DOMFindBorderNodes sets both again from its groups.
    linear_node_count = node_count = static_cast<int>(nodes.size());
}

void CSubDomain::CreateElements(bool quadratic)
{
    RequireMesh(*this);
    // Borrows the global count vector as the map from mesh node to local number, overwriting what
    // it held.
    MapNodeList(*this, node_domain_count);
    std::vector<int>& map = node_domain_count;
    const std::size_t mesh_elements = mesh->elements.size();
    std::vector<int> kept;
    element_nodes.clear();
    for (const int e : elements)
    {
        if (e < 0)
            trx::FatalError("Error: ", dom_file_name, ": domain ", number, " lists element ", e,
                            ", which the mesh does not have (", mesh_elements, " elements)\n");
        if (static_cast<std::size_t>(e) >= mesh_elements)
        {
            // Dropped from the list, so that element_nodes[i] stays the
            // array of elements[i].
            trx::Warning("Warning: no ELE data\n");
            continue;
        }
        const MeshLib::CElem& element = *mesh->elements[static_cast<std::size_t>(e)];
        const int available = static_cast<int>(element.node_indices.Size());
        // Capped by the stored indices, so an element whose node count exceeds its index array is
        // not read past its end.
        const int n = std::min(element.node_count, available);
        const int m = quadratic ? std::min(element.quadratic_node_count, available) : n;
        // Sized for the larger count, because the first loop below fills n entries even where the
        // quadratic count is smaller.
        std::vector<int> local(static_cast<std::size_t>(std::max(m, n)));
        for (int i = 0; i < n; ++i)
        {
            const int g = element.node_indices[static_cast<std::size_t>(i)];
            // Corner nodes must come from the file's lists, whereas the quadratic nodes below may
            // be missing there and are added.
            if (map[static_cast<std::size_t>(g)] < 0)
                trx::FatalError("Error: ", dom_file_name, ": element ", e, " of domain ", number,
                                " has node ", g, ", which is in none of its node lists\n");
            local[static_cast<std::size_t>(i)] = map[static_cast<std::size_t>(g)];
        }
        for (int i = n; i < m; ++i)
        {
            const int g = element.node_indices[static_cast<std::size_t>(i)];
            if (map[static_cast<std::size_t>(g)] < 0)
            {
                // The new local number is the list size before the append: with 10 nodes so far,
                // the first new node becomes 10 and the next 11. Recording it in the map gives a
                // neighbouring element that shares the node the same number instead of a second
                // entry.
                map[static_cast<std::size_t>(g)] = static_cast<int>(nodes.size());
                nodes.push_back(g);
            }
            local[static_cast<std::size_t>(i)] = map[static_cast<std::size_t>(g)];
        }
        element_nodes.push_back(std::move(local));
        kept.push_back(e);
    }
    elements = std::move(kept);
    node_count = static_cast<int>(nodes.size());
}

// Needs the final node order, so it follows DOMFindBorderNodes, which renumbers element_nodes but
// not connections. It also overwrites the membership counts with the map of this sub-domain.
void CSubDomain::FindConnectedNodes()
{
    RequireMesh(*this);
    MapNodeList(*this, node_domain_count);
    const std::vector<int>& map = node_domain_count;
    connections.assign(nodes.size(), {});
    connection_counts.clear();
    for (std::size_t k = 0; k < nodes.size(); ++k)
    {
        std::vector<int>& list = connections[k];
        // Neighbours outside the sub-domain have -1 in the map and are left out, so a border node
        // lists just its neighbours on this side.
        for (const int v : mesh->ConnectedNodes(static_cast<std::size_t>(nodes[k])))
            if (v >= 0 && static_cast<std::size_t>(v) < map.size() &&
                map[static_cast<std::size_t>(v)] >= 0)
                list.push_back(map[static_cast<std::size_t>(v)]);
        connection_counts.push_back(static_cast<int>(list.size()));
    }
}

// Sizes and shifts come from node_count and linear_node_count, so the node list must be final. The
// process pointer is used unchecked.
void CSubDomain::CreateEQS(const CQVProcess* process)
{
    if (process->numerics == nullptr)
        trx::FatalError("Error: CSubDomain::CreateEQS: the ", process->TypeName(),
                        " process has no numerics record\n");
    const int v = process->primary_variable_count;
    if (v > kMaxDomainVariables)
        trx::FatalError("Error: CSubDomain::CreateEQS: the ", process->TypeName(), " process has ",
                        v, " primary variables; a sub-domain holds at most ", kMaxDomainVariables,
                        "\n");
    const int storage = process->numerics->ls_storage_method;
    variable_shifts.fill(0);
    // One block of node_count equations per variable (every variable on
    // every node); DEFORMATION_FLOW adds its pressure block on the linear
    // nodes.
    for (int i = 0; i < v; ++i)
        variable_shifts[static_cast<std::size_t>(i)] = i * node_count;
    // Calling this again replaces the system; the old one is destroyed first because this object
    // owns it.
    if (eqs != nullptr)
        EQSRecord::Destroy(eqs);
    // With v = 2, node_count = 10 and linear_node_count = 4, the shifts are 0 and 10. Code 4 then
    // gets 20 equations, code 41 gets 24 with its extra block starting at 20, and other codes get
    // 20.
    if (process->type_code == 4)
        eqs = EQSRecord::CreateMultiUnknown(storage, v, v * node_count);
    else if (process->type_code == 41)
        eqs = EQSRecord::CreateMultiUnknown(storage, v, v * node_count + linear_node_count);
    else
        eqs = EQSRecord::Create(storage, std::max(v, 1) * node_count);
    if (eqs == nullptr)
        trx::FatalError("Error: CSubDomain::CreateEQS: the system of sub-domain ", number,
                        " cannot be allocated\n");
    EQSRecord::Init(eqs);
}

// Needed because blocks in the process's system and in this one differ in length: the same
// variable may start at 100 there and at 10 here. The bound check also protects the fixed-size
// shift array. CreateEQS must have filled the shifts.
long CSubDomain::VariableShift(const CQVProcess& process, long global_shift,
                               const char* where) const
{
    const int u = process.PrimaryVariableOfShift(global_shift);
    if (u < 0 || u >= kMaxDomainVariables)
        trx::FatalError("Error: ", where, ": a node record of the ", process.TypeName(),
                        " process has the equation offset ", global_shift,
                        ", which belongs to no variable of sub-domain ", number, "\n");
    return variable_shifts[static_cast<std::size_t>(u)];
}

void DOMRead(const std::string& base_name)
{
    std::cout << "DOMRead: ";
    const std::string file_name = base_name + ".ddc";
    const std::unique_ptr<std::istream> in = trx::OpenInputFile(file_name);
    // A missing file is not an error: the registry stays as it was, and with no sub-domains
    // DOMCreate returns at once.
    if (!in)
    {
        std::cout << "no DDC file\n";
        return;
    }
    dom_file_name = file_name;
    trx::InputFileScope scope(file_name, *in);
    std::string line;
    // Remembered so that the final warning counts the blocks of this file alone, even if the
    // registry was not empty before.
    const std::size_t before = dom_registry.size();
    while (ReadKeywordLine(*in, line))
    {
        if (!Holds(line, "#DOMAIN"))
        {
            trx::CheckBlockHeader(*in, line, {"#DOMAIN"});
            continue;
        }
        auto* domain = new CSubDomain();
        dom_registry.push_back(domain);
        const std::streampos end = domain->Read(*in);
        // The block that reached the end of the input stays registered with what was read; there
        // is no further header to look for.
        if (end == std::streampos(-1))
            break;
        in->clear();
        // Goes back to the "#" line that ended the block, so the loop reads it again and a
        // following "#DOMAIN" is not lost. The stream state is cleared first because a seek does
        // nothing on a failed stream.
        in->seekg(end);
    }
    std::cout << dom_registry.size() << " domains\n";
    WarnIfNoRecords(*in, dom_registry.size() - before, "#DOMAIN block");
}

void DOMCreate()
{
    if (dom_registry.empty())
        return;
    const CQVProcess* reference = nullptr;
    bool quadratic = false;
    // The first deformation process wins even if others stand before it, because it needs the
    // quadratic nodes. The choice also fixes the mesh and the size of every sub-domain system.
    for (const CQVProcess* p : process_registry)
        if (isDeformationProcess(p->getType()))
        {
            reference = p;
            quadratic = true;
            break;
        }
    if (reference == nullptr && !process_registry.empty())
        reference = process_registry.front();
    // Checked once here, so the steps below can use the mesh without testing it again.
    if (reference == nullptr || reference->mesh == nullptr)
        trx::FatalError("Error: ", dom_file_name, ": the sub-domains need a process with a mesh\n");
    CFEMesh* mesh = reference->mesh;

    std::cout << "->Create DOM\n"
              << "  Create domain nodes\n";
    for (CSubDomain* d : dom_registry)
    {
        d->mesh = mesh;
        std::cout << "    Domain:" << d->number << "\n";
        d->CreateNodes();
    }
    std::cout << "  Create domain elements\n";
    for (CSubDomain* d : dom_registry)
        d->CreateElements(quadratic);

    // CreateElements used this vector as its map, so it is reset to 0 before counting. Counting
    // waits until all sub-domains have their quadratic nodes, so that those on a shared edge are
    // counted too.
    node_domain_count.assign(mesh->nodes.size(), 0);
    for (const CSubDomain* d : dom_registry)
        for (const int node : d->nodes)
            ++node_domain_count[static_cast<std::size_t>(node)];

    std::cout << "  Find nodes on borders\n";
    DOMFindBorderNodes(mesh, quadratic);
    std::cout << "  Find the connected nodes for each node\n";
    for (CSubDomain* d : dom_registry)
        d->FindConnectedNodes();
    std::cout << "  Create domain EQS\n";
    for (CSubDomain* d : dom_registry)
        d->CreateEQS(reference);
}

// Expects node_domain_count to hold membership counts for the whole mesh, not a map. A node is
// border when its count exceeds 1, whichever list of the file it came from.
void DOMFindBorderNodes(const CFEMesh* mesh, bool /*quadratic*/)
{
    const std::size_t mesh_nodes = mesh->nodes.size();
    std::vector<int> border_number(mesh_nodes, -1);
    int next = 0;
    // Border numbers run consecutively in mesh node order: counts {1, 2, 1, 2} give {-1, 0, -1,
    // 1}. They are common to all sub-domains, so a shared node has the same border number in each.
    for (std::size_t v = 0; v < mesh_nodes; ++v)
        if (node_domain_count[v] > 1)
            border_number[v] = next++;

    std::vector<int> new_local;
    for (CSubDomain* d : dom_registry)
    {
        // The four groups in list order, with each node's place in its group.
        std::vector<int> groups[4];  // inner linear, border linear, inner quad, border quad
        new_local.assign(d->nodes.size(), -1);
        std::vector<int> group_of(d->nodes.size());
        for (std::size_t k = 0; k < d->nodes.size(); ++k)
        {
            const int g = d->nodes[k];
            const bool border = node_domain_count[static_cast<std::size_t>(g)] > 1;
            const bool quadratic_node = g >= mesh->linear_node_count;
            // Two yes/no answers form the index: quadratic adds 2 and border adds 1, so a
            // quadratic border node goes to group 3.
            const int group = (quadratic_node ? 2 : 0) + (border ? 1 : 0);
            group_of[k] = group;
            // The place within the group is taken before the append. The group's start can be
            // added only after the loop, once all group sizes are known.
            new_local[k] = static_cast<int>(groups[group].size());
            groups[group].push_back(g);
        }
        d->inner_linear_count = static_cast<int>(groups[0].size());
        d->border_linear_count = static_cast<int>(groups[1].size());
        d->inner_quadratic_count = static_cast<int>(groups[2].size());
        d->border_quadratic_count = static_cast<int>(groups[3].size());
        d->linear_node_count = d->inner_linear_count + d->border_linear_count;
        // With group sizes 3, 2, 4 and 1 the starts are 0, 3, 5 and 9, so the second inner
        // quadratic node gets local number 1 + 5 = 6. Linear nodes thus fill the numbers below
        // linear_node_count.
        const int start[4] = {0, d->inner_linear_count, d->linear_node_count,
                              d->linear_node_count + d->inner_quadratic_count};
        for (std::size_t k = 0; k < new_local.size(); ++k)
            new_local[k] += start[group_of[k]];

        d->nodes.clear();
        for (const std::vector<int>& group : groups)
            d->nodes.insert(d->nodes.end(), group.begin(), group.end());
        d->node_count = static_cast<int>(d->nodes.size());
        d->inner_nodes.clear();
        d->border_nodes.clear();
        for (const int g : groups[1])
            d->border_nodes.push_back(border_number[static_cast<std::size_t>(g)]);
        for (const int g : groups[3])
            d->border_nodes.push_back(border_number[static_cast<std::size_t>(g)]);
        // The element arrays still hold the old local numbers and are translated to match the
        // reordered list; without this they would point at other nodes.
        for (std::vector<int>& local : d->element_nodes)
            for (int& k : local)
                k = new_local[static_cast<std::size_t>(k)];
    }
}

// Node marks serve as "already counted in this sub-domain", while element marks are only read and
// select the elements that take part. A process without a mesh leaves the counts unchanged.
void DOMCountNodeMemberships(const CQVProcess* process)
{
    CFEMesh* mesh = process->mesh;
    if (mesh == nullptr)
        return;
    const bool quadratic = IsDeformationCode(process->type_code);
    const std::size_t count = std::min(mesh->nodes.size(), mesh->GetNodeCount(quadratic));
    node_domain_count.assign(count, 0);
    for (const CSubDomain* d : dom_registry)
    {
        // Cleared for each sub-domain, so a node shared by several of its elements counts once
        // there but can count again in the next one. A node used by two sub-domains ends with 2.
        for (std::size_t v = 0; v < count; ++v)
            mesh->nodes[v]->marked = false;
        for (const int e : d->elements)
        {
            if (e < 0 || static_cast<std::size_t>(e) >= mesh->elements.size())
                continue;
            const MeshLib::CElem& element = *mesh->elements[static_cast<std::size_t>(e)];
            if (!element.marked)
                continue;
            const int n = std::min(element.GetNodeCount(quadratic),
                                   static_cast<int>(element.node_indices.Size()));
            for (int i = 0; i < n; ++i)
            {
                const int g = element.node_indices[static_cast<std::size_t>(i)];
                if (g < 0 || static_cast<std::size_t>(g) >= count || mesh->nodes[g]->marked)
                    continue;
                ++node_domain_count[static_cast<std::size_t>(g)];
                mesh->nodes[g]->marked = true;
            }
        }
    }
    // The counting leaves marks from the last sub-domain alone, so the nodes of every marked
    // element are marked again, including indices beyond those counted.
    for (const MeshLib::CElem* element : mesh->elements)
        if (element->marked)
            for (std::size_t i = 0; i < element->node_indices.Size(); ++i)
                mesh->nodes[static_cast<std::size_t>(element->node_indices[i])]->marked = true;
}

// Each destructor also destroys its equation system. The vectors are emptied afterwards so that no
// deleted pointer stays reachable and a second call finds nothing to delete.
void DOMDelete()
{
    for (CSubDomain* d : dom_registry)
        delete d;
    dom_registry.clear();
    node_domain_count.clear();
}
