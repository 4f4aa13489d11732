#pragma once
// Drives the real program on a pseudo-terminal for the fault and stress
// tests: start it, get past the name prompt, type whole actions, and watch
// its output for the messages that acknowledge a change.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/pty_session.h"
#include "support/test_run.h"

namespace gm::test {

// Keys as an xterm sends them.
namespace xterm {
inline constexpr std::string_view f1 = "\x1bOP";
inline constexpr std::string_view f3 = "\x1bOR";
inline constexpr std::string_view f4 = "\x1bOS";
inline constexpr std::string_view esc = "\x1b";
inline constexpr std::string_view enter = "\r";
}  // namespace xterm

// A memlet file name as the name prompt's 30-character field holds it.
std::string typed(const std::string& name);

// The keys of whole actions typed at the ACTION field. Every field is typed
// to its full width, so nothing of an earlier memlet shows through, and the
// description ends with F4, which blanks the rest of it.
struct ActionKeys {
  // memlet_values.time "" for none, memlet_values.day "" for none; the number is not typed.
  static std::string add(const MemletValues& memlet_values);
  static std::string change(const MemletValues& memlet_values);
  static std::string delete_memlet(std::string_view number);
  // A screen listing of one day (MMDDYY in 86..98); the report's pauses
  // need further keys.
  static std::string list_one_day(std::string_view mmddyy);
  static std::string purge(std::string_view mmddyy);
};

// The success messages of the three changing actions.
namespace ack {
inline constexpr std::string_view added = "ADDED NEW MEMLET RECORD";
inline constexpr std::string_view changed = "MEMLET RECORD HAS BEEN CHANGED";
inline constexpr std::string_view deleted = "MEMLET RECORD HAS BEEN DELETED";
}  // namespace ack

class ProofProgram {
 public:
  using Millis = PtySession::Millis;

  // Runs binary (the program under test) in dir on a terminal of that size.
  ProofProgram(const std::string& binary, const std::string& dir, int rows = 25, int columns = 80);

  // The same with the size of every file the program writes limited to
  // max_file_bytes, as on a full disk: writes past it fail with EFBIG.
  static std::unique_ptr<ProofProgram> with_file_size_limit(const std::string& binary,
                                                            const std::string& dir,
                                                            std::uint64_t max_file_bytes);

  PtySession& pty() { return *pty_; }
  bool started() const { return pty_->started(); }

  // Waits for the name prompt, types name_keys (e.g. "\r" for the
  // remembered name) and waits for the main screen.
  bool open_main_screen(std::string_view name_keys, Millis timeout);
  // The main screen is shown and waits for an action letter.
  bool main_screen_shown();
  // Like PtySession::wait_until, to the microsecond: kills land inside the
  // few milliseconds that an action takes.
  bool wait_briefly(const std::function<bool()>& done, std::chrono::microseconds timeout);
  // Types E and waits for the program to end; true for exit code 0.
  bool end(Millis timeout);

  // Text in the output since the last mark (raw bytes, code page 437 text
  // comes out as UTF-8, but the messages are ASCII).
  void mark() { mark_ = pty_->output().size(); }
  bool seen_since_mark(std::string_view text) const {
    return pty_->output().find(text, mark_) != std::string::npos;
  }

 private:
  ProofProgram() = default;
  std::unique_ptr<PtySession> pty_;
  std::size_t mark_ = 0;
};

// Writes a memlet file with the control record and the memlets (no syncs).
void write_memlet_file(const std::string& path, const std::vector<MemletValues>& memlets,
                       std::string_view last_number);

// A memlet with a deterministic, varied content for the given number.
MemletValues sample_memlet(int number, unsigned seed);

}  // namespace gm::test
