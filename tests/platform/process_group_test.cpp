// Whether the process group is orphaned, where it decides if a stop could
// ever be continued: asked in children placed as a shell places its jobs.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "platform/terminal_signals.h"

namespace gm {
namespace {

// Runs `place` then asks, in a forked child (and, with `grandchild`, in a
// child of that child, in its group); the answer comes back as the exit code.
int orphaned_in_child(const std::function<void()>& place, bool grandchild) {
  const pid_t child = fork();
  if (child == 0) {
    place();
    if (grandchild) {
      const pid_t g = fork();
      if (g == 0) _exit(process_group_orphaned() ? 1 : 0);
      int status = 0;
      waitpid(g, &status, 0);
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 2);
    }
    _exit(process_group_orphaned() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

TEST(ProcessGroup, AJobOfItsOwnUnderAParentInTheSessionIsNotOrphaned) {
  // As a shell starts a job: a group of its own, the parent outside it.
  EXPECT_EQ(orphaned_in_child([] { setpgid(0, 0); }, false), 0);
  // A member whose parent is in the same group: the chain goes on up.
  EXPECT_EQ(orphaned_in_child([] { setpgid(0, 0); }, true), 0);
}

TEST(ProcessGroup, ASessionOfItsOwnIsOrphaned) {
  // Its leader's parent is in another session: nothing there continues it.
  EXPECT_EQ(orphaned_in_child([] { setsid(); }, false), 1);
  EXPECT_EQ(orphaned_in_child([] { setsid(); }, true), 1);
}

}  // namespace
}  // namespace gm
