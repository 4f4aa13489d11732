#pragma once
// A fixture for tests that run the real program on a pseudo-terminal, in a
// fresh directory of its own.
#include <gtest/gtest.h>

#include "support/fakes.h"
#include "support/pty_session.h"

namespace gm::test {

class ProgramInTempDir : public ::testing::Test {
 protected:
  PtySession::Options options() const {
    PtySession::Options o;
    o.working_dir = dir.path();
    return o;
  }
  TempDir dir;
};

}  // namespace gm::test
