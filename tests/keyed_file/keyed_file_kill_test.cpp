// A real crash: a child process changes a synced file and reports every
// acknowledged change over a pipe; the parent kills it with SIGKILL at a
// random moment, reopens the file and checks it holds exactly what was
// acknowledged (the change in flight either whole or not at all).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <random>

#include "keyed_file/keyed_file.h"
#include "keyed_file_helpers.h"
#include "support/fakes.h"

namespace gm::test {
namespace {

struct Change {
  char kind;  // 'w' write, 'r' replace, 'd' delete
  std::string key;
  std::string record;
};

// The i-th change of a round; parent and child derive the same one.
Change change_for(unsigned round, unsigned i) {
  std::mt19937 rng(round * 1000003u + i);
  Change c;
  unsigned roll = rng() % 10;
  c.kind = roll < 5 ? 'w' : roll < 8 ? 'r' : 'd';
  char key[16];
  std::snprintf(key, sizeof key, "%06u", static_cast<unsigned>(rng() % 40));
  c.key = key;
  std::size_t len = 6 + rng() % 424;
  c.record = record_of(c.key, len, static_cast<char>('a' + rng() % 26));
  return c;
}


// The status the change must have on this state, and the state after it.
std::string apply_change(const Change& c, State& s) {
  bool present = s.count(c.key) != 0;
  if (c.kind == 'w') {
    if (present) return "22";
    s[c.key] = c.record;
  } else if (c.kind == 'r') {
    if (!present) return "23";
    s[c.key] = c.record;
  } else {
    if (!present) return "23";
    s.erase(c.key);
  }
  return "00";
}

struct Report {
  std::uint32_t index;
  char status[2];
};

// With batches, the changes from `first` on go in one batch of this many.
unsigned batch_size(unsigned round, unsigned first) {
  std::mt19937 rng(round * 7919u + first);
  return 1 + rng() % 12;
}

[[noreturn]] void run_batches(KeyedFile& f, unsigned round, int out) {
  for (unsigned first = 0; first < 100000;) {
    const unsigned n = batch_size(round, first);
    std::vector<Report> reps;
    if (!f.begin_batch().ok()) _exit(4);
    for (unsigned i = first; i < first + n; ++i) {
      Change c = change_for(round, i);
      FileStatus r = c.kind == 'w' ? f.write(c.record) : c.kind == 'r' ? f.replace(c.record) : f.remove(c.key);
      reps.push_back({i, {r.code[0], r.code[1]}});
    }
    // Reported only once the batch is committed.
    if (!f.commit_batch().ok()) _exit(5);
    const auto bytes = static_cast<ssize_t>(reps.size() * sizeof(Report));
    if (::write(out, reps.data(), static_cast<std::size_t>(bytes)) != bytes) _exit(3);
    first += n;
  }
  _exit(0);
}

[[noreturn]] void run_child(unsigned round, int out, bool batched) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::synced);
  f.set_compaction_floor(8 * 1024);  // compactions happen within a round
  FileStatus s = f.open_io("K.DAT", 6);
  if (s == status::file_missing) s = f.open_output("K.DAT", 6);
  if (!s.ok()) _exit(2);
  if (batched) run_batches(f, round, out);
  for (unsigned i = 0; i < 100000; ++i) {
    Change c = change_for(round, i);
    FileStatus r = c.kind == 'w' ? f.write(c.record)
                   : c.kind == 'r' ? f.replace(c.record)
                                   : f.remove(c.key);
    Report rep{i, {r.code[0], r.code[1]}};
    if (::write(out, &rep, sizeof rep) != sizeof rep) _exit(3);
  }
  _exit(0);
}

int rounds_from_env() {
  const char* v = std::getenv("KEYED_FILE_CRASH_ROUNDS");
  return v ? std::atoi(v) : 30;
}

void kill_rounds(bool batched) {
  TempDir dir;
  PosixFileLayer files;
  State state;
  std::mt19937 rng(12345);
  const int rounds = rounds_from_env();
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(fds[0]);
      run_child(static_cast<unsigned>(round), fds[1], batched);
    }
    ::close(fds[1]);
    // Let it run for a random while, then kill it wherever it is.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::microseconds(500 + rng() % 40000);
    std::vector<Report> reports;
    auto drain = [&](int timeout_ms) {
      pollfd p{fds[0], POLLIN, 0};
      if (::poll(&p, 1, timeout_ms) <= 0) return false;
      Report buf[256];
      ssize_t n = ::read(fds[0], buf, sizeof buf);
      if (n <= 0) return false;
      reports.insert(reports.end(), buf, buf + n / static_cast<ssize_t>(sizeof(Report)));
      return true;
    };
    while (std::chrono::steady_clock::now() < deadline) drain(1);
    ::kill(pid, SIGKILL);
    int wstatus = 0;
    ::waitpid(pid, &wstatus, 0);
    while (drain(0)) {
    }
    ::close(fds[0]);
    ASSERT_TRUE(WIFSIGNALED(wstatus)) << "child ended by itself, status " << wstatus;

    // Replay what was acknowledged; every reported status must be right.
    for (std::size_t i = 0; i < reports.size(); ++i) {
      ASSERT_EQ(reports[i].index, i);
      Change c = change_for(static_cast<unsigned>(round), static_cast<unsigned>(i));
      ASSERT_EQ(std::string(reports[i].status, 2), apply_change(c, state)) << "change " << i;
    }
    // The change in flight, or with batches the whole batch in flight.
    State in_flight = state;
    const auto next = static_cast<unsigned>(reports.size());
    const unsigned in_flight_count = batched ? batch_size(static_cast<unsigned>(round), next) : 1;
    for (unsigned i = next; i < next + in_flight_count; ++i)
      apply_change(change_for(static_cast<unsigned>(round), i), in_flight);
    Contents c = contents_of(files, "K.DAT", 6);
    if (c.status == "91" && state.empty() && round == 0) continue;  // killed while creating
    ASSERT_EQ(c.status, "00");
    if (c.records == values(in_flight)) {
      state = in_flight;
    } else {
      ASSERT_EQ(c.records, values(state)) << reports.size() << " changes acknowledged";
    }
  }
}

TEST(KeyedFileKill, KilledWriterLeavesExactlyTheAcknowledgedChanges) { kill_rounds(false); }

// Killed anywhere in a batch's commit, the file holds the batch whole or not
// at all.
TEST(KeyedFileKill, KilledWriterLeavesEachBatchWholeOrAbsent) { kill_rounds(true); }

}  // namespace
}  // namespace gm::test
