#pragma once
// Small helpers for the entry tests: key scripts written as text and keys,
// and a log of the messages on the message line at each key read.
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "ui/terminal.h"
#include "support/scripted_console.h"

namespace gm::test {

// One piece of a key script: the characters of a text, or one key.
struct Step {
  std::vector<Key> keys;
  Step(const char* text) {  // NOLINT: implicit on purpose, for brief tables
    for (const char* p = text; *p; ++p) keys.push_back(Key::character(static_cast<unsigned char>(*p)));
  }
  Step(Key key) : keys{key} {}  // NOLINT
};

inline std::vector<Key> script(std::initializer_list<Step> steps) {
  std::vector<Key> out;
  for (const Step& s : steps) out.insert(out.end(), s.keys.begin(), s.keys.end());
  return out;
}

inline void queue(ScriptedConsole& console, const std::vector<Key>& keys) {
  for (Key k : keys) console.press(k);
}

// A message as the message line shows it: padded to 52 characters.
inline std::string padded(std::string_view text) {
  std::string out(text);
  out.resize(52, ' ');
  return out;
}

// Records each message standing on the message line (columns 15 to 66 of
// row 24, the whole row in reverse video) when a key is read, other than the
// banner. The help frame's bottom row over it is normal video, not a message.
struct MessageLog {
  std::vector<std::string> messages;

  void attach(ScriptedConsole& console) {
    console.before_read = [this](ScriptedConsole& c) {
      if (!c.screen().all_attr(24, 1, 80, Attribute::reverse)) return;
      const std::string text = c.screen().text(24, 15, 52);
      if (text == banner_text) return;
      messages.push_back(text);
    };
  }
};

// The key that ends the help viewer (any key does at the end of the text).
inline const Key help_key = keys::enter;

inline std::vector<std::string> padded_all(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(padded(t));
  return out;
}

}  // namespace gm::test
