// The real program's arguments, and its refusal to start anywhere but on a
// terminal: nothing is created or changed then.
#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/fakes.h"

namespace gm::test {
namespace {

// Runs the built program as a child process with its standard streams redirected, then checks its
// exit code, its two outputs and the directory it ran in. Each test goes through run(), which
// waits for the child and returns a Finished; the fixture supplies a fresh directory and a
// standard input that is not a terminal. Captures are written one level above the current
// directory, so they do not count when a test asks whether the directory is still empty.
struct Finished {
  bool exited = false;
  int code = -1;
  std::string out, err;
};

std::string slurp(const std::string& path) { return TempDir::read_file(path); }

// Runs the program in the current directory with stdin from in_fd; its
// stdout goes to out_fd, or to a file that is read back when out_fd is -1.
Finished run(const std::vector<std::string>& arguments, int in_fd, int out_fd = -1) {
  // Named before the fork, so parent and child agree on the path; the process id keeps test
  // processes running side by side apart.
  const std::string out_path = "../stdout." + std::to_string(getpid());
  const std::string err_path = "../stderr." + std::to_string(getpid());
  std::vector<std::string> args = {GOMEMLET_BINARY};
  args.insert(args.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // These pointers reach into the strings of args, which must not change from here until execv.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = out_fd >= 0 ? out_fd : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(in_fd, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only if execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process, and 127 matches no code the tests expect.
    _exit(127);
  }
  int raw = 0;
  waitpid(pid, &raw, 0);
  Finished f;
  f.exited = WIFEXITED(raw);
  // A child killed by a signal has no exit code: exited is false and code stays -1.
  f.code = f.exited ? WEXITSTATUS(raw) : -1;
  // With a caller's out_fd, out stays empty and the caller reads its own file.
  if (out_fd < 0) f.out = slurp(out_path);
  f.err = slurp(err_path);
  std::filesystem::remove(out_path);
  std::filesystem::remove(err_path);
  return f;
}

class CommandLine : public ::testing::Test {
 protected:
  // /dev/null also serves the --help and --version runs, so those must be answered without a
  // terminal.
  CommandLine() : null_(::open("/dev/null", O_RDONLY)) {}
  ~CommandLine() override { ::close(null_); }
  bool directory_empty() const { return std::filesystem::is_empty(dir_.path()); }
  TempDir dir_;
  int null_;
};

TEST_F(CommandLine, HelpTellsWhatItIsWhereItWorksItsFilesAndTheManual) {
  const Finished f = run({"--help"}, null_);
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.err, "");
  for (const char* part : {"usage: gomemlet", "reminder", "current directory", "GOMEMLET.CTL",
                           "GOMEMLET.HLP", "GOMEMLET.WRK", "PRN", "man gomemlet"}) {
    EXPECT_NE(f.out.find(part), std::string::npos) << part << " in\n" << f.out;
  }
  EXPECT_TRUE(directory_empty());
}

TEST_F(CommandLine, VersionIsOneLine) {
  const Finished f = run({"--version"}, null_);
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.code, 0);
  EXPECT_EQ(f.out, "gomemlet " GOMEMLET_VERSION "\n");
  EXPECT_EQ(f.err, "");
}

TEST_F(CommandLine, AnyOtherArgumentGivesTheUsageOnStandardErrorAndCodeTwo) {
  // The expected text comes from --help itself, so both must print the same usage, one on each
  // stream.
  const std::string usage = run({"--help"}, null_).out;
  // An empty string counts as an argument, and two options that are valid alone are refused
  // together.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"-h"}, {"--verbose"}, {"MEMLETS.DAT"}, {""}, {"--help", "--version"}, {"--version", "x"}}) {
    const Finished f = run(args, null_);
    EXPECT_TRUE(f.exited) << args[0];
    EXPECT_EQ(f.code, 2) << args[0];
    EXPECT_EQ(f.out, "") << args[0];
    EXPECT_EQ(f.err, usage) << args[0];
  }
  EXPECT_TRUE(directory_empty());
}

TEST_F(CommandLine, StandardInputNotATerminalIsRefusedWithOneLine) {
  // The directory is not empty here, so the test checks instead that M.DAT was not created and the
  // control file kept its bytes.
  TempDir::write_file("GOMEMLET.CTL", "M.DAT\r\n");
  const Finished f = run({}, null_);
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.code, 1);
  EXPECT_EQ(f.err, "gomemlet: standard input is not a terminal\n");
  EXPECT_EQ(f.out, "") << "no escape codes";
  EXPECT_FALSE(TempDir::exists("M.DAT"));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
}

TEST_F(CommandLine, StandardOutputNotATerminalIsRefusedWithOneLine) {
  // Standard input is a real terminal this time, leaving standard output as the only reason to
  // refuse. O_NOCTTY keeps it from becoming the test's controlling terminal.
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int tty = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(tty, 0);
  termios before{};
  tcgetattr(tty, &before);
  const int out = ::open("../captured", O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const Finished f = run({}, tty, out);
  ::close(out);
  EXPECT_TRUE(f.exited);
  EXPECT_EQ(f.code, 1);
  EXPECT_EQ(f.err, "gomemlet: standard output is not a terminal\n");
  EXPECT_EQ(slurp("../captured"), "") << "no escape codes in the file";
  std::filesystem::remove("../captured");
  termios after{};
  tcgetattr(tty, &after);
  // Echo and line-by-line input are flags in c_lflag, so a switch to raw mode left behind would
  // show here.
  EXPECT_EQ(after.c_lflag, before.c_lflag) << "the terminal is left alone";
  EXPECT_TRUE(directory_empty());
  ::close(tty);
  ::close(master);
}

}  // namespace
}  // namespace gm::test
