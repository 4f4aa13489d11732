// The real program refusing a memlet file at start-up: the screen shows
// what it always shows, and once the terminal is the user's again one line
// says why, in plain words.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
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

// A memlet file may not be one of the program's own files: it would be
// overwritten (the work file), appended to (the printer) or read as text.
// The name is refused like one that cannot be opened, before the control
// file would remember it, and nothing is touched.
class SideFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(SideFileRefusal, ComesBeforeTheControlFileAndTouchesNothing) {
  TempDir dir;
  // One character, so that the typed name covers it whole.
  TempDir::write_file("GOMEMLET.CTL", "M\r\n");
  GetParam().prepare();
  std::vector<std::pair<std::string, std::string>> before;
  for (const auto& name : TempDir::names()) before.emplace_back(name, TempDir::read_file(name));
  auto pty = start(dir);
  EXPECT_EQ(refused(*pty, GetParam().typed), "gomemlet: " + GetParam().line + "\r\n");
  std::vector<std::pair<std::string, std::string>> after;
  for (const auto& name : TempDir::names()) after.emplace_back(name, TempDir::read_file(name));
  EXPECT_EQ(after, before);
}

void memlet_file_named(const std::string& name) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  ASSERT_TRUE(f.open_output(name, memlet_key_length).ok());
  ASSERT_TRUE(f.write(std::string("000000000007") + std::string(14, '\0') + "001" + std::string(1, '\0')).ok());
  f.close();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SideFileRefusal,
    ::testing::Values(
        Refusal{"PrinterNotThereYet", [] {}, "PRN",
                "cannot use the memlet file PRN: PRN is the name of the program's printer file"},
        Refusal{"WorkFileNotThereYet", [] {}, "GOMEMLET.WRK",
                "cannot use the memlet file GOMEMLET.WRK: GOMEMLET.WRK is the name of the program's work file"},
        Refusal{"AMemletFileNamedLikeThePrinter", [] { memlet_file_named("PRN"); }, "PRN",
                "cannot use the memlet file PRN: it is the program's printer file PRN"},
        Refusal{"AMemletFileNamedLikeTheWorkFile", [] { memlet_file_named("GOMEMLET.WRK"); }, "GOMEMLET.WRK",
                "cannot use the memlet file GOMEMLET.WRK: it is the program's work file GOMEMLET.WRK"},
        Refusal{"HardLinkToTheHelpFile",
                [] {
                  TempDir::write_file("GOMEMLET.HLP", "help\r\n");
                  std::filesystem::create_hard_link("GOMEMLET.HLP", "OTHER.DAT");
                },
                "OTHER.DAT", "cannot use the memlet file OTHER.DAT: it is the program's help file GOMEMLET.HLP"},
        Refusal{"TheControlFileItself", [] {}, "GOMEMLET.CTL",
                "cannot use the memlet file GOMEMLET.CTL: it is the program's control file GOMEMLET.CTL"},
        // Named like a temporary, it would be removed as a leftover: by the
        // next start's write of the control file, or by the next opener of
        // M.DAT.
        Refusal{"AMemletFileNamedLikeAControlFileTemporary",
                [] { memlet_file_named("GOMEMLET.CTL.NEW.0123abcd"); }, "GOMEMLET.CTL.NEW.0123abcd",
                "cannot use the memlet file GOMEMLET.CTL.NEW.0123abcd: GOMEMLET.CTL.NEW.0123abcd is named "
                "like the program's temporary files, which it removes"},
        Refusal{"AMemletFileNamedLikeAKeyedFileTemporary", [] { memlet_file_named("M.DAT.kftmp.89abcdef"); },
                "M.DAT.kftmp.89abcdef",
                "cannot use the memlet file M.DAT.kftmp.89abcdef: M.DAT.kftmp.89abcdef is named like the "
                "program's temporary files, which it removes"}),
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
