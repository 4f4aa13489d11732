// The real program and GOMEMLET.CTL: the name survives a write that finds
// the disk full, the temporaries of killed writes go, the name of a file an
// older build made leads the companion tool to the same file, and a name
// that the prompt cannot show as it is is not offered.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/test_clock.h"
#include "support/fakes.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"
#include "tool/tool_commands.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20000ms;

const std::vector<MemletValues> kEveryDay = {{"000001", "08:30", "", "^^^^^^", "EVERY DAY"}};

std::vector<std::string> sorted(std::vector<std::string> names) {
  std::sort(names.begin(), names.end());
  return names;
}

// The control file cannot be written beside itself, nor in place, when no
// file may grow past 5 bytes: the old name stays whole, not cut to what
// fitted and not emptied.
TEST(ControlFileOnAFullDisk, KeepsTheOldNameWhole) {
  TempDir dir;
  write_memlet_file("NEW.DAT", kEveryDay, "000001");
  const std::string old = "A MUCH LONGER OLD NAME.DAT\r\n";
  TempDir::write_file("GOMEMLET.CTL", old);
  {
    auto p = ProofProgram::with_file_size_limit(GOMEMLET_BINARY, dir.path(), 5);
    ASSERT_TRUE(p->open_main_screen(typed("NEW.DAT"), kWait)) << p->pty().screen().dump();
    ASSERT_TRUE(p->end(kWait));
  }
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), old);
  EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", "NEW.DAT"}));
}

TEST(ControlFileLeftovers, GoAtTheNextStartUnlessAWriterHoldsThemOrTheyAreNotTheirs) {
  TempDir dir;
  write_memlet_file("M.DAT", kEveryDay, "000001");
  const std::string memlets = TempDir::read_file("M.DAT");
  TempDir::write_file("GOMEMLET.CTL", "M.DAT\r\n");
  TempDir::write_file("GOMEMLET.CTL.NEW.0badc0de", "OLD.DAT\r\n");  // a killed write's
  TempDir::write_file("GOMEMLET.CTL.NEW.12345678", "OLD.DAT\r\n");  // a write going on
  const int writer = ::open("GOMEMLET.CTL.NEW.12345678", O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  std::filesystem::create_symlink("M.DAT", "GOMEMLET.CTL.NEW.87654321");
  TempDir::write_file("GOMEMLET.CTL.NEW", "someone's notes");
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.open_main_screen("\r", kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  ::close(writer);
  EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", "GOMEMLET.CTL.NEW", "GOMEMLET.CTL.NEW.12345678",
                                      "GOMEMLET.CTL.NEW.87654321", "M.DAT"}));
  EXPECT_EQ(TempDir::read_file("M.DAT"), memlets);
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
}

// An older build named the memlet file in code page 437 bytes. The program
// opens it under that name and remembers that name, so the tool, reading
// the control file as the program does, finds the same file.
TEST(ControlFileOldName, LeadsTheToolToTheFileTheProgramOpened) {
  TempDir dir;
  const std::string old_name = "Caf\x82.DAT";  // é in code page 437
  write_memlet_file(old_name, kEveryDay, "000001");
  TempDir::write_file("GOMEMLET.CTL", old_name + "\r\n");
  {
    ProofProgram p(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: Caf\x82.DAT", kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.open_main_screen("\r", kWait)) << p.pty().screen().dump();
    ASSERT_TRUE(p.end(kWait));
  }
  EXPECT_EQ(TempDir::names(), sorted({"GOMEMLET.CTL", old_name}));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), old_name + "\r\n");

  PosixFileLayer files;
  TestClock clock(local(2027, 3, 1, 12, 0));
  const char* argv[] = {"gomemlet-tool", "agenda", "--brief"};
  std::istringstream in;
  std::ostringstream out, err;
  EXPECT_EQ(tool::run_tool(files, clock, 3, argv, in, out, err), 0) << err.str();
  EXPECT_EQ(out.str(), "08:30  EVERY DAY\n");
}

struct Unofferable {
  const char* name;
  std::string line;  // of the control file
};
void PrintTo(const Unofferable& u, std::ostream* os) { *os << u.name; }

class UnofferableName : public ::testing::TestWithParam<Unofferable> {};

// What the 30 characters would show is another name than the remembered
// one: the prompt starts blank, as on a first run, and Enter on it creates
// nothing.
TEST_P(UnofferableName, IsNotOfferedAndNothingIsCreated) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", GetParam().line + "\r\n");
  ProofProgram p(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p.pty().wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << p.pty().screen().dump();
  ASSERT_TRUE(p.pty().wait_for_key_wait(kWait));
  EXPECT_EQ(p.pty().screen().text(21, 35, 30), std::string(30, ' ')) << p.pty().screen().dump();
  p.pty().send("\r");
  ASSERT_TRUE(p.pty().wait_for_text(1, "ERROR READING CONTROL RECORD", kWait)) << p.pty().screen().dump();
  p.pty().send("x");
  ASSERT_TRUE(p.pty().wait_for_exit(kWait));
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnofferableName,
    ::testing::Values(Unofferable{"Tab", "AB\tCD.DAT"},
                      Unofferable{"ZeroByte", std::string("AB\0CD.DAT", 9)},
                      Unofferable{"Escape", "\x1b[7mM.DAT"},
                      Unofferable{"ThirtyOneCharacters", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0.DAT"},
                      Unofferable{"FortyUtf8Characters", [] {
                                    std::string s;
                                    for (int i = 0; i < 36; ++i) s += "\xC3\xA9";
                                    return s + ".DAT";
                                  }()}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::test
