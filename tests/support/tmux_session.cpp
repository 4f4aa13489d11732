/*
 * Runs the program in a tmux server of its own and lets a test type into it and look at its
 * screen. Each request starts a tmux client through run(), which returns what the client printed.
 * The end of the program shows in files that the shell wrapper leaves in the working directory,
 * not through tmux. Since the program runs on its own time, tests poll with the wait functions
 * before they judge the screen.
 */
#include "support/tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/program_clock.h"

#include "platform/cp437.h"

extern char** environ;

namespace gm::test {
namespace {

constexpr int kRows = 25;
constexpr int kCols = 80;

// A file that doesn't exist reads as an empty string, so exit_status() is empty until the program
// has ended.
std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string chomp(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Single-quoted for sh; the paths we quote never hold a quote themselves.
std::string sh_quote(const std::string& s) {
  if (s.find('\'') != std::string::npos) throw std::invalid_argument("quote in path: " + s);
  return "'" + s + "'";
}

}  // namespace

std::optional<std::string> find_tmux() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  std::stringstream ss(dirs);
  std::string dir;
  while (std::getline(ss, dir, ':')) {
    if (dir.empty()) continue;
    std::string candidate = dir + "/tmux";
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

// The working directory must hold no .rc from an earlier run, or ended() is true from the start.
TmuxSession::TmuxSession(std::string tmux, std::string term, std::string workdir,
                         std::string program)
    : tmux_(std::move(tmux)), workdir_(std::move(workdir)) {
  // Sockets live in a short path of their own: the workdir may be too long
  // for a socket name, and the server must never be one the user runs.
  char tmpl[] = "/tmp/gm-tmux-XXXXXX";
  // mkdtemp writes the final name over the X's, so the template has to be a writable array.
  if (::mkdtemp(tmpl) == nullptr) throw std::runtime_error("mkdtemp");
  socket_dir_ = tmpl;
  socket_ = socket_dir_ + "/s";
  const std::string conf = socket_dir_ + "/tmux.conf";
  {
    // The inner block closes the file, so its contents are on disk before tmux reads them.
    std::ofstream out(conf);
    // The terminal name becomes TERM in the pane. With escape-time 0 a lone Esc reaches the
    // program at once instead of being held back as the possible start of a key sequence.
    out << "set -g default-terminal \"" << term << "\"\n"
        << "set -g status off\n"          // the pane gets all 25 rows
        << "set -g escape-time 0\n"
        << "set -g history-limit 0\n";
  }
  // The wrapper records the terminal settings around the run and the exit
  // status; .rc is written last, so once it exists the rest is there too.
  // It then stays, silent, so the pane keeps what the program left on it.
  // The program alone runs with the clock the tests mean.
  const std::string script = "stty -g > .stty-before 2>/dev/null; " +
                             program_clock_assignments(default_program_date) + sh_quote(program) +
                             "; echo $? > .rc.tmp; stty -g > .stty-after 2>/dev/null;"
                             " mv .rc.tmp .rc; exec sleep 3600";
  // Detached, so the test needs no terminal. The -c directory is where the wrapper's relative file
  // names end up.
  run({"-f", conf, "new-session", "-d", "-s", "gm", "-x", std::to_string(kCols), "-y",
       std::to_string(kRows), "-c", workdir_, script});
}

TmuxSession::~TmuxSession() {
  // Before the directory goes, since the client finds the server through the socket in it.
  run({"kill-server"});
  std::error_code ec;
  std::filesystem::remove_all(socket_dir_, ec);
}

std::string TmuxSession::run(const std::vector<std::string>& args) {
  std::vector<std::string> all = {tmux_, "-u", "-S", socket_};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of all, which must not change or go away before the spawn.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // Standard output is put on the pipe before the pipe's own descriptors are closed. The parent
  // closes its write end too: a write end left open would keep the read loop from seeing the end
  // of the output.
  posix_spawn_file_actions_adddup2(&fa, out[1], 1);
  posix_spawn_file_actions_addclose(&fa, out[0]);
  posix_spawn_file_actions_addclose(&fa, out[1]);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, tmux_.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    // Reads to the end before waiting for the client, which could otherwise block on a full pipe
    // and never exit.
    while ((n = ::read(out[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR)) {
      if (n > 0) text.append(buf, static_cast<size_t>(n));
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::close(out[0]);
  return text;
}

void TmuxSession::keys(const std::vector<std::string>& names) {
  std::vector<std::string> args = {"send-keys", "-t", "gm"};
  args.insert(args.end(), names.begin(), names.end());
  run(args);
}

void TmuxSession::type(std::string_view text) {
  // With -l the text goes in literally; without it, the word Enter would press that key.
  run({"send-keys", "-t", "gm", "-l", std::string(text)});
}

void TmuxSession::bytes(std::string_view raw) {
  std::vector<std::string> args = {"send-keys", "-t", "gm", "-H"};
  // Unsigned, so that a byte such as 0xE9 prints as e9 and not as a sign-extended number that
  // overruns the two digits.
  for (unsigned char c : raw) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", c);
    args.emplace_back(hex);
  }
  run(args);
}

std::vector<std::u32string> TmuxSession::screen() {
  std::vector<std::u32string> rows;
  std::stringstream ss(run({"capture-pane", "-p", "-t", "gm"}));
  std::string line;
  while (std::getline(ss, line) && static_cast<int>(rows.size()) < kRows) {
    std::u32string row = decode_utf8(line);
    // capture-pane drops trailing blanks, so rows are padded to full width; shows() relies on
    // every row having 80 cells.
    row.resize(kCols, U' ');
    rows.push_back(row);
  }
  while (static_cast<int>(rows.size()) < kRows) rows.emplace_back(kCols, U' ');
  return rows;
}

std::pair<int, int> TmuxSession::cursor() {
  std::stringstream ss(run({"display-message", "-p", "-t", "gm", "#{cursor_y} #{cursor_x}"}));
  int y = -1, x = -1;
  ss >> y >> x;
  // tmux counts from 0 and the tests from 1: "24 79" becomes row 25, column 80. Without an answer
  // the result is 0, 0, which is no valid position.
  return {y + 1, x + 1};
}

// The wrapper renames .rc into place as its last step, so the exit status and the settings after
// the run can be read once this is true.
bool TmuxSession::ended() { return std::filesystem::exists(workdir_ + "/.rc"); }

bool TmuxSession::wait_until(const std::function<bool(TmuxSession&)>& ok,
                             std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the deadline, so the condition gets at least one try even with a timeout of
    // zero.
    if (ok(*this)) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
  }
}

bool TmuxSession::shows(int row, int col, std::string_view utf8) {
  const std::u32string want = decode_utf8(utf8);
  const auto rows = screen();
  // The text must fit on the row: two characters at column 79 end at 80 and pass, at column 80
  // they would end at 81 and fail.
  if (row < 1 || row > kRows || col < 1 || col - 1 + want.size() > static_cast<size_t>(kCols))
    return false;
  return rows[row - 1].compare(col - 1, want.size(), want) == 0;
}

bool TmuxSession::wait_for_text(int row, int col, std::string_view utf8) {
  return wait_until([&](TmuxSession& s) { return s.shows(row, col, utf8); });
}

bool TmuxSession::wait_for_cursor(int row, int col) {
  return wait_until([&](TmuxSession& s) { return s.cursor() == std::make_pair(row, col); });
}

std::string TmuxSession::dump() {
  // The cursor and the screen come from separate tmux calls, so they may differ in time while the
  // program still draws.
  std::string out = "screen (cursor at row " + std::to_string(cursor().first) + ", col " +
                    std::to_string(cursor().second) + "):\n";
  int n = 1;
  for (const auto& row : screen()) {
    char label[16];
    std::snprintf(label, sizeof label, "%2d|", n++);
    out += label + encode_utf8(row) + "|\n";
  }
  return out;
}

std::string TmuxSession::exit_status() { return chomp(slurp(workdir_ + "/.rc")); }
std::string TmuxSession::stty_before() { return chomp(slurp(workdir_ + "/.stty-before")); }
std::string TmuxSession::stty_after() { return chomp(slurp(workdir_ + "/.stty-after")); }

std::u32string decode_utf8(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte tells how many bytes follow; -1 marks a byte that can't start a character.
    int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // A bad lead byte or a character cut off at the end becomes U+FFFD, and decoding resumes at
    // the next byte.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    // The mask keeps the lead byte's payload and each further byte adds six bits: E2 94 80 gives
    // 2, then 0x94, then U+2500.
    char32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return out;
}

std::string encode_utf8(std::u32string_view s) {
  std::string out;
  for (char32_t cp : s) append_utf8(out, cp);
  return out;
}

}  // namespace gm::test
