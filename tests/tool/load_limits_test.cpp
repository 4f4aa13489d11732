// load on input that is no dump at all: a line longer than any dump line
// can be, endless input, and a dump too big for the memory the tool may use.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <streambuf>

#include "support/test_clock.h"
#include "support/fakes.h"
#include "tool/dump_format.h"
#include "support/tool_files.h"

#if defined(__SANITIZE_ADDRESS__)
#define GM_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define GM_ADDRESS_SANITIZER 1
#endif
#endif

namespace gm::tool::testing {
namespace {

const std::string good_line = "000001\t09:30\tMON2\t12/25/^^\tgood\t\t\t\t\t\t\t\n";

class LoadLimits : public ::testing::Test {
 protected:
  // Nothing but what the test itself put there: no file, no temporary.
  void expect_nothing_written(const std::vector<std::string>& own = {}) {
    EXPECT_EQ(test::TempDir::names(), own);
  }

  test::TempDir dir;
  PosixFileLayer files;
};

TEST_F(LoadLimits, OverlongLineIsRefusedByItsNumberAndNothingIsWritten) {
  const std::string ten_mb(10 << 20, 'x');
  struct Case {
    const char* what;
    std::string dump;
    int line;
  };
  const std::vector<Case> cases = {
      {"after good lines", "GO-MEMLET DUMP 2 LAST 000009\n" + good_line + ten_mb + "\n" + good_line, 3},
      {"as the last line, without its end", "GO-MEMLET DUMP 2 LAST 000009\n" + good_line + ten_mb, 3},
      {"as the header", ten_mb + "\n" + good_line, 1},
      {"one byte over the bound", "GO-MEMLET DUMP 2 LAST 000009\n" + std::string(max_dump_line + 1, 'x') + "\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = run(files, {"load", "NEW.DAT"}, c.dump);
    EXPECT_EQ(r.code, 2) << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("line " + std::to_string(c.line) + ": longer than " + std::to_string(max_dump_line) +
                         " bytes"),
              std::string::npos)
        << r.err.substr(0, 300);
    EXPECT_NE(r.err.find("nothing written"), std::string::npos) << r.err.substr(0, 300);
    EXPECT_LT(r.err.size(), 1000u) << "the line itself is not echoed";
    expect_nothing_written();
  }
}

// The bound is no smaller than the longest real line: every byte of a full
// record written as \xHH, and a carriage return.
TEST_F(LoadLimits, LongestPossibleDumpLineStillLoads) {
  auto hex = [](std::string_view bytes) {
    std::string out;
    for (const char c : bytes) {
      char h[8];
      std::snprintf(h, sizeof h, "\\x%02X", static_cast<unsigned char>(c));
      out += h;
    }
    return out;
  };
  std::string line = hex("000001") + "\t" + hex("09:30") + "\t" + hex("MON2") + "\t" + hex("12") + "/" + hex("25") +
                     "/" + hex("^^");
  for (int k = 0; k < 8; ++k) line += "\t" + hex(std::string(50, static_cast<char>('a' + k)));
  line += "\r";
  ASSERT_EQ(line.size(), max_dump_line);
  const Result r = run(files, {"load", "NEW.DAT"}, "GO-MEMLET DUMP 2 LAST 000009\n" + line + "\n");
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("1 memlets loaded"), std::string::npos) << r.out;
}

// Input without a line end that never ends (as /dev/zero): the reading
// stops at the first piece that holds no line end.
class EndlessBytes : public std::streambuf {
 public:
  std::size_t given = 0;

 protected:
  int_type underflow() override {
    given += sizeof chunk_;
    setg(chunk_, chunk_, chunk_ + sizeof chunk_);
    return traits_type::to_int_type(chunk_[0]);
  }

 private:
  char chunk_[4096] = {};
};

TEST_F(LoadLimits, EndlessInputWithoutLineEndsStopsAtOnce) {
  EndlessBytes zeros;
  std::istream in(&zeros);
  std::ostringstream out, err;
  test::TestClock clock(test::local(2026, 12, 23, 12, 0));
  const char* argv[] = {"gomemlet-tool", "load", "NEW.DAT"};
  EXPECT_EQ(run_tool(files, clock, 3, argv, in, out, err), 2);
  EXPECT_NE(err.str().find("line 1: longer than"), std::string::npos) << err.str();
  EXPECT_LT(zeros.given, std::size_t{1} << 20) << "it read on";
  expect_nothing_written();
}

// The real tool under an address-space limit far below what a big dump
// needs: out of memory is a message and exit 2, and the new file's
// temporary goes with it.
TEST_F(LoadLimits, OutOfMemoryIsAMessageAndLeavesNoTemporary) {
#ifdef GM_ADDRESS_SANITIZER
  GTEST_SKIP() << "AddressSanitizer cannot run under a small address-space limit";
#endif
  int input[2], messages[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(messages), 0);
  const char* const tool = GOMEMLET_TOOL_BINARY;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(input[0], 0);
    ::dup2(messages[1], 2);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, 1);
    ::close(input[1]);
    ::close(messages[0]);
    const rlimit limit{64 << 20, 64 << 20};
    ::setrlimit(RLIMIT_AS, &limit);
    ::execl(tool, tool, "load", "BIG.DAT", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(messages[1]);
  // Up to 500,000 memlets of 400 characters (about 210 MB of dump), far
  // more than fits; the writing ends when the tool stops reading.
  struct sigaction ignore{}, old{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  std::string chunk = "GO-MEMLET DUMP 2 LAST 999999\n";
  std::string description;
  for (int k = 0; k < 8; ++k) description += "\t" + std::string(50, static_cast<char>('a' + k));
  bool open = true;
  for (int n = 1; n <= 500000 && open; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%06d", n);
    chunk += std::string(number) + "\t-\t-\t12/25/^^" + description + "\n";
    if (chunk.size() < (1 << 16) && n < 500000) continue;
    for (std::size_t at = 0; at < chunk.size();) {
      const ssize_t put = ::write(input[1], chunk.data() + at, chunk.size() - at);
      if (put <= 0) {
        open = false;
        break;
      }
      at += static_cast<std::size_t>(put);
    }
    chunk.clear();
  }
  ::close(input[1]);
  ::sigaction(SIGPIPE, &old, nullptr);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string said;
  char buffer[4096];
  for (ssize_t got; (got = ::read(messages[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(got));
  ::close(messages[0]);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0) << ": " << said;
  EXPECT_EQ(WEXITSTATUS(status), 2) << said;
  EXPECT_EQ(said, "gomemlet-tool: out of memory; nothing written\n");
  expect_nothing_written();
}

}  // namespace
}  // namespace gm::tool::testing
