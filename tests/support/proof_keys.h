#pragma once
// Random keyboard input of every kind a terminal can deliver, and worse:
// printable characters, control codes, whole and broken escape sequences,
// UTF-8 and broken UTF-8, function and cursor keys of several terminals,
// and long pastes.
#include <random>
#include <string>

namespace gm::test {

class KeyNoise {
 public:
  explicit KeyNoise(unsigned seed) : rng_(seed) {}
  // One piece of input: a few keys, a sequence or a fragment, or a paste.
  std::string chunk();

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  std::string printable(int n);
  std::string control();
  std::string known_key();
  std::string sequence_fragment();
  std::string utf8();

  std::mt19937 rng_;
};

}  // namespace gm::test
