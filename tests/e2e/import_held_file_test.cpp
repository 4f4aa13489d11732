// The companion tool's import beside the real program: a memlet file the
// program holds is refused and left as it is; once the program has ended
// the same import goes in.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;

// The tool run in the directory; its exit code, its output in out.
int tool(const TempDir& dir, const std::string& arguments, std::string& out) {
  const std::string command = "cd '" + dir.path() + "' && '" GOMEMLET_TOOL_BINARY "' " + arguments +
                              " >tool.out 2>&1";
  const int status = std::system(command.c_str());
  out = TempDir::read_file("tool.out");
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ImportBesideTheProgram, AFileTheProgramHoldsIsRefusedUntouched) {
  TempDir dir;
  TempDir::write_file("CAL.ICS",
                      "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nDTSTART;VALUE=DATE:19870115\r\nSUMMARY:Dentist\r\n"
                      "END:VEVENT\r\nEND:VCALENDAR\r\n");
  PtySession::Options o;
  o.working_dir = dir.path();
  PtySession pty(GOMEMLET_BINARY, o);
  ASSERT_TRUE(pty.started());
  ASSERT_TRUE(pty.wait_for_text(21, "REMINDER FILENAME?: ", kWait)) << pty.screen().dump();
  pty.send("M.DAT\r");
  ASSERT_TRUE(pty.wait_for_text(6, "ACTION:", kWait)) << pty.screen().dump();
  const std::string before = TempDir::read_file("M.DAT");
  ASSERT_FALSE(before.empty());

  std::string out;
  EXPECT_EQ(tool(dir, "import CAL.ICS M.DAT", out), 2);
  EXPECT_NE(out.find("M.DAT: is in use by GO-MEMLET"), std::string::npos) << out;
  EXPECT_EQ(out.find("imported"), std::string::npos) << out;
  EXPECT_EQ(TempDir::read_file("M.DAT"), before);
  // A dry run only reads, and is refused as well: the program holds the
  // file for itself.
  EXPECT_EQ(tool(dir, "import --dry-run CAL.ICS M.DAT", out), 2);

  pty.send("E");
  ASSERT_TRUE(pty.wait_for_exit(kWait));
  EXPECT_EQ(tool(dir, "import CAL.ICS M.DAT", out), 0) << out;
  EXPECT_NE(out.find("imported 000001 \"Dentist\""), std::string::npos) << out;
}

}  // namespace
}  // namespace gm::test
