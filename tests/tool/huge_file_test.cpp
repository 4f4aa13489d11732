// Files far larger than any memlet file could be: the tool refuses them
// without reading or allocating their size.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "support/fakes.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

// Grows a three-record log into a sparse file of one GiB or one TiB and runs the tool's reading
// commands on it. SetUp builds the file before the test body, which then takes the commands in
// turn on that same file. It expects exit code 1 from verify and 2 from the others, and checks at
// the end that the file still has its full size.
struct Oversized {
  const char* name;
  off_t size;
};
void PrintTo(const Oversized& c, std::ostream* os) { *os << c.name; }

class HugeFile : public ::testing::TestWithParam<Oversized> {
 protected:
  void SetUp() override {
    std::mt19937 rng(3);
    write_file(files, "M.DAT", {make_control_record("000002"), random_memlet(rng, 1), random_memlet(rng, 2)});
    // The good log is followed by a hole: zeros as far as a reader sees.
    ASSERT_EQ(::truncate("M.DAT", GetParam().size), 0);
  }

  test::TempDir dir;
  PosixFileLayer files;
};

TEST_P(HugeFile, IsRefusedByEveryReadingCommand) {
  const Result verify = run(files, {"verify", "M.DAT"});
  EXPECT_EQ(verify.code, 1) << verify.out << verify.err;
  EXPECT_NE((verify.out + verify.err).find("M.DAT"), std::string::npos) << verify.out << verify.err;
  for (const char* command : {"dump", "ics"}) {
    const Result r = run(files, {command, "M.DAT"});
    EXPECT_EQ(r.code, 2) << command << ": " << r.out << r.err;
    EXPECT_TRUE(r.out.empty()) << command << " printed memlets of a refused file";
  }
  const Result agenda = run(files, {"agenda", "--from", "1990-01-01", "M.DAT"});
  EXPECT_EQ(agenda.code, 2) << agenda.out << agenda.err;
  // The vector's size tells the two forms apart in a failure message: 2 without the century
  // argument, 3 with it.
  for (const std::vector<std::string>& century : {std::vector<std::string>{"century", "M.DAT"},
                                                  std::vector<std::string>{"century", "M.DAT", "20"}}) {
    const Result r = run(files, century);
    EXPECT_EQ(r.code, 2) << century.size() << ": " << r.out << r.err;
    EXPECT_NE(r.err.find("gomemlet-tool: M.DAT: "), std::string::npos) << r.err;
  }
  struct stat st{};
  ASSERT_EQ(::stat("M.DAT", &st), 0);
  EXPECT_EQ(st.st_size, GetParam().size) << "a refused file is left as it is";
}

// The braces make the shift one of off_t: 1 << 40 on a 32-bit int would be undefined, while a
// 64-bit off_t gives 1099511627776.
INSTANTIATE_TEST_SUITE_P(Sizes, HugeFile,
                         ::testing::Values(Oversized{"OneGiB", off_t{1} << 30}, Oversized{"OneTiB", off_t{1} << 40}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::tool::testing
