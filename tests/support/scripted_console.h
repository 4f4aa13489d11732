#pragma once
// A console for tests: keys come from a script, output goes to a screen
// model (and a byte log). When the script runs out, read_key reports the
// end of input, as a closed terminal would.
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "support/screen_model.h"

namespace gm::test {

namespace keys {
inline constexpr Key enter = Key::character(13);
inline constexpr Key esc = Key::character(27);
inline constexpr Key tab = Key::character(9);
inline constexpr Key backspace = Key::character(8);
inline constexpr Key f1 = Key::extended(scan::f1);
inline constexpr Key f2 = Key::extended(scan::f2);
inline constexpr Key f3 = Key::extended(scan::f3);
inline constexpr Key f4 = Key::extended(scan::f4);
inline constexpr Key up = Key::extended(scan::up);
inline constexpr Key down = Key::extended(scan::down);
inline constexpr Key left = Key::extended(scan::left);
inline constexpr Key right = Key::extended(scan::right);
inline constexpr Key ins = Key::extended(scan::ins);
inline constexpr Key del = Key::extended(scan::del);
inline constexpr Key home = Key::extended(scan::home);
inline constexpr Key end = Key::extended(scan::end);
}  // namespace keys

class ScriptedConsole : public Console {
 public:
  // Queues each character of text as a key.
  ScriptedConsole& type(std::string_view text);
  ScriptedConsole& press(Key key);
  ScriptedConsole& press(Key key, int times);

  void write(std::string_view bytes) override;
  Key read_key() override;
  void set_raw(bool on) override;

  ScreenModel& screen() { return screen_; }
  const std::string& output() const { return output_; }
  void clear_output() { output_.clear(); }
  std::size_t keys_left() const { return keys_.size(); }
  int key_reads() const { return reads_; }
  bool raw() const { return raw_; }
  int raw_switches() const { return raw_switches_; }
  // Called before each key is handed out (to look at the screen then).
  std::function<void(ScriptedConsole&)> before_read;

 private:
  std::deque<Key> keys_;
  ScreenModel screen_;
  std::string output_;
  int reads_ = 0;
  bool raw_ = false;
  int raw_switches_ = 0;
};

}  // namespace gm::test
