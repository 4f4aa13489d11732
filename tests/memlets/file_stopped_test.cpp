// A memlet file that takes no more changes while the program runs: its name
// was given to another file (a backup restored over it), or a failed sync
// could not be undone. The add, change and delete say so in plain words
// and wait; under the name nothing changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "support/memlet_fixture.h"
#include "memlets/maintenance.h"
#include "memlet_file/memlet_file.h"
#include "support/fault_file_layer.h"
#include "support/proof_memlet_file.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

struct Action {
  const char* name;
  std::function<void(ScriptedConsole&)> keys;  // the pause's key included
  std::function<void(RunState&)> run;
  const char* success;
};

struct Stop {
  const char* name;
  std::function<void(FaultFileLayer&)> make;
  const char* message;
};

struct Case {
  Action action;
  Stop stop;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.action.name << "_" << c.stop.name; }

class StoppedFile : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    run.open_memlets(three_memlets());
    auto layer = std::make_unique<FaultFileLayer>();
    faults = layer.get();
    run.reopen_through(std::move(layer));
    run.console.before_read = [this](ScriptedConsole& c) { lines.push_back(c.screen().text(24, 15, 52)); };
  }
  static std::string padded(std::string_view text) {
    std::string s(text);
    s.resize(52, ' ');
    return s;
  }
  bool was_shown(std::string_view text) const {
    for (const auto& l : lines)
      if (l == padded(text)) return true;
    return false;
  }

  TestRun run;
  FaultFileLayer* faults = nullptr;
  std::vector<std::string> lines;
};

TEST_P(StoppedFile, TheActionSaysSoAndNothingChangesUnderTheName) {
  const Case& c = GetParam();
  c.action.keys(run.console);
  c.stop.make(*faults);
  c.action.run(*run.state);
  EXPECT_EQ(run.console.keys_left(), 0u) << run.screen().dump();
  EXPECT_EQ(lines.back(), padded(c.stop.message)) << run.screen().dump();
  EXPECT_FALSE(was_shown(c.action.success));
  EXPECT_EQ(run.state->memlet.last_memlet_number.str(), "000012");
  run.state->memlet.memlet_file.close();
  // After a sync that could not be undone the change may be on the disk.
  if (std::string_view(c.stop.name) == "Replaced") {
    EXPECT_EQ(records_on_disk("MEMLETS.DAT"), file_of(three_memlets(), "000012"));
  }
}

const Action kAdd{"Add", [](ScriptedConsole& k) { k.type("0905MON2^^15^^New").press(keys::f3).press(keys::enter); },
                  [](RunState& s) { add_memlet(s); }, "ADDED NEW MEMLET RECORD"};
const Action kChange{"Change",
                     [](ScriptedConsole& k) {
                       k.type("8").press(keys::enter).press(keys::enter, 6).type("Changed").press(keys::f3);
                       k.press(keys::enter);
                     },
                     [](RunState& s) { change_memlet(s); }, "MEMLET RECORD HAS BEEN CHANGED"};
const Action kDelete{"Delete", [](ScriptedConsole& k) { k.type("8").press(keys::enter).type("Y").press(keys::enter); },
                     [](RunState& s) { delete_memlet(s); }, "MEMLET RECORD HAS BEEN DELETED"};

// What `mv MEMLETS.DAT MEMLETS.BAK; cp MEMLETS.BAK MEMLETS.DAT` does.
const Stop kReplaced{"Replaced",
                     [](FaultFileLayer&) {
                       fs::rename("MEMLETS.DAT", "MEMLETS.BAK");
                       fs::copy_file("MEMLETS.BAK", "MEMLETS.DAT");
                     },
                     "FILE REPLACED BY ANOTHER PROGRAM - RESTART-HIT ENTER"};
// Every sync fails, the one that would take the change back out too.
const Stop kSyncFailsForGood{"SyncFailsForGood",
                             [](FaultFileLayer& f) { f.fail(FileCall::sync, 1, EIO, true); },
                             "ERROR - LAST CHANGE MAY BE STORED, RESTART-HIT ENTER"};

INSTANTIATE_TEST_SUITE_P(Kinds, StoppedFile,
                         ::testing::Values(Case{kAdd, kReplaced}, Case{kChange, kReplaced},
                                           Case{kDelete, kReplaced}, Case{kAdd, kSyncFailsForGood},
                                           Case{kChange, kSyncFailsForGood},
                                           Case{kDelete, kSyncFailsForGood}),
                         [](const auto& info) {
                           return std::string(info.param.action.name) + info.param.stop.name;
                         });

// Once stopped, the file refuses every later change with the same words,
// until the program is started again.
TEST(StoppedFileLater, EveryLaterChangeIsRefusedTheSameWay) {
  TestRun run;
  run.open_memlets(three_memlets());
  std::vector<std::string> lines;
  run.console.before_read = [&](ScriptedConsole& c) { lines.push_back(c.screen().text(24, 15, 52)); };
  fs::rename("MEMLETS.DAT", "MEMLETS.BAK");
  fs::copy_file("MEMLETS.BAK", "MEMLETS.DAT");
  kDelete.keys(run.console);
  delete_memlet(*run.state);
  kAdd.keys(run.console);
  add_memlet(*run.state);
  std::string message(file_replaced_message);
  message.resize(52, ' ');
  EXPECT_EQ(std::count(lines.begin(), lines.end(), message), 2);
  EXPECT_EQ(run.console.keys_left(), 0u);
}

}  // namespace
}  // namespace gm::test
