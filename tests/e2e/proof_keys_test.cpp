// The real program, holding 1,000 memlets, under a stream of random keys
// and byte sequences: it never crashes or hangs, always ends with exit code
// 0 when a key ends it, answers a known key sequence afterwards, and leaves
// a memlet file whose every record is well-formed.
// GOMEMLET_PROOF_KEY_BYTES sets the number of bytes (default 100000),
// GOMEMLET_PROOF_SEED the seed.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "support/fakes.h"
#include "support/proof_keys.h"
#include "support/proof_memlet_file.h"
#include "support/proof_program.h"

namespace gm::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 20000ms;
constexpr const char* kName = "NOISE.DAT";

long env_number(const char* name, long fallback) {
  const char* v = std::getenv(name);
  return v != nullptr && *v != '\0' ? std::strtol(v, nullptr, 10) : fallback;
}

std::string shipped_help() {
  std::ifstream in(std::string(GOMEMLET_SOURCE_DIR) + "/GOMEMLET.HLP", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string typed_name() {
  std::string n = kName;
  n.resize(30, ' ');  // fills the field: the entry ends by itself
  return n;
}

// Keys that lead back to the ACTION field from wherever the noise left the
// program: Esc leaves entries and requests (twice, in case the first one
// only ends a pause), Enter ends pauses and pages the report, and a digit
// gets a number entry off 000000. A key goes in only once the program waits
// for one (it sleeps reading its terminal, with nothing unread and nothing
// more to show), so the screen shows the state the key lands in: an Esc is
// never sent while a slow step (a purge, a listing) is still on its way
// back to the main screen, where it would end the run.
bool back_to_main_screen(ProofProgram& p) {
  static const char* const steps[] = {"\x1b", "\x1b", "\r", "1", "\r", "\x1b", "\x1b", "\r"};
  std::size_t step = 0;
  for (int i = 0; i < 400; ++i) {
    if (!p.pty().wait_for_key_wait(kWait)) return false;
    if (p.main_screen_shown()) return true;
    if (p.pty().screen().row_text(25).find("Press any key") != std::string::npos) {
      // A long report: Enter never ends a run, so a few go in at once.
      p.pty().send_within(std::string(20, '\r'), 2000ms);
      continue;
    }
    p.pty().send_within(steps[step++ % std::size(steps)], 2000ms);
  }
  return false;
}

TEST(RandomKeys, NoCrashNoHangAndTheFileStaysWellFormed) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.HLP", shipped_help());
  std::vector<MemletValues> memlets;
  for (int n = 1; n <= 1000; ++n) memlets.push_back(sample_memlet(n, 7));
  write_memlet_file(kName, memlets, "001000");

  const long total = env_number("GOMEMLET_PROOF_KEY_BYTES", 100000);
  const unsigned seed = static_cast<unsigned>(env_number("GOMEMLET_PROOF_SEED", 4242));
  KeyNoise noise(seed);
  auto p = std::make_unique<ProofProgram>(GOMEMLET_BINARY, dir.path());
  ASSERT_TRUE(p->open_main_screen(typed_name(), kWait)) << p->pty().screen().dump();

  const auto t0 = std::chrono::steady_clock::now();
  long sent = 0;
  int runs = 1;
  int signal_keys = 0;
  // Which screens and outcomes the noise reached, over all runs.
  static const char* const kLandmarks[] = {
      "ENTER=MORE HELP", "PRODUCE LISTING", "PURGE MEMLET FILE", "Press any key", "ADDED NEW",
      "HAS BEEN CHANGED", "HAS BEEN DELETED", "CONFIRM DELETE", "BEG YOUR PARDON", "INVALID"};
  std::map<std::string, std::size_t> reached;
  const auto tally = [&] {
    const std::string& o = p->pty().output();
    for (const char* t : kLandmarks) {
      for (auto at = o.find(t); at != std::string::npos; at = o.find(t, at + 1)) ++reached[t];
    }
  };
  // E or Esc on the main screen ends a run: it must end well. Then the
  // noise goes on in a new run.
  const auto restart = [&](const std::string& chunk) {
    const auto status = p->pty().wait_for_exit(kWait);
    ASSERT_TRUE(status);
    // Once the program has given the terminal back at its end, Ctrl-C or
    // Ctrl-\ among the noise is the terminal's own signal key again.
    const bool signal_key_after_the_end =
        status->signaled && (status->signal == SIGINT || status->signal == SIGQUIT) &&
        !p->pty().raw_mode();
    signal_keys += signal_key_after_the_end ? 1 : 0;
    ASSERT_TRUE((status->exited && status->code == 0) || signal_key_after_the_end)
        << "run " << runs << " ended by signal " << status->signal << " or code " << status->code
        << " after " << sent << " bytes (seed " << seed << "), last input "
        << ::testing::PrintToString(chunk) << "\n" << p->pty().screen().dump();
    const MemletFileCheck c = check_memlet_file(kName);
    ASSERT_EQ(c.problems(), "") << "after run " << runs;
    tally();
    p = std::make_unique<ProofProgram>(GOMEMLET_BINARY, dir.path());
    ASSERT_TRUE(p->open_main_screen(typed_name(), kWait)) << p->pty().screen().dump();
    ++runs;
  };
  while (sent < total) {
    std::string chunk = noise.chunk();
    const std::size_t in = p->pty().send_within(chunk, 10000ms);
    p->pty().pump(0ms);
    if (in < chunk.size() && p->pty().running()) {
      FAIL() << "the program stopped reading its keys after " << sent << " bytes (seed " << seed
             << ")\n" << p->pty().screen().dump();
    }
    sent += static_cast<long>(chunk.size());
    if (!p->pty().running()) {
      restart(chunk);
      if (HasFatalFailure()) return;
    }
  }
  // The last keys may still end the run: wait until the program has taken
  // them all and waits for more, or has ended.
  if (!p->pty().wait_for_key_wait(kWait) && !p->pty().running()) restart("");
  if (HasFatalFailure()) return;
  const auto noise_done = std::chrono::steady_clock::now();
  // Still alive and answering: back to the main screen, an inquiry from
  // number 1 shows the lowest memlet (unless the noise deleted them all),
  // and E ends the run. On a slow build the last keys can still end the
  // run (an Esc that reaches the main screen) while the way back is under
  // way: that end is checked like any other, and the way back tried again.
  bool back = back_to_main_screen(*p);
  for (int again = 0; again < 3 && !back && !p->pty().running(); ++again) {
    restart("");
    if (HasFatalFailure()) return;
    back = back_to_main_screen(*p);
  }
  ASSERT_TRUE(back)
      << "no way back to the main screen (seed " << seed << "), running " << p->pty().running()
      << ", cursor " << p->pty().screen().cursor_row() << "," << p->pty().screen().cursor_column()
      << "\n" << p->pty().screen().dump() << "last output "
      << ::testing::PrintToString(p->pty().output().substr(
             p->pty().output().size() - std::min<std::size_t>(p->pty().output().size(), 400)));
  p->mark();
  p->pty().send("I000001\r");
  ASSERT_TRUE(p->pty().wait_until(
      [&] {
        return (p->seen_since_mark("\x1b[6;48H") || p->seen_since_mark("NO RECORD FOUND")) &&
               p->main_screen_shown();
      },
      kWait))
      << p->pty().screen().dump();
  const std::string shown_number = p->pty().screen().text(6, 48, 6);
  tally();
  const bool none_found = p->seen_since_mark("NO RECORD FOUND");
  ASSERT_TRUE(p->end(kWait));

  const MemletFileCheck c = check_memlet_file(kName);
  ASSERT_EQ(c.problems(), "");
  EXPECT_GE(c.last_number(), 1000);
  EXPECT_GE(c.last_number(), c.highest_memlet());
  if (c.memlets.empty()) {
    EXPECT_TRUE(none_found);
  } else {
    std::string lowest = c.memlets.begin()->first;
    for (std::size_t i = 0; i + 1 < lowest.size() && lowest[i] == '0'; ++i) lowest[i] = ' ';
    EXPECT_EQ(shown_number, lowest) << p->pty().screen().dump();
  }
  std::printf("%d ended by a signal key after their end; noise %lld ms\n", signal_keys,
              static_cast<long long>(
                  std::chrono::duration_cast<std::chrono::milliseconds>(noise_done - t0).count()));
  std::printf("%ld bytes in %d runs, %lld ms; %zu memlets left, counter %ld\n", sent, runs,
              static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - t0)
                                         .count()),
              c.memlets.size(), c.last_number());
  for (const auto& [what, times] : reached) std::printf("  %-18s %zu\n", what.c_str(), times);
}

}  // namespace
}  // namespace gm::test
