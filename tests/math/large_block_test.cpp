#include "math/large_block.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
// Whether each page of the `pages` pages from `first` (page-aligned) is in memory.
std::vector<bool> Resident(const double* first, std::size_t pages)
{
    std::vector<unsigned char> in(pages);
    mincore(const_cast<double*>(first), pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE)),
            in.data());
    std::vector<bool> resident(pages);
    for (std::size_t k = 0; k < pages; ++k)
        resident[k] = (in[k] & 1) != 0;
    return resident;
}

// A zeroed table whose first and last values lie inside pages it shares with values outside the
// range: only the whole pages between them go, every value reads as before, and a page written
// afterwards holds what was written and nothing else.
TEST(ReleaseZeroPages, GivesBackOnlyTheWholePagesOfTheZeroRange)
{
    const std::size_t per_page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE)) / sizeof(double);
    constexpr std::size_t kPages = 6;
    double* block =
        static_cast<double*>(mmap(nullptr, kPages * per_page * sizeof(double),
                                  PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(block, MAP_FAILED);
    const std::size_t total = kPages * per_page;
    for (std::size_t k = 0; k < total; ++k)
        block[k] = 7.0;
    // The zero range starts three values into page 1 and ends three values into page 5.
    const std::size_t begin = per_page + 3;
    const std::size_t end = 5 * per_page + 3;
    for (std::size_t k = begin; k < end; ++k)
        block[k] = 0.0;

    trx::ReleaseZeroPages(block + begin, end - begin);

    EXPECT_EQ(Resident(block, kPages), (std::vector<bool>{true, true, false, false, false, true}));
    for (std::size_t k = 0; k < total; ++k)
        ASSERT_EQ(block[k], k >= begin && k < end ? 0.0 : 7.0) << "value " << k;
    block[3 * per_page + 1] = 2.5;
    EXPECT_TRUE(Resident(block, kPages)[3]);
    EXPECT_EQ(block[3 * per_page + 1], 2.5);
    EXPECT_EQ(block[3 * per_page], 0.0);

    // A range inside one page stays as it is.
    trx::ReleaseZeroPages(block + begin, per_page - 3);
    EXPECT_TRUE(Resident(block, kPages)[1]);
    munmap(block, kPages * per_page * sizeof(double));
}
}  // namespace
