/*
 * Turns memlet values into the keystrokes of whole actions, starts the program on a
 * pseudo-terminal and judges its state from the screen and the exit status. A test opens the main
 * screen first, then sends action keys through pty() and waits for an effect, and finally calls
 * end, whose E is meant for the ACTION field. The last two functions prepare data without the
 * program: a memlet file written directly through the keyed file, and repeatable sample memlets to
 * fill it.
 */
#include "support/proof_program.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <thread>

#include "records/memlet_record.h"

namespace gm::test {

std::string typed(const std::string& name) {
  std::string n = name;
  // Pads a short name with spaces and cuts a longer one to 30 characters.
  n.resize(30, ' ');
  return n;
}

namespace {

std::string padded(std::string_view text, std::size_t width) {
  std::string s(text);
  s.resize(width, ' ');
  return s;
}

// Hour, minute, day field, month, day, year and the description, each field
// typed to its full width.
std::string memlet_fields(const MemletValues& m) {
  std::string keys;
  if (m.time.empty()) {
    keys += "    ";
  } else {
    // The colon at index 2 is left out: "09:30" is typed as "0930".
    keys += m.time.substr(0, 2);
    keys += m.time.substr(3, 2);
  }
  // An empty day becomes four spaces, which overtype whatever the field held before.
  keys += padded(m.day, 4);
  keys += m.date;  // six characters: three parts of two fill themselves
  keys += m.description;
  keys += xterm::f4;
  return keys;
}

}  // namespace

std::string ActionKeys::add(const MemletValues& memlet_values) { return "A" + memlet_fields(memlet_values); }

std::string ActionKeys::change(const MemletValues& memlet_values) {
  return "C" + memlet_values.number + std::string(xterm::enter) + memlet_fields(memlet_values);
}

std::string ActionKeys::delete_memlet(std::string_view number) {
  return "D" + std::string(number) + std::string(xterm::enter) + "Y";
}

std::string ActionKeys::list_one_day(std::string_view mmddyy) {
  return "L" + std::string(mmddyy) + std::string(xterm::enter) + "S";
}

std::string ActionKeys::purge(std::string_view mmddyy) { return "P" + std::string(mmddyy); }

ProofProgram::ProofProgram(const std::string& binary, const std::string& dir, int rows,
                           int columns) {
  PtySession::Options o;
  o.working_dir = dir;
  o.rows = rows;
  o.columns = columns;
  pty_ = std::make_unique<PtySession>(binary, o);
}

std::unique_ptr<ProofProgram> ProofProgram::with_file_size_limit(const std::string& binary,
                                                                 const std::string& dir,
                                                                 std::uint64_t max_file_bytes) {
  // The default constructor is private, so make_unique could not call it.
  std::unique_ptr<ProofProgram> p(new ProofProgram());
  PtySession::Options o;
  o.working_dir = dir;
  // This function runs in the forked child, so the limit, the ignored signal and the environment
  // reach the program but not the test process. Exit code 125 means the limit could not be set,
  // 127 that exec failed.
  p->pty_ = std::make_unique<PtySession>(
      [binary, max_file_bytes]() -> int {
        rlimit limit{max_file_bytes, max_file_bytes};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 125;
        // Ignored, so that a write past the limit fails with EFBIG instead
        // of ending the process; exec keeps it ignored.
        signal(SIGXFSZ, SIG_IGN);
        setenv("TERM", "xterm", 1);
        set_program_clock(default_program_date);
        std::string path = binary;
        char* argv[] = {path.data(), nullptr};
        execv(path.c_str(), argv);
        return 127;
      },
      o);
  return p;
}

bool ProofProgram::main_screen_shown() {
  // The labels alone could be on screen while the cursor is elsewhere, so it must also stand at
  // row 6, column 24.
  ScreenModel& s = pty_->screen();
  // Not row 1: the control record errors are written over it.
  return s.row_text(2).find("<A>DD  <C>HANGE") != std::string::npos &&
         s.row_text(6).find("ACTION:") != std::string::npos && s.cursor_row() == 6 &&
         s.cursor_column() == 24;
}

bool ProofProgram::open_main_screen(std::string_view name_keys, Millis timeout) {
  // Each of the two waits gets the full timeout, so the call can take about twice as long.
  if (!pty_->wait_for_text(21, "REMINDER FILENAME?: ", timeout)) return false;
  pty_->send(name_keys);
  return pty_->wait_until([&] { return main_screen_shown(); }, timeout);
}

bool ProofProgram::wait_briefly(const std::function<bool()>& done,
                                std::chrono::microseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Output is taken in before each test of done, and done is tested before the deadline, so even
    // a zero timeout gets one look at current output.
    pty_->pump(Millis(0));
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
}

bool ProofProgram::end(Millis timeout) {
  pty_->send("E");
  const auto status = pty_->wait_for_exit(timeout);
  // A timeout leaves status empty and death by a signal leaves exited false; both count as
  // failure.
  return status && status->exited && status->code == 0;
}

void write_memlet_file(const std::string& path, const std::vector<MemletValues>& memlets,
                       std::string_view last_number) {
  PosixFileLayer files;
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(path, memlet_key_length).ok()) throw std::runtime_error("open_output " + path);
  // last_number is stored as given, without comparing it with the numbers in memlets.
  if (!f.write(control_record_bytes(last_number)).ok()) throw std::runtime_error("control record");
  for (const auto& m : memlets)
    if (!f.write(memlet_bytes(m)).ok()) throw std::runtime_error("write " + m.number);
  f.close();
}

MemletValues sample_memlet(int number, unsigned seed) {
  // The same number and seed give the same memlet. Every pick advances the generator, so adding or
  // moving one changes the fields drawn after it.
  std::mt19937 rng(seed * 7919u + static_cast<unsigned>(number));
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  static const char* days[] = {"", "", "", "MON^", "FRI3", "SUN1", "WED^"};
  MemletValues m;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%06d", number);
  m.number = buf;
  if (pick(3) != 0) {
    std::snprintf(buf, sizeof buf, "%02d:%02d", pick(24), pick(60));
    m.time = buf;
  }
  m.day = days[pick(7)];
  std::string date;
  std::snprintf(buf, sizeof buf, "%02d", 1 + pick(12));
  date += pick(4) == 0 ? "^^" : buf;
  // Stops at 28, so the day exists in every month.
  std::snprintf(buf, sizeof buf, "%02d", 1 + pick(28));
  date += pick(4) == 0 ? "^^" : buf;
  // Years 86 and 87 fall to a purge up to 01/01/88; 90 and ^^ never do.
  static const char* years[] = {"86", "87", "90", "90", "^^"};
  date += years[pick(5)];
  m.date = date;
  static const char* words[] = {"call", "Ann", "buy", "milk", "dentist", "pay", "rent",
                                "fix", "bike", "send", "card", "to", "Bob", "at", "noon"};
  // Starts with the number, as in "#000012 call Ann". Five words of at most seven letters bring a
  // six-digit number's text to 47 characters at most.
  std::string d = "#" + m.number;
  const int n = 1 + pick(5);
  for (int i = 0; i < n; ++i) d += std::string(" ") + words[pick(15)];
  m.description = d;  // well under one line: no word wrap
  return m;
}

}  // namespace gm::test
