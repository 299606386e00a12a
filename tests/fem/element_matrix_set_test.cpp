/*
 * Two tables drive these checks: the first maps three process flags and a type code to a cache
 * type, the second lists the matrices, with their sizes, that a set holds for each of the types 0
 * to 5 on one hexahedron. The results of the first table are the row numbers of the second, so a
 * new cache type needs an entry in both.
 */
#include "fem/element_matrix_set.h"

#include <gtest/gtest.h>

#include "tests/fem/fem_test_support.h"

namespace
{
using trx::test::FirstNodes;
namespace T = trx::test;

TEST(ElementMatrixSet, CacheTypeFromTheProcessFlags)
{
    struct Case
    {
        bool flow, deformation, transport;
        int type_code;
        int cache_type;
    };
    // Transport outranks the other flags and gives 5 whatever the type code. The code decides only
    // where flow and deformation meet without transport: 4 gives 3, 41 gives 4 and 1 gives 1.
    const Case cases[] = {
        {false, false, false, 1, 2}, {false, true, false, 4, 2},  {true, false, false, 1, 0},
        {true, true, false, 4, 3},   {true, true, false, 41, 4},  {true, true, false, 1, 1},
        {true, true, true, 4, 5},    {false, false, true, 2, 5},  {true, false, true, 1, 5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ElementMatrixCacheType(c.flow, c.deformation, c.transport, c.type_code),
                  c.cache_type)
            << c.flow << c.deformation << c.transport << " " << c.type_code;
}

TEST(ElementMatrixSet, AllocateCreatesExactlyTheMatricesOfItsRow)
{
    // A hexahedron: u = 8 linear nodes, v = 20 quadratic nodes x 3.
    const T::TestElement hex =
        T::MakeElement(MshElemType::HEXAHEDRON, FirstNodes(T::kHex20Nodes, 8));
    constexpr int u = 8;
    constexpr int v = 60;
    struct Shape
    {
        int rows, columns;  // 0 x 0: absent
    };
    struct Row
    {
        Shape mass, laplace, advection, storage, content, coupling_transposed, coupling,
            stiffness, rhs;
    };
    // The row index is the cache type, and an empty pair of braces is the 0 x 0 shape of an absent
    // matrix. Type 4 carries both couplings, 60 x 8 and 8 x 60, and one right-hand side of 8 + 60
    // = 68 rows.
    const Row rows[6] = {
        {{u, u}, {u, u}, {}, {}, {}, {}, {}, {}, {u, 1}},
        {{u, u}, {u, u}, {}, {}, {}, {}, {u, v}, {}, {u, 1}},
        {{}, {}, {}, {}, {}, {}, {}, {v, v}, {v, 1}},
        {{}, {}, {}, {}, {}, {v, u}, {}, {v, v}, {v, 1}},
        {{u, u}, {u, u}, {}, {}, {}, {v, u}, {u, v}, {v, v}, {u + v, 1}},
        {{u, u}, {u, u}, {u, u}, {u, u}, {u, u}, {}, {}, {}, {u, 1}},
    };
    const auto check = [](const std::unique_ptr<Math_Group::Matrix>& m, Shape s, const char* name,
                          int type)
    {
        if (s.rows == 0)
        {
            EXPECT_EQ(m, nullptr) << name << " type " << type;
            return;
        }
        // A fatal failure leaves only this lambda, so a null matrix is not dereferenced below and
        // the remaining matrices of the row are still checked.
        ASSERT_NE(m, nullptr) << name << " type " << type;
        EXPECT_EQ(m->Rows(), s.rows) << name << " type " << type;
        EXPECT_EQ(m->Cols(), s.columns) << name << " type " << type;
    };
    for (int type = 0; type < 6; ++type)
    {
        CElementMatrixSet set;
        set.Allocate(*hex.get(), type);
        const Row& r = rows[type];
        check(set.mass, r.mass, "mass", type);
        check(set.laplace, r.laplace, "laplace", type);
        check(set.advection, r.advection, "advection", type);
        check(set.storage, r.storage, "storage", type);
        check(set.content, r.content, "content", type);
        check(set.coupling_transposed, r.coupling_transposed, "coupling_transposed", type);
        check(set.coupling, r.coupling, "coupling", type);
        check(set.stiffness, r.stiffness, "stiffness", type);
        check(set.rhs, r.rhs, "rhs", type);
        if (set.laplace != nullptr)
        {
            EXPECT_EQ((*set.laplace)(u - 1, u - 1), 0.0);
        }
        set.Release();
        EXPECT_EQ(set.rhs, nullptr);
        EXPECT_EQ(set.mass, nullptr);
    }
    CElementMatrixSet none;
    // 6 is one past the last row: nothing is allocated and the pointers stay null.
    none.Allocate(*hex.get(), 6);
    EXPECT_EQ(none.rhs, nullptr);
    EXPECT_EQ(none.mass, nullptr);
}
}  // namespace
