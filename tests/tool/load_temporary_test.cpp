// load builds its new file aside, under a temporary name of its own: a link
// or a file planted where a temporary could go is never opened, and nothing
// of the temporary is left when the load fails, is refused the name, or is
// cut off by an exception.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <new>
#include <random>

#include "support/fakes.h"
#include "support/fault_file_layer.h"
#include "support/tool_files.h"

namespace gm::tool::testing {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

class LoadTemporary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::mt19937 rng(7);
    std::vector<std::string> records{make_control_record("000005")};
    for (int n = 1; n <= 5; ++n) records.push_back(random_memlet(rng, n));
    write_file(real, "OTHER.DAT", records);
    other = TempDir::read_file("OTHER.DAT");
    dump = run(real, {"dump", "OTHER.DAT"}).out;
    ASSERT_FALSE(dump.empty());
  }
  // Everything in the directory but the files the test made.
  static std::vector<std::string> left_over(const std::vector<std::string>& made) {
    std::vector<std::string> out;
    for (const std::string& n : TempDir::names())
      if (std::find(made.begin(), made.end(), n) == made.end()) out.push_back(n);
    return out;
  }

  TempDir dir;
  PosixFileLayer real;
  std::string other, dump;
};

// Where earlier versions put load's temporary, a link to a memlet file:
// neither a good load nor a refused one opens it.
TEST_F(LoadTemporary, ALinkUnderTheOldFixedNameIsNotFollowed) {
  const std::string fixed = "NEW.DAT.load-" + std::to_string(::getpid());
  fs::create_symlink("OTHER.DAT", fixed);
  const Result bad = run(real, {"load", "NEW.DAT"}, dump + "000009\tbad line\n");
  EXPECT_EQ(bad.code, 1) << bad.err;
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_FALSE(TempDir::exists("NEW.DAT"));
  const Result good = run(real, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_TRUE(fs::is_symlink(fixed));
  EXPECT_EQ(run(real, {"dump", "NEW.DAT"}).out, dump);
  EXPECT_EQ(left_over({"OTHER.DAT", fixed, "NEW.DAT"}), std::vector<std::string>{});
}

// A link planted under the very name the temporary is about to take: the
// temporary is made under another name, and the link and what it points to
// are left alone.
TEST_F(LoadTemporary, ALinkPlantedUnderTheTemporarysNameIsNotOpened) {
  test::FaultFileLayer files;
  std::string planted;
  files.before_open([&](const std::string& path) {
    if (planted.empty() && path.find(".kftmp.") != std::string::npos) {
      planted = path;
      fs::create_symlink("OTHER.DAT", path);
    }
  });
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 0) << r.err;
  ASSERT_FALSE(planted.empty());
  EXPECT_TRUE(fs::is_symlink(planted));
  EXPECT_EQ(TempDir::read_file("OTHER.DAT"), other);
  EXPECT_EQ(run(real, {"dump", "NEW.DAT"}).out, dump);
  EXPECT_EQ(left_over({"OTHER.DAT", fs::path(planted).filename(), "NEW.DAT"}),
            std::vector<std::string>{});
}

// The name taken by someone else between the load's check and its rename:
// their file stays, and so does nothing of the load's.
TEST_F(LoadTemporary, ANameTakenMeanwhileIsLeftAloneAndNothingStays) {
  test::FaultFileLayer files;
  files.before(test::FileCall::rename, 1, [] { TempDir::write_file("NEW.DAT", "someone's"); });
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("exists now; it was not touched"), std::string::npos) << r.err;
  EXPECT_EQ(TempDir::read_file("NEW.DAT"), "someone's");
  EXPECT_EQ(left_over({"OTHER.DAT", "NEW.DAT"}), std::vector<std::string>{});
}

struct Cut {
  const char* name;
  test::FileCall call;
  int n;
};
void PrintTo(const Cut& c, std::ostream* os) { *os << c.name; }

class LoadCutOff : public LoadTemporary, public ::testing::WithParamInterface<Cut> {};

// Memory running out while the file is written or published: the
// temporary goes with the unwinding, before the tool says so.
TEST_P(LoadCutOff, ByAnExceptionLeavesNoTemporary) {
  test::FaultFileLayer files;
  files.before(GetParam().call, GetParam().n, [] { throw std::bad_alloc(); });
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("out of memory; nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(left_over({"OTHER.DAT"}), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Calls, LoadCutOff,
                         ::testing::Values(Cut{"FirstReservation", test::FileCall::reserve, 1},
                                           Cut{"WriteOfTheRecords", test::FileCall::pwrite, 2},
                                           Cut{"Sync", test::FileCall::sync, 1},
                                           Cut{"Rename", test::FileCall::rename, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed write of the records: "nothing written", and nothing is.
TEST_F(LoadTemporary, AFailedWriteLeavesNoTemporary) {
  test::FaultFileLayer files;
  files.fail(test::FileCall::pwrite, 2, EIO);
  const Result r = run(files, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err;
  EXPECT_EQ(left_over({"OTHER.DAT"}), std::vector<std::string>{});
}

// A load killed before it gave its file the name leaves its temporary, and
// no file under the name whose opener would remove it: the next load of the
// name, which then holds the new file, does.
TEST_F(LoadTemporary, TheTemporaryOfAKilledLoadGoesWithTheNextLoad) {
  const std::string killed = "NEW.DAT.kftmp.0123abcd";
  TempDir::write_file(killed, other.substr(0, other.size() / 2));
  const Result good = run(real, {"load", "NEW.DAT"}, dump);
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(run(real, {"dump", "NEW.DAT"}).out, dump);
  EXPECT_EQ(left_over({"OTHER.DAT", "NEW.DAT"}), std::vector<std::string>{});
}

}  // namespace
}  // namespace gm::tool::testing
