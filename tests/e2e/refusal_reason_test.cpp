// The real program refusing a memlet file at start-up: the screen shows
// what it always shows, and once the terminal is the user's again one line
// says why, in plain words.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

// Judges the bytes that follow the last switch away from the alternate screen. Each test makes a
// temporary directory, prepares files in it by relative path, starts the program there and, for a
// refusal, lets refused() play the whole dialogue up to the exit. The parameterised cases differ
// only in preparation, typed name and expected line; separate tests cover a good run, a file held
// by a second running copy, and a read-only directory.
constexpr auto kWait = 10s;
// The xterm private mode 1049 reset, which returns to the normal screen.
constexpr std::string_view kLeaveAlternate = "\x1b[?1049l";

std::unique_ptr<PtySession> start(const TempDir& dir) {
  PtySession::Options o;
  o.working_dir = dir.path();
  return std::make_unique<PtySession>(GOMEMLET_BINARY, o);
}

// Types the name, sees the refusal, presses a key, and returns what the
// program wrote after it left the alternate screen.
std::string refused(PtySession& pty, const std::string& name) {
  EXPECT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty.screen().dump();
  pty.send(name + "\r");
  EXPECT_TRUE(pty.wait_for_text(1, "ERROR READING CONTROL RECORD", kWait)) << pty.screen().dump();
  pty.send("x");
  const auto status = pty.wait_for_exit(kWait);
  EXPECT_TRUE(status && status->exited && status->code == 0) << "exit status stays 0";
  const std::string& out = pty.output();
  // Searches from the end, so an earlier switch would not count. The output is read only after the
  // exit, because the reason comes last.
  const auto left = out.rfind(kLeaveAlternate);
  // A readable marker makes the caller's comparison fail with a clear message.
  if (left == std::string::npos) return "(the alternate screen was never left)";
  return out.substr(left + kLeaveAlternate.size());
}

struct Refusal {
  const char* name;
  std::function<void()> prepare;  // in the working directory
  std::string typed;
  std::string line;  // the reason line, without "gomemlet: " and CR LF
};

// Found by argument-dependent lookup, so it must share Refusal's namespace; without it GoogleTest
// would print the struct's raw bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusalReason : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusalReason, IsOneLineAfterTheTerminalIsRestored) {
  TempDir dir;
  // Runs after TempDir exists and before the program starts, so the file or directory is in place
  // when the name is typed. A null prepare leaves the directory empty.
  if (GetParam().prepare) GetParam().prepare();
  auto pty = start(dir);
  EXPECT_EQ(refused(*pty, GetParam().typed), "gomemlet: " + GetParam().line + "\r\n");
}

// An empty typed name sends just CR. NODIR is never created, while M.DAT exists with 5000 bytes of
// x, so that case fails on content, not on opening.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalReason,
    ::testing::Values(
        Refusal{"BlankName", nullptr, "", "no memlet file name was given"},
        Refusal{"MissingDirectory", nullptr, "NODIR/M.DAT",
                "cannot use the memlet file NODIR/M.DAT: no such file or directory"},
        Refusal{"NotAMemletFile", [] { TempDir::write_file("M.DAT", std::string(5000, 'x')); },
                "M.DAT", "cannot use the memlet file M.DAT: not a memlet file or damaged"},
        Refusal{"ADirectory", [] { std::filesystem::create_directory("D.DAT"); }, "D.DAT",
                "cannot use the memlet file D.DAT: is a directory"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RefusalReasonNone, ARunThatStartedWellEndsWithoutALine) {
  TempDir dir;
  auto pty = start(dir);
  ASSERT_TRUE(pty->wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  pty->send("M.DAT\r");
  ASSERT_TRUE(pty->wait_for_text(6, "ACTION:", kWait)) << pty->screen().dump();
  pty->send("E");
  const auto status = pty->wait_for_exit(kWait);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->code, 0);
  const std::string& out = pty->output();
  // Guards the next line: npos plus the sequence's 8 bytes would wrap round to 7, and substr would
  // return unrelated output.
  ASSERT_NE(out.rfind(kLeaveAlternate), std::string::npos);
  EXPECT_EQ(out.substr(out.rfind(kLeaveAlternate) + kLeaveAlternate.size()), "");
}

TEST(RefusalReasonLocked, NamesTheOtherCopyOfTheProgram) {
  TempDir dir;
  auto first = start(dir);
  ASSERT_TRUE(first->wait_for_text(21, "REMINDER FILENAME?: ", kWait));
  first->send("M.DAT\r");
  // Waiting for the main screen ensures the first copy has taken the file before the second asks
  // for it. It is ended only after the refusal, so its lock and process number still hold.
  ASSERT_TRUE(first->wait_for_text(6, "ACTION:", kWait)) << first->screen().dump();
  auto second = start(dir);
  EXPECT_EQ(refused(*second, "M.DAT"),
            "gomemlet: cannot use the memlet file M.DAT: locked by another copy of the program (process " +
                std::to_string(first->program_pid()) + ")\r\n");
  first->send("E");
  EXPECT_TRUE(first->wait_for_exit(kWait));
}

TEST(RefusalReasonPermission, ADirectoryWithoutWritePermission) {
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  std::filesystem::create_directory("RO");
  // Execute permission still lets a path through RO be looked up, but without write permission
  // M.DAT cannot be created in it.
  std::filesystem::permissions("RO", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  auto pty = start(dir);
  EXPECT_EQ(refused(*pty, "RO/M.DAT"), "gomemlet: cannot use the memlet file RO/M.DAT: permission denied\r\n");
  std::filesystem::permissions("RO", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace gm::test
