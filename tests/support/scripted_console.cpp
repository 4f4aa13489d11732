/*
 * Plays queued keys to the code under test and passes each write to both a raw byte log and the
 * screen model, counting reads and raw-mode switches.
 */
#include "support/scripted_console.h"

namespace gm::test {

ScriptedConsole& ScriptedConsole::type(std::string_view text) {
  for (char ch : text) keys_.push_back(Key::character(static_cast<unsigned char>(ch)));
  return *this;
}

ScriptedConsole& ScriptedConsole::press(Key key) {
  keys_.push_back(key);
  return *this;
}

ScriptedConsole& ScriptedConsole::press(Key key, int times) {
  for (int i = 0; i < times; ++i) keys_.push_back(key);
  return *this;
}

void ScriptedConsole::write(std::string_view bytes) {
  output_.append(bytes);
  screen_.feed(bytes);
}

Key ScriptedConsole::read_key() {
  // The hook runs before the queue is checked, so keys it queues can still answer this very read.
  if (before_read) before_read(*this);
  ++reads_;
  if (keys_.empty()) return Key::end();
  Key k = keys_.front();
  keys_.pop_front();
  return k;
}

void ScriptedConsole::set_raw(bool on) {
  raw_ = on;
  ++raw_switches_;
}

}  // namespace gm::test
