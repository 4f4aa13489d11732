/*
 * Feeds terminal bytes to KeyDecoder and compares the keys that come out with the expected ones.
 * Table cases go through decode, which passes each Step on as one read or as the escape time
 * running out and collects the ready keys after it. What matters between steps is the state the
 * decoder holds: an Esc or an unfinished sequence waits there for more bytes or for the timeout.
 * Later tests run one table of extended keys alone, glued and split, then random bytes and plain
 * text, checking the limits on held bytes and on the number of keys.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace gm {
namespace {

// One step of input: the bytes of one read, or the escape time running out.
struct Step {
  // Takes the text up to its first zero byte, so a case that contains one, such as NulIsDropped,
  // must pass a std::string with its length.
  Step(const char* b) : bytes(b) {}  // NOLINT: cases read as plain strings
  Step(std::string b) : bytes(std::move(b)) {}  // NOLINT
  static Step timeout() {
    Step s("");
    s.is_timeout = true;
    return s;
  }
  std::string bytes;
  // When set, decode ignores the bytes and calls timeout instead. An empty read is therefore a
  // different step from a timeout.
  bool is_timeout = false;
};
const Step T = Step::timeout();

Key C(int c) { return Key::character(c); }
Key X(int scan) { return Key::extended(scan); }
// Expected wherever a complete or broken-off sequence is recognised as such but stands for no
// known key.
const Key U = Key::extended(scan::unknown);
const Key kEsc = Key::character(27);
const Key kEnter = Key::character(13);
// Expected for a well-formed character that code page 437 lacks. Malformed bytes give no key at
// all.
const Key kRefused = Key::outside_cp437();

// Keys are taken out after every step, as they become ready. The decoder belongs to the caller,
// who can still ask it afterwards whether anything is pending.
std::vector<Key> decode(KeyDecoder& d, const std::vector<Step>& steps) {
  std::vector<Key> keys;
  for (const Step& s : steps) {
    if (s.is_timeout) {
      d.timeout();
    } else {
      d.add(s.bytes);
    }
    while (d.has_key()) keys.push_back(d.next_key());
  }
  return keys;
}

// Comparing text makes a failure readable: the letter a becomes "c97 ". The kind is part of it, so
// a character and an extended key with the same number stay different.
std::string show(const std::vector<Key>& keys) {
  std::string out;
  for (const Key& k : keys) {
    out += k.kind == Key::Kind::character       ? "c"
           : k.kind == Key::Kind::extended      ? "x"
           : k.kind == Key::Kind::outside_cp437 ? "refused"
                                                : "end";
    out += std::to_string(k.code) + " ";
  }
  return out;
}

struct DecodeCase {
  const char* name;
  std::vector<Step> steps;
  std::vector<Key> keys;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class DecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeTest, GivesTheKeys) {
  const DecodeCase& c = GetParam();
  KeyDecoder d;
  const std::vector<Key> keys = decode(d, c.steps);
  EXPECT_EQ(show(keys), show(c.keys));
  // Every case must end with nothing held, which is why those that end in an unfinished Esc
  // sequence or character have T as a later step.
  EXPECT_FALSE(d.pending());
}

// One parameter of 1000 digits, used by FloodOfParameters to go far beyond any real sequence.
const std::string kLong(1000, '1');

// CR and LF make one Enter only when they arrive in the same read; split over two reads they are
// two. A character cut short by another byte or by the timeout is dropped without a key, and the
// byte that cut it is still read: C3 followed by A gives just A.
INSTANTIATE_TEST_SUITE_P(
    Characters, DecodeTest,
    ::testing::Values(
        DecodeCase{"Ascii", {"aZ9 ~"}, {C('a'), C('Z'), C('9'), C(' '), C('~')}},
        DecodeCase{"DeleteIsBackspace", {"\x7f"}, {C(8)}},
        DecodeCase{"CtrlHIsBackspace", {"\b"}, {C(8)}},
        DecodeCase{"Tab", {"\t"}, {C(9)}},
        DecodeCase{"CtrlCAndCtrlZAreCodes", {"\x03\x1a"}, {C(3), C(26)}},
        DecodeCase{"NulIsDropped", {std::string("a\0b", 3)}, {C('a'), C('b')}},
        DecodeCase{"CrIsEnter", {"\r"}, {kEnter}},
        DecodeCase{"LfIsEnter", {"\n"}, {kEnter}},
        DecodeCase{"CrLfIsOneEnter", {"\r\n"}, {kEnter}},
        DecodeCase{"CrThenLfInAnotherReadAreTwo", {"\r", "\n"}, {kEnter, kEnter}},
        DecodeCase{"LfCrAreTwo", {"\n\r"}, {kEnter, kEnter}},
        DecodeCase{"CrCrAreTwo", {"\r\r"}, {kEnter, kEnter}},
        DecodeCase{"CrLfLfAreTwo", {"\r\n\n"}, {kEnter, kEnter}},
        DecodeCase{"LatinLetters", {"\xC3\xA9\xC3\xB1\xC3\x84"}, {C(0x82), C(0xA4), C(0x8E)}},
        DecodeCase{"BoxAndShade", {"\xE2\x95\x90\xE2\x96\x91"}, {C(0xCD), C(0xB0)}},
        DecodeCase{"GreekAlpha", {"\xCE\xB1"}, {C(0xE0)}},
        DecodeCase{"NoBreakSpaceIs255", {"\xC2\xA0"}, {C(255)}},
        DecodeCase{"EuroHasNoPcFormAndIsRefused", {"a\xE2\x82\xAC" "b"}, {C('a'), kRefused, C('b')}},
        DecodeCase{"CjkIsRefused", {"\xE6\x97\xA5"}, {kRefused}},
        DecodeCase{"EmojiIsRefused", {"\xF0\x9F\x98\x80z"}, {kRefused, C('z')}},
        DecodeCase{"RefusedCharacterSplitAcrossReads", {"\xE2\x82", "\xAC"}, {kRefused}},
        DecodeCase{"CharacterSplitAcrossReads", {"\xC3", "\xA9"}, {C(0x82)}},
        DecodeCase{"TruncatedCharacterThenLetter", {"\xC3" "A"}, {C('A')}},
        DecodeCase{"TruncatedCharacterThenEsc", {"\xE2\x96\x1b", T}, {kEsc}},
        DecodeCase{"TruncatedCharacterAtTimeout", {"\xE2\x96", T, "k"}, {C('k')}},
        DecodeCase{"StrayContinuationBytes", {"\x80\xBFq"}, {C('q')}},
        DecodeCase{"BytesUtf8NeverUses", {"\xFF\xFE\xC0\xC1\xF5q"}, {C('q')}},
        DecodeCase{"OverlongForms", {"\xC0\xAF\xE0\x80\xAF\xF0\x80\x80\xAFq"}, {C('q')}},
        DecodeCase{"Surrogate", {"\xED\xA0\x80q"}, {C('q')}},
        DecodeCase{"BeyondUnicode", {"\xF4\x90\x80\x80q"}, {C('q')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc, alone or followed by only [ or O, is held because more may follow; the timeout then
// releases it as ordinary keys. Once Esc has been given out, a later [A is two plain characters.
// Before the timeout, pieces from several reads are joined: Esc, [, 1, 5, ;5 and ~ together make
// F5.
INSTANTIATE_TEST_SUITE_P(
    Escape, DecodeTest,
    ::testing::Values(
        DecodeCase{"LoneEscAfterTimeout", {"\x1b", T}, {kEsc}},
        DecodeCase{"EscThenLetterIsTwoKeys", {"\x1b" "a"}, {kEsc, C('a')}},
        DecodeCase{"EscThenEnter", {"\x1b\r"}, {kEsc, kEnter}},
        DecodeCase{"EscEsc", {"\x1b\x1b", T}, {kEsc, kEsc}},
        DecodeCase{"EscThenDownTypedAhead", {"\x1b\x1b[B"}, {kEsc, X(scan::down)}},
        DecodeCase{"EscThenUtf8", {"\x1b\xC3\xA9"}, {kEsc, C(0x82)}},
        DecodeCase{"EscBracketAtTimeout", {"\x1b[", T}, {kEsc, C('[')}},
        DecodeCase{"EscOAtTimeout", {"\x1bO", T}, {kEsc, C('O')}},
        DecodeCase{"EscCloseBracketAtTimeout", {"\x1b]", T}, {kEsc, C(']')}},
        DecodeCase{"EscPAtTimeout", {"\x1bP", T}, {kEsc, C('P')}},
        DecodeCase{"EscTimedOutBeforeBracket", {"\x1b", T, "[A"}, {kEsc, C('['), C('A')}},
        DecodeCase{"KeypadEnter", {"\x1bOM"}, {kEnter}},
        DecodeCase{"KeypadDigitsAndSigns", {"\x1bOp\x1bOy\x1bOk\x1bOm\x1bOn"},
                   {C('0'), C('9'), C('+'), C('-'), C('.')}},
        DecodeCase{"GluedKeys", {"a\x1b[Cb\x1b[A\x1bOP\x1b[3~"},
                   {C('a'), X(scan::right), C('b'), X(scan::up), X(scan::f1), X(scan::del)}},
        DecodeCase{"SequenceSplitAcrossReads", {"\x1b", "[", "1", "5", ";5", "~"}, {X(scan::f5)}},
        // Only ESC [ and ESC O begin a key: Esc typed ahead of P or ] is Esc
        // and that key, and nothing after them is swallowed.
        DecodeCase{"EscThenPurgeTypedAhead", {"\x1bP\r"}, {kEsc, C('P'), kEnter}},
        DecodeCase{"EscThenCloseBracketTypedAhead", {"\x1b]x\r"}, {kEsc, C(']'), C('x'), kEnter}},
        DecodeCase{"EscPLooksLikeAReportButIsKeys", {"\x1bP1$r0m\x1b\\x"},
                   {kEsc, C('P'), C('1'), C('$'), C('r'), C('0'), C('m'), kEsc, C('\\'), C('x')}},
        DecodeCase{"EscCloseBracketThenBel", {"\x1b]0;t\x07x"},
                   {kEsc, C(']'), C('0'), C(';'), C('t'), C(7), C('x')}},
        DecodeCase{"EscCloseBracketThenDown", {"\x1b]a\x1b[B"}, {kEsc, C(']'), C('a'), X(scan::down)}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each unknown sequence gives exactly one unknown key, and none of its bytes come through as typed
// characters. An X10 mouse report takes three more bytes after the M, so only the k is left. If
// Esc, Enter or the timeout breaks a sequence off after its parameters have begun, the unknown key
// comes first and the breaking key is then read normally.
INSTANTIATE_TEST_SUITE_P(
    Unknown, DecodeTest,
    ::testing::Values(
        DecodeCase{"PasteMarkersAroundText", {"\x1b[200~hi\x1b[201~"}, {U, C('h'), C('i'), U}},
        DecodeCase{"UnusedTildeNumber", {"\x1b[99~x"}, {U, C('x')}},
        DecodeCase{"ShiftedFunctionKeyOfVt220", {"\x1b[25~"}, {U}},
        DecodeCase{"KeypadBegin", {"\x1b[E"}, {U}},
        DecodeCase{"LetterWithAParameterOtherThanOne", {"\x1b[2A"}, {U}},
        DecodeCase{"CursorPositionReport", {"\x1b[12;40R"}, {U}},
        DecodeCase{"PrivateReply", {"\x1b[?1;2c"}, {U}},
        DecodeCase{"SubParameters", {"\x1b[1:2A"}, {U}},
        DecodeCase{"Intermediate", {"\x1b[1 q"}, {U}},
        DecodeCase{"UnknownLinuxConsoleKey", {"\x1b[[Z"}, {U}},
        DecodeCase{"UnknownSs3", {"\x1bOZ"}, {U}},
        DecodeCase{"SgrMouse", {"\x1b[<0;10;5M\x1b[<0;10;5m"}, {U, U}},
        DecodeCase{"X10MouseWithItsRawBytes", {"\x1b[M !!k"}, {U, C('k')}},
        DecodeCase{"X10MouseSplit", {"\x1b[M", " !", "!k"}, {U, C('k')}},
        DecodeCase{"SplitUnknownSequence", {"\x1b[20", "0", "~a"}, {U, C('a')}},
        DecodeCase{"BrokenOffByEsc", {"\x1b[1;\x1b[A"}, {U, X(scan::up)}},
        DecodeCase{"BrokenOffByCr", {"\x1b[1\r"}, {U, kEnter}},
        DecodeCase{"CutOffByTimeout", {"\x1b[1;5", T, "A"}, {U, C('A')}},
        DecodeCase{"FloodOfParameters", {"\x1b[" + kLong + "~z"}, {U, C('z')}}),
    [](const auto& info) { return std::string(info.param.name); });

// Esc typed ahead of any printable key but [ and O, with more keys behind it
// in the same read: every key comes through, in order, with no wait.
TEST(KeyDecoderTest, EscThenAnyPrintableKeyButBracketOrOIsEscAndThatKey) {
  for (int b = 32; b <= 126; ++b) {
    // These two start a sequence, so the x behind them would be read as part of it.
    if (b == '[' || b == 'O') continue;
    // With P as the key this is Esc, P, x, Up and Enter: five keys from seven bytes, in one read.
    const std::string bytes = std::string("\x1b") + static_cast<char>(b) + "x\x1b[A\r";
    KeyDecoder d;
    d.add(bytes);
    std::vector<Key> keys;
    while (d.has_key()) keys.push_back(d.next_key());
    EXPECT_EQ(show(keys), show({kEsc, C(b), C('x'), X(scan::up), kEnter}))
        << "ESC " << static_cast<char>(b) << " (" << b << ")";
    // No timeout is given here, so this also shows that the Esc was not waiting for one.
    EXPECT_FALSE(d.pending()) << "ESC " << static_cast<char>(b);
  }
}

TEST(KeyDecoderTest, LongTextAfterEscCloseBracketComesThroughWhole) {
  const std::string text(5000, 'x');
  KeyDecoder d;
  // Looks like a terminal report that ends with the BEL, but all of it must arrive as keys.
  d.add("\x1b]" + text + "\x07z");
  std::vector<Key> keys;
  while (d.has_key()) keys.push_back(d.next_key());
  // The four extra keys are Esc and ] in front and BEL and z behind. The x keys therefore take
  // places 2 to 5001, and the last two places are 5002 and 5003.
  ASSERT_EQ(keys.size(), text.size() + 4);
  EXPECT_EQ(keys[0], kEsc);
  EXPECT_EQ(keys[1], C(']'));
  EXPECT_EQ(keys[2], C('x'));
  EXPECT_EQ(keys[text.size() + 1], C('x'));
  EXPECT_EQ(keys[text.size() + 2], C(7));
  EXPECT_EQ(keys[text.size() + 3], C('z'));
}

TEST(KeyDecoderTest, EscIsHeldUntilTheTimeout) {
  KeyDecoder d;
  d.add("\x1b");
  // Pending without a key tells the caller that only more input or the timeout can settle what the
  // Esc means.
  EXPECT_TRUE(d.pending());
  EXPECT_FALSE(d.has_key());
  d.timeout();
  ASSERT_TRUE(d.has_key());
  EXPECT_EQ(d.next_key(), kEsc);
  EXPECT_FALSE(d.pending());
}

TEST(KeyDecoderTest, ParameterFloodKeepsFewBytes) {
  KeyDecoder d;
  d.add("\x1b[");
  // Adds 20000 parameter bytes in all. The limit is checked after each read, so the decoder has to
  // drop bytes while it still remembers that it is inside a sequence.
  for (int i = 0; i < 10000; ++i) {
    d.add("1;");
    ASSERT_LE(d.held_bytes(), KeyDecoder::max_held_bytes);
  }
  // The sequence is still open, as no final byte has come. The A then ends it, and the whole flood
  // counts as one unknown key.
  EXPECT_FALSE(d.has_key());
  d.add("A");
  ASSERT_TRUE(d.has_key());
  EXPECT_EQ(d.next_key(), U);
  EXPECT_FALSE(d.has_key());
}

// Every form of an extended key, each alone, all glued into one read, and
// fed one byte per read.
struct ExtendedCase {
  const char* bytes;
  int scan;
};

// The scan codes that is_valid accepts come from this table too, so a new key must be added here
// before the random test can accept it.
const std::vector<ExtendedCase> kExtended = {
    // Cursor keys: normal and application forms, rxvt's shifted and
    // control forms, xterm's modifiers.
    {"\x1b[A", scan::up}, {"\x1b[B", scan::down}, {"\x1b[C", scan::right}, {"\x1b[D", scan::left},
    {"\x1bOA", scan::up}, {"\x1bOB", scan::down}, {"\x1bOC", scan::right}, {"\x1bOD", scan::left},
    {"\x1b[a", scan::up}, {"\x1b[b", scan::down}, {"\x1b[c", scan::right}, {"\x1b[d", scan::left},
    {"\x1bOa", scan::up}, {"\x1bOd", scan::left},
    {"\x1b[1;2A", scan::up}, {"\x1b[1;5B", scan::down}, {"\x1b[1;3D", scan::left},
    {"\x1b[1;8C", scan::right}, {"\x1bO5A", scan::up},
    // Home and End.
    {"\x1b[H", scan::home}, {"\x1bOH", scan::home}, {"\x1b[1~", scan::home}, {"\x1b[7~", scan::home},
    {"\x1b[F", scan::end}, {"\x1bOF", scan::end}, {"\x1b[4~", scan::end}, {"\x1b[8~", scan::end},
    {"\x1b[1;5H", scan::home}, {"\x1b[1;5F", scan::end}, {"\x1b[7$", scan::home},
    {"\x1b[8^", scan::end},
    // The editing keys, plain, with xterm modifiers and with rxvt's suffixes.
    {"\x1b[2~", scan::ins}, {"\x1b[3~", scan::del}, {"\x1b[5~", scan::page_up},
    {"\x1b[6~", scan::page_down}, {"\x1b[3;5~", scan::del}, {"\x1b[2;2~", scan::ins},
    {"\x1b[5;5~", scan::page_up}, {"\x1b[2$", scan::ins}, {"\x1b[3^", scan::del},
    {"\x1b[5@", scan::page_up}, {"\x1b[6$", scan::page_down},
    // F1 to F4: SS3 (xterm, tmux), VT220 numbers (rxvt, PuTTY), the Linux
    // console, with modifiers.
    {"\x1bOP", scan::f1}, {"\x1bOQ", scan::f2}, {"\x1bOR", scan::f3}, {"\x1bOS", scan::f4},
    {"\x1b[11~", scan::f1}, {"\x1b[12~", scan::f2}, {"\x1b[13~", scan::f3}, {"\x1b[14~", scan::f4},
    {"\x1b[[A", scan::f1}, {"\x1b[[B", scan::f2}, {"\x1b[[C", scan::f3}, {"\x1b[[D", scan::f4},
    {"\x1b[[E", scan::f5}, {"\x1b[P", scan::f1}, {"\x1b[1;5P", scan::f1}, {"\x1b[1;2Q", scan::f2},
    {"\x1b[1;3R", scan::f3}, {"\x1b[1;5S", scan::f4}, {"\x1bO5P", scan::f1}, {"\x1bO2Q", scan::f2},
    {"\x1b[11^", scan::f1}, {"\x1b[13$", scan::f3},
    // F5 to F12.
    {"\x1b[15~", scan::f5}, {"\x1b[17~", scan::f6}, {"\x1b[18~", scan::f7}, {"\x1b[19~", scan::f8},
    {"\x1b[20~", scan::f9}, {"\x1b[21~", scan::f10}, {"\x1b[23~", scan::f11},
    {"\x1b[24~", scan::f12}, {"\x1b[15;2~", scan::f5}, {"\x1b[24;8~", scan::f12},
    {"\x1b[17^", scan::f6},
    // Shift+Tab.
    {"\x1b[Z", scan::back_tab},
};

TEST(KeyDecoderTest, EveryFormOfAnExtendedKeyAlone) {
  for (const ExtendedCase& c : kExtended) {
    KeyDecoder d;
    // Skips the Esc byte when printing, so that a failure message does not send a live sequence to
    // the terminal.
    EXPECT_EQ(show(decode(d, {c.bytes})), show({X(c.scan)})) << "sequence ESC" << (c.bytes + 1);
    EXPECT_FALSE(d.pending()) << "sequence ESC" << (c.bytes + 1);
  }
}

TEST(KeyDecoderTest, ExtendedKeysGluedTogetherAndByteByByte) {
  // No timeout is used in either half, so each sequence must be recognised as finished by its own
  // last byte.
  std::string glued;
  std::vector<Key> expected;
  for (const ExtendedCase& c : kExtended) {
    glued += c.bytes;
    expected.push_back(X(c.scan));
  }
  KeyDecoder together;
  EXPECT_EQ(show(decode(together, {glued})), show(expected));

  std::vector<Step> one_by_one;
  // One step for each byte makes the decoder hold every unfinished sequence across reads.
  for (char ch : glued) one_by_one.emplace_back(std::string(1, ch));
  KeyDecoder apart;
  EXPECT_EQ(show(decode(apart, one_by_one)), show(expected));
}

// States what the decoder may give out: characters 1 to 255, since zero bytes are dropped, the
// refused key with code 0, and extended keys with a known scan code or the unknown one. The end
// kind must not come from bytes.
bool is_valid(const Key& k) {
  if (k.kind == Key::Kind::character) return k.code >= 1 && k.code <= 255;
  if (k.kind == Key::Kind::outside_cp437) return k.code == 0;
  if (k.kind != Key::Kind::extended) return false;
  for (const ExtendedCase& c : kExtended) {
    if (c.scan == k.code) return true;
  }
  return k.code == scan::unknown;
}

// Bytes that drive the decoder through its states more often than chance.
unsigned char random_byte(std::mt19937& rng) {
  static const std::string interesting = "\x1b[O]P;~$^@0123456789ABCDHFMPQRSZ\x07\\\r\n\x7f";
  std::uniform_int_distribution<int> pick(0, 3);
  // One pick in four takes any byte value; the rest come from the list above. The draw is made as
  // int because the standard distribution does not support character types.
  if (pick(rng) == 0) return static_cast<unsigned char>(std::uniform_int_distribution<int>(0, 255)(rng));
  return static_cast<unsigned char>(
      interesting[std::uniform_int_distribution<std::size_t>(0, interesting.size() - 1)(rng)]);
}

TEST(KeyDecoderTest, RandomBytesNeverCrashHangOrLeakBytes) {
  // The seeds are fixed, and each message names its seed, so a failing run can be repeated.
  for (unsigned seed = 1; seed <= 300; ++seed) {
    std::mt19937 rng(seed);
    KeyDecoder d;
    std::size_t bytes = 0;
    std::vector<Key> keys;
    const int reads = std::uniform_int_distribution<int>(1, 40)(rng);
    for (int r = 0; r < reads; ++r) {
      std::string chunk;
      // A length of 0 is allowed, so empty reads are tried as well.
      const int length = std::uniform_int_distribution<int>(0, 30)(rng);
      for (int i = 0; i < length; ++i) chunk.push_back(static_cast<char>(random_byte(rng)));
      bytes += chunk.size();
      d.add(chunk);
      // About one read in five is followed by a timeout, which cuts sequences off at random
      // places.
      if (std::uniform_int_distribution<int>(0, 4)(rng) == 0) d.timeout();
      ASSERT_LE(d.held_bytes(), KeyDecoder::max_held_bytes) << "seed " << seed;
      while (d.has_key()) keys.push_back(d.next_key());
    }
    // Settles whatever the last read left open. Without it the decoder could rightly still be
    // pending at the check below.
    d.timeout();
    while (d.has_key()) keys.push_back(d.next_key());
    EXPECT_FALSE(d.pending()) << "seed " << seed;
    // No byte may give more than one key. Esc and [ released by a timeout reach this limit with
    // two keys from two bytes; a sequence gives fewer.
    EXPECT_LE(keys.size(), bytes) << "seed " << seed;
    for (const Key& k : keys) ASSERT_TRUE(is_valid(k)) << "seed " << seed << ": " << show({k});
    // Whatever came before, the decoder is back to reading plain keys.
    d.add("z");
    ASSERT_TRUE(d.has_key()) << "seed " << seed;
    EXPECT_EQ(d.next_key(), C('z')) << "seed " << seed;
    EXPECT_FALSE(d.has_key()) << "seed " << seed;
  }
}

TEST(KeyDecoderTest, PrintableAsciiComesThroughOneForOne) {
  std::mt19937 rng(7);
  std::string text;
  for (int i = 0; i < 5000; ++i) {
    text.push_back(static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng)));
  }
  KeyDecoder d;
  std::vector<Key> keys;
  // Reads of 37 bytes: 135 full ones make 4995, and substr cuts the last one down to the 5 that
  // remain.
  for (std::size_t i = 0; i < text.size(); i += 37) {
    d.add(std::string_view(text).substr(i, 37));
    while (d.has_key()) keys.push_back(d.next_key());
  }
  // Has to stop the test on a mismatch, because the loop below uses the same index for both.
  ASSERT_EQ(keys.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    ASSERT_EQ(keys[i], C(static_cast<unsigned char>(text[i]))) << "at " << i;
  }
}

}  // namespace
}  // namespace gm
