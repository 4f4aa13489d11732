#pragma once
// Runs a program inside a private tmux server on an 80 x 25 pane, so a test
// can type real key sequences at it and read the screen back as a terminal
// of a given TERM shows it.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gm::test {

// Path of the tmux program, or nullopt when it is not installed.
std::optional<std::string> find_tmux();

class TmuxSession {
 public:
  // Starts `program` in `workdir` on a fresh server whose panes get TERM =
  // `term`. The program runs under a small shell that records the terminal
  // settings before and after it and its exit status, in `workdir`.
  TmuxSession(std::string tmux, std::string term, std::string workdir, std::string program);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Keys by tmux's own names (F1, Up, BSpace, Escape, IC, DC, Home, End...).
  void keys(const std::vector<std::string>& names);
  // Text typed literally.
  void type(std::string_view text);
  // Raw bytes, as a terminal would send them for one key.
  void bytes(std::string_view raw);

  // The 25 rows, each exactly 80 characters (trailing blanks restored).
  std::vector<std::u32string> screen();
  // 1-based cursor row and column.
  std::pair<int, int> cursor();
  // Whether the program has ended (its exit status is recorded).
  bool ended();

  // Polls the screen until `ok` holds or `timeout` passes.
  bool wait_until(const std::function<bool(TmuxSession&)>& ok,
                  std::chrono::milliseconds timeout = std::chrono::seconds(8));
  // `utf8` stands at (row, col) (1-based).
  bool shows(int row, int col, std::string_view utf8);
  bool wait_for_text(int row, int col, std::string_view utf8);
  bool wait_for_cursor(int row, int col);
  // The screen as text, for failure messages.
  std::string dump();

  // What the wrapper shell recorded, "" until the program has ended.
  std::string exit_status();
  std::string stty_before();
  std::string stty_after();

 private:
  std::string run(const std::vector<std::string>& args);
  std::string tmux_;
  std::string socket_dir_;
  std::string socket_;
  std::string workdir_;
};

std::u32string decode_utf8(std::string_view s);
std::string encode_utf8(std::u32string_view s);

}  // namespace gm::test
