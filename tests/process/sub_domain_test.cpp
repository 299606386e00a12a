// Sub-domains: the .ddc reader, their creation on a mesh, the membership
// counts and the addition of the sub-domain systems into a process's system.

#include "process/sub_domain.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "math/matrix_interface.h"
#include "tests/process/process_model_fixture.h"
#include "tests/support/broken_files.h"

namespace
{
using trx::test::CallResult;
using trx::test::Capture;
using Ints = std::vector<int>;

class SubDomains : public trx::test::ProcessModel
{
protected:
    CallResult Read(const std::string& ddc)
    {
        Write("ddc", ddc);
        return Capture([&] { DOMRead(Base()); });
    }
    // A process of the type on `mesh`, registered, with a numerics record
    // of storage model 1 (dense) and the variables and shifts given.
    CQVProcess& AddProcess(ProcessType type, CFEMesh* mesh, int type_code,
                           const std::vector<const char*>& primaries, int block)
    {
        auto* p = new CQVProcess();
        p->setType(type);
        p->process_number = static_cast<int>(process_registry.size());
        process_registry.push_back(p);
        p->mesh = mesh;
        p->type_code = type_code;
        for (std::size_t i = 0; i < primaries.size(); ++i)
        {
            p->AddPrimaryVariable(primaries[i], "");
            p->dof_shift[i] = static_cast<int>(i) * block;
        }
        Numerics(*p);
        return *p;
    }
    static void Numerics(CQVProcess& p)
    {
        p.owned_numerics = std::make_unique<CNumerics>(p.TypeName());
        p.owned_numerics->ls_storage_method = 1;
        p.numerics = p.owned_numerics.get();
    }
    // A sub-domain of these elements whose node list is every node of them
    // (the creation finds the shared ones).
    static void AddDomain(const CFEMesh& mesh, const Ints& elements)
    {
        auto* d = new CSubDomain();
        dom_registry.push_back(d);
        d->elements = elements;
        std::set<int> nodes;
        for (const int e : elements)
            for (int k = 0; k < mesh.elements[e]->node_count; ++k)
                nodes.insert(mesh.elements[e]->node_indices[k]);
        d->inner_nodes.assign(nodes.begin(), nodes.end());
    }
};

// The line 0-1-2-3-4 along x: element i joins nodes i and i + 1.
std::unique_ptr<CFEMesh> MakeLine()
{
    return trx::test::BuildLineMesh(5);
}

TEST_F(SubDomains, ReadingTheFile)
{
    CallResult r = Capture([&] { DOMRead(Base()); });
    EXPECT_EQ(r.out, "DOMRead: no DDC file\n");
    EXPECT_TRUE(dom_registry.empty());

    r = Read(
        "#DOMAIN\n$ELEMENTS\n0\n1  ; text after the number\n$NODES_INNER\n010\n0x10\n\n"
        "$NODES_BORDER\n7\n"
        "#DOMAIN\n$ELEMENTS\n2\n#STOP\n");
    EXPECT_EQ(r.out, "DOMRead: 2 domains\n");
    ASSERT_EQ(dom_registry.size(), 2u);
    EXPECT_EQ(dom_registry[0]->number, 0);
    EXPECT_EQ(dom_registry[1]->number, 1);
    EXPECT_EQ(dom_registry[0]->elements, (Ints{0, 1}));
    // Octal and hexadecimal; a blank line holds no number.
    EXPECT_EQ(dom_registry[0]->inner_nodes, (Ints{8, 16}));
    EXPECT_EQ(dom_registry[0]->border_nodes, Ints{7});
    EXPECT_EQ(dom_registry[1]->elements, Ints{2});
    EXPECT_EQ(dom_registry[1]->eqs, nullptr);
}

TEST_F(SubDomains, ListsOutOfOrderAndTheEndOfTheFile)
{
    // Inner nodes before the elements: the elements after them are not read.
    Read("#DOMAIN\n$NODES_INNER\n3\n4\n$ELEMENTS\n5\n6\n$NODES_BORDER\n9\n#STOP\n");
    ASSERT_EQ(dom_registry.size(), 1u);
    EXPECT_EQ(dom_registry[0]->inner_nodes, (Ints{3, 4}));
    EXPECT_TRUE(dom_registry[0]->elements.empty());
    EXPECT_EQ(dom_registry[0]->border_nodes, Ints{9});

    // A list that reaches the end of the file ends the reading.
    DOMDelete();
    const CallResult r = Read("#DOMAIN\n$ELEMENTS\n0\n1");
    EXPECT_EQ(r.out, "DOMRead: 1 domains\n");
    EXPECT_EQ(dom_registry[0]->elements, (Ints{0, 1}));

    // A number beyond 32 bits names the file.
    DOMDelete();
    const CallResult big = Read("#DOMAIN\n$ELEMENTS\n99999999999\n#STOP\n");
    EXPECT_EQ(big.exit_code, 1);
    EXPECT_NE(big.out.find("m.ddc"), std::string::npos) << big.out;
}

// Every mistake is named with the file, the line and the word; unknown
// keywords and lists out of their order are warned about and skipped.
TEST_F(SubDomains, BrokenFilesAreReportedWhereTheyAreBroken)
{
    using trx::test::BrokenFile;
    const BrokenFile cases[] = {
        {"list line without a number", "#DOMAIN\n$ELEMENTS\n0\nfive\n#STOP\n",
         "Error: the $ELEMENTS line \"five\" of a #DOMAIN block does not start with a number\n",
         "m.ddc\", line 4\n"},
        {"misspelt keyword", "#DOMAIN\n$ELEMENT\n0\n#STOP\n",
         "Warning: unknown keyword \"$ELEMENT\" in #DOMAIN is skipped; did you mean "
         "\"$ELEMENTS\"?\n",
         "line 2", false},
        {"lists out of their order", "#DOMAIN\n$NODES_INNER\n3\n$ELEMENTS\n5\n#STOP\n",
         "Warning: list \"$ELEMENTS\" of a #DOMAIN block is skipped: the lists stand in the order "
         "$ELEMENTS, $NODES_INNER, $NODES_BORDER\n",
         "line 4", false},
        {"junk without a block", "\x01 junk\n#STOP\n",
         "Warning: the file has content, but no #DOMAIN block was read from it\n", "m.ddc\"\n",
         false},
    };
    for (const BrokenFile& c : cases)
    {
        trx::test::ExpectReport(Read(c.text), c);
        DOMDelete();
    }
}

TEST_F(SubDomains, ASharedNodeBecomesABorderNodeAfterTheInnerNodes)
{
    CFEMesh* mesh = AddMesh(MakeLine());
    AddProcess(ProcessType::LIQUID_FLOW, mesh, 1, {"PRESSURE1"}, 5);
    // Node 2 is listed by both; the second domain lists it first.
    Read(
        "#DOMAIN\n$ELEMENTS\n0\n1\n$NODES_INNER\n0\n1\n$NODES_BORDER\n2\n"
        "#DOMAIN\n$ELEMENTS\n2\n3\n4\n$NODES_INNER\n2\n3\n4\n#STOP\n");
    const CallResult r = Capture(DOMCreate);
    EXPECT_FALSE(r.exit_code) << r.out;
    EXPECT_EQ(r.out,
              "->Create DOM\n  Create domain nodes\n    Domain:0\n    Domain:1\n"
              "  Create domain elements\nWarning: no ELE data\n  Find nodes on borders\n"
              "  Find the connected nodes for each node\n  Create domain EQS\n");
    const CSubDomain& a = *dom_registry[0];
    const CSubDomain& b = *dom_registry[1];
    EXPECT_EQ(node_domain_count[2], 2);
    EXPECT_EQ(a.nodes, (Ints{0, 1, 2}));
    EXPECT_EQ(b.nodes, (Ints{3, 4, 2}));
    EXPECT_EQ(a.border_nodes, Ints{0});  // the first (only) border node
    EXPECT_EQ(b.border_nodes, Ints{0});
    EXPECT_EQ(b.inner_linear_count, 2);
    EXPECT_EQ(b.border_linear_count, 1);
    EXPECT_EQ(b.inner_quadratic_count + b.border_quadratic_count, 0);
    EXPECT_TRUE(b.inner_nodes.empty());
    // Element 4 (= the element count) is skipped and dropped from the list.
    EXPECT_EQ(b.elements, (Ints{2, 3}));
    EXPECT_EQ(b.element_nodes, (std::vector<Ints>{{2, 0}, {0, 1}}));
    // Neighbours in the sub-domain, in ascending global order.
    EXPECT_EQ(b.connections, (std::vector<Ints>{{2, 0, 1}, {0, 1}, {2, 0}}));
    EXPECT_EQ(b.connection_counts, (Ints{3, 2, 2}));
    // One equation per node, storage model of the process's numerics.
    ASSERT_NE(b.eqs, nullptr);
    EXPECT_EQ(b.eqs->dimension, 3);
    EXPECT_EQ(b.eqs->storage_model, 1);
    EXPECT_EQ(b.eqs->b.size(), 3u);
}

TEST_F(SubDomains, NumbersTheMeshDoesNotHaveEndTheRun)
{
    CFEMesh* mesh = AddMesh(MakeLine());
    AddProcess(ProcessType::LIQUID_FLOW, mesh, 1, {"PRESSURE1"}, 5);
    const struct
    {
        const char* ddc;
        const char* message;
    } cases[] = {
        {"#DOMAIN\n$ELEMENTS\n0\n$NODES_INNER\n0\n1\n5\n#STOP\n", "lists node 5"},
        {"#DOMAIN\n$ELEMENTS\n-1\n$NODES_INNER\n0\n1\n#STOP\n", "lists element -1"},
        {"#DOMAIN\n$ELEMENTS\n1\n$NODES_INNER\n1\n#STOP\n", "has node 2, which is in none"},
    };
    for (const auto& c : cases)
    {
        DOMDelete();
        Read(c.ddc);
        const CallResult r = Capture(DOMCreate);
        EXPECT_EQ(r.exit_code, 1) << c.ddc;
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
        EXPECT_NE(r.out.find("m.ddc"), std::string::npos) << r.out;
    }
}

TEST_F(SubDomains, DeformationReferenceAddsTheQuadraticNodes)
{
    CFEMesh* mesh = AddMesh(trx::test::MakeVerticalStrip(4));
    ReadProcesses(Blocks({"LIQUID_FLOW", "DEFORMATION"}));
    ConfigAll();
    Numerics(At(1));
    AddDomain(*mesh, {0, 1});
    AddDomain(*mesh, {2, 3});
    ASSERT_FALSE(Capture(DOMCreate).exit_code);
    for (const CSubDomain* d : dom_registry)
    {
        // Local order: inner linear, border linear, inner quadratic, border
        // quadratic; every element node array names the element's nodes.
        EXPECT_EQ(d->inner_linear_count, 4);
        EXPECT_EQ(d->border_linear_count, 2);     // nodes 2 and 7
        EXPECT_EQ(d->border_quadratic_count, 1);  // the middle of their edge
        EXPECT_EQ(d->inner_quadratic_count, 7 - 1 + 2);
        EXPECT_EQ(d->linear_node_count, 6);
        EXPECT_EQ(d->node_count, 6 + 9);
        for (int k = 0; k < d->node_count; ++k)
            EXPECT_EQ(d->nodes[k] >= mesh->linear_node_count, k >= d->linear_node_count) << k;
        for (std::size_t i = 0; i < d->elements.size(); ++i)
        {
            const MeshLib::CElem& e = *mesh->elements[d->elements[i]];
            ASSERT_EQ(d->element_nodes[i].size(), 9u);
            for (int k = 0; k < 9; ++k)
                EXPECT_EQ(d->nodes[d->element_nodes[i][k]], e.node_indices[k]);
        }
        // DEFORMATION: two displacement blocks over all nodes.
        EXPECT_EQ(d->eqs->dimension, 2 * d->node_count);
        EXPECT_EQ(d->eqs->unknowns_per_node, 2);
        EXPECT_EQ(d->variable_shifts[1], d->node_count);
    }
    EXPECT_EQ(dom_registry[1]->border_nodes, (Ints{0, 1, 2}));
}

TEST_F(SubDomains, MembershipsCountOnlyMarkedElements)
{
    CFEMesh* mesh = AddMesh(MakeLine());
    CQVProcess& p = AddProcess(ProcessType::LIQUID_FLOW, mesh, 1, {"PRESSURE1"}, 5);
    AddDomain(*mesh, {0, 1});
    AddDomain(*mesh, {2, 3});
    Capture(DOMCreate);
    mesh->elements[1]->marked = false;
    DOMCountNodeMemberships(&p);
    EXPECT_EQ(node_domain_count, (Ints{1, 1, 1, 1, 1}));
    mesh->elements[1]->marked = true;
    DOMCountNodeMemberships(&p);
    EXPECT_EQ(node_domain_count, (Ints{1, 1, 2, 1, 1}));
    for (const MeshLib::CNode* n : mesh->nodes)
        EXPECT_TRUE(n->marked);
}

// Element matrices and right-hand sides drawn at random, assembled once into
// the process's system and once into the sub-domain systems, which
// AssembleDomainSystems then adds up: both global systems must agree.
class DomainAssembly : public SubDomains
{
protected:
    // Global equation of (local element node k, variable a) and the
    // sub-domain equation of the same unknown; -1 where the element has no
    // such unknown.
    struct Numbering
    {
        std::function<int(int node, int variable)> global;
        std::function<int(const CSubDomain&, int local, int variable)> local;
        // Unknowns of element node k: variables 0 .. count(k) - 1.
        std::function<int(int k)> variables;
    };

    void AssembleBothWays(CQVProcess& p, int element_node_count, const Numbering& numbering,
                          unsigned seed)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<double> value(-1.0, 1.0);
        const int dimension = p.eqs->dimension;
        std::vector<double> direct(static_cast<std::size_t>(dimension) * dimension, 0.0);
        std::vector<double> direct_rhs(static_cast<std::size_t>(dimension), 0.0);
        for (const CSubDomain* d : dom_registry)
            EQSRecord::Reset(d->eqs);
        EQSRecord::Reset(p.eqs);
        for (const CSubDomain* d : dom_registry)
            for (std::size_t i = 0; i < d->elements.size(); ++i)
            {
                const MeshLib::CElem& e = *p.mesh->elements[d->elements[i]];
                EQSRecord::Select(d->eqs);
                for (int k = 0; k < element_node_count; ++k)
                    for (int a = 0; a < numbering.variables(k); ++a)
                    {
                        const int gk = numbering.global(e.node_indices[k], a);
                        const int lk = numbering.local(*d, d->element_nodes[i][k], a);
                        const double f = value(random);
                        direct_rhs[gk] += f;
                        d->eqs->b[lk] += f;
                        for (int m = 0; m < element_node_count; ++m)
                            for (int b = 0; b < numbering.variables(m); ++b)
                            {
                                const double v = value(random);
                                direct[static_cast<std::size_t>(gk) * dimension +
                                       numbering.global(e.node_indices[m], b)] += v;
                                MXInc(lk, numbering.local(*d, d->element_nodes[i][m], b), v);
                            }
                    }
            }
        const CallResult r = Capture([&] { p.AssembleDomainSystems(); });
        ASSERT_FALSE(r.exit_code) << r.out;
        EQSRecord::Select(p.eqs);
        // The global system in its own order, when it has one.
        const auto row = [&p](int i) { return static_cast<int>(p.eqs->Row(i)); };
        for (int i = 0; i < dimension; ++i)
        {
            EXPECT_NEAR(p.eqs->b[row(i)], direct_rhs[i], 1e-12) << "row " << i;
            for (int j = 0; j < dimension; ++j)
                ASSERT_NEAR(MXGet(row(i), row(j)),
                            direct[static_cast<std::size_t>(i) * dimension + j], 1e-12)
                    << "entry " << i << ", " << j;
        }
    }

    // Random partitions of the mesh's elements into `count` sub-domains.
    void Partition(const CFEMesh& mesh, int count, std::mt19937& random)
    {
        DOMDelete();
        std::vector<Ints> parts(static_cast<std::size_t>(count));
        for (int e = 0; e < static_cast<int>(mesh.elements.size()); ++e)
            parts[static_cast<std::size_t>(e < count ? e : static_cast<int>(random() % count))]
                .push_back(e);
        for (const Ints& part : parts)
            AddDomain(mesh, part);
        ASSERT_FALSE(Capture(DOMCreate).exit_code);
    }
};

TEST_F(DomainAssembly, DecomposedEqualsUndecomposedForScalarAndCoupledProcesses)
{
    CFEMesh* mesh = AddMesh(trx::test::MakeVerticalStrip(5));
    const int nodes = mesh->linear_node_count;
    const struct
    {
        ProcessType type;
        int code;
        std::vector<const char*> primaries;
        bool own_order;  // the global system numbers the nodes backwards
    } cases[] = {
        {ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, false},
        {ProcessType::PS_GLOBAL, 1313, {"PRESSURE1", "SATURATION2"}, false},
        {ProcessType::LIQUID_FLOW, 1, {"PRESSURE1"}, true},
        {ProcessType::PS_GLOBAL, 1313, {"PRESSURE1", "SATURATION2"}, true},
    };
    std::mt19937 random(7);
    for (const auto& c : cases)
    {
        PCSDeleteAll();
        EQSDelete();
        CQVProcess& p = AddProcess(c.type, mesh, c.code, c.primaries, nodes);
        const int variables = p.primary_variable_count;
        p.eqs = EQSRecord::Create(1, nodes * variables);
        EQSRecord::Init(p.eqs);
        eqs_registry.push_back(p.eqs);
        for (int v = 0; c.own_order && v < nodes; ++v)
        {
            p.eqs->order.row_of_node.push_back(nodes - 1 - v);
            p.eqs->order.node_of_row.push_back(nodes - 1 - v);
        }
        const Numbering numbering{[&](int node, int a) { return node + p.dof_shift[a]; },
                                  [&](const CSubDomain& d, int local, int a)
                                  { return local + a * d.linear_node_count; },
                                  [&](int) { return variables; }};
        for (int trial = 0; trial < 4; ++trial)
        {
            SCOPED_TRACE(p.TypeName() + (c.own_order ? " in its own order" : "") + " trial " +
                         std::to_string(trial));
            Partition(*mesh, 2 + trial % 2, random);
            AssembleBothWays(p, 4, numbering, 100u + static_cast<unsigned>(trial));
        }
    }
}

TEST_F(DomainAssembly, DecomposedEqualsUndecomposedForDeformationWithFlow)
{
    CFEMesh* mesh = AddMesh(trx::test::MakeVerticalStrip(4));
    ReadProcesses(Blocks({"DEFORMATION\nLIQUID_FLOW"}));
    ConfigAll();
    CQVProcess& p = At(0);
    ASSERT_EQ(p.type_code, 41);
    Numerics(p);
    const int all = mesh->all_node_count;
    const int linear = mesh->linear_node_count;
    p.eqs = EQSRecord::CreateMultiUnknown(1, 3, 2 * all + linear);
    EQSRecord::Init(p.eqs);
    eqs_registry.push_back(p.eqs);
    // Displacements x, y at all nine nodes of an element, the pressure at
    // its four corners.
    const Numbering numbering{
        [&](int node, int a) { return node + p.dof_shift[a]; },
        [&](const CSubDomain& d, int local, int a)
        { return a < 2 ? local + a * d.node_count : 2 * d.node_count + local; },
        [&](int k) { return k < 4 ? 3 : 2; }};
    std::mt19937 random(11);
    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE("trial " + std::to_string(trial));
        Partition(*mesh, 2 + trial % 2, random);
        AssembleBothWays(p, 9, numbering, 200u + static_cast<unsigned>(trial));
    }
}

TEST_F(DomainAssembly, ASystemTooSmallForTheProcessEndsTheRun)
{
    CFEMesh* mesh = AddMesh(MakeLine());
    AddProcess(ProcessType::LIQUID_FLOW, mesh, 1, {"PRESSURE1"}, 5);
    CQVProcess& two =
        AddProcess(ProcessType::PS_GLOBAL, mesh, 1313, {"PRESSURE1", "SATURATION2"}, 5);
    two.eqs = EQSRecord::Create(1, 10);
    EQSRecord::Init(two.eqs);
    eqs_registry.push_back(two.eqs);
    AddDomain(*mesh, {0, 1});
    Capture(DOMCreate);  // made for the first process: one unknown per node
    const CallResult r = Capture([&] { two.AssembleDomainSystems(); });
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("has 3 equations, the PS_GLOBAL process needs 6"), std::string::npos)
        << r.out;
}

TEST_F(SubDomains, MoreVariablesThanASubDomainHoldsEndTheRun)
{
    CFEMesh* mesh = AddMesh(MakeLine());
    AddProcess(ProcessType::MULTI_COMPONENTIAL_FLOW, mesh, 1111,
               {"PRESSURE1", "TEMPERATURE1", "A", "B", "C", "D"}, 5);
    AddDomain(*mesh, {0});
    const CallResult r = Capture(DOMCreate);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_NE(r.out.find("6 primary variables; a sub-domain holds at most 5"), std::string::npos)
        << r.out;
}
}  // namespace
