/*
 * Checks screens_fit against a table of sizes, and query_terminal_size against a pseudo-terminal
 * given a size and against a pipe, which has none.
 */
#include "platform/terminal_size.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace gm {
namespace {

TEST(TerminalSize, TheScreensNeedEightyByTwentyFiveAndAnUnknownSizeIsEnough) {
  struct Case {
    TerminalSize size;
    bool fits;
  };
  // Rows come first, then columns. {24, 80} fails by one row, but {0, 40} fits although 40 columns
  // are too few, because a zero in either part makes the whole size unknown.
  for (const Case& c : {Case{{25, 80}, true}, Case{{60, 200}, true}, Case{{24, 80}, false},
                        Case{{25, 79}, false}, Case{{1, 1}, false}, Case{{0, 0}, true},
                        Case{{0, 40}, true}, Case{{10, 0}, true}}) {
    EXPECT_EQ(screens_fit(c.size), c.fits) << c.size.columns << " x " << c.size.rows;
  }
}

TEST(TerminalSize, AskedOfAPseudoTerminalAndOfAPipe) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  grantpt(master);
  unlockpt(master);
  const int slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  winsize w{};
  // Two different, unusual numbers, so that swapped fields or a default size would show.
  w.ws_row = 31;
  w.ws_col = 97;
  ASSERT_EQ(ioctl(slave, TIOCSWINSZ, &w), 0);
  const TerminalSize s = query_terminal_size(slave);
  EXPECT_EQ(s.rows, 31);
  EXPECT_EQ(s.columns, 97);
  ::close(slave);
  ::close(master);

  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  EXPECT_FALSE(query_terminal_size(fds[0]).known()) << "a failing query is an unknown size";
  ::close(fds[0]);
  ::close(fds[1]);
}

}  // namespace
}  // namespace gm
