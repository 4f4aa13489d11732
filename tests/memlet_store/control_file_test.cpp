#include "memlet_store/control_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "memlet_store/memlet_file_name.h"
#include "support/fakes.h"
#include "support/fault_file_layer.h"

namespace gm::test {
namespace {

std::string repeat_utf8(const std::string& character, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += character;
  return out;
}

struct ControlCase {
  const char* name;
  std::string content;
  std::string remembered;  // before the fill to 30
  bool unusable = false;   // a name that cannot be offered as it is
};

void PrintTo(const ControlCase& c, std::ostream* os) { *os << c.name; }

class ControlFileReading : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlFileReading, TakesTheFirstLineByItsRules) {
  const ControlCase& c = GetParam();
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", c.content);
  PosixFileLayer files;
  const RememberedName r = read_control_file(files);
  EXPECT_EQ(r.name.str(), Field<30>(c.remembered).str());
  EXPECT_EQ(r.unusable, c.unusable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ControlFileReading,
    ::testing::Values(
        ControlCase{"CrLf", "MEMLETS.DAT\r\n", "MEMLETS.DAT"},
        ControlCase{"NoLineEnd", "MEMLETS.DAT", "MEMLETS.DAT"},
        ControlCase{"OnlyTheFirstLine", "FIRST.DAT\r\nSECOND.DAT\r\n", "FIRST.DAT"},
        ControlCase{"LinuxLineEnd", "FIRST.DAT\nSECOND.DAT\n", "FIRST.DAT"},
        ControlCase{"BareCarriageReturn", "FIRST.DAT\rSECOND.DAT", "FIRST.DAT"},
        ControlCase{"EmptyFile", "", ""},
        ControlCase{"EmptyFirstLine", "\r\nSECOND.DAT\r\n", ""},
        ControlCase{"TabToNextEight", "AB\tC\r\n", "", true},
        ControlCase{"TabAtStart", "\tC\r\n", "", true},
        ControlCase{"TabOnAStop", "ABCDEFGH\tI\r\n", "", true},
        ControlCase{"TabPastTheEnd", std::string(29, 'n') + "\tZ\r\n", "", true},
        ControlCase{"EndOfFileMark", "MEM\x1a" "LETS.DAT\r\n", "MEM"},
        ControlCase{"EndOfFileMarkFirst", "\x1aMEMLETS.DAT\r\n", ""},
        ControlCase{"CutAtThirty", std::string(40, 'x') + "\r\n", "", true},
        ControlCase{"HugeLineWithoutEnd", std::string(100000, 'y'), "", true},
        ControlCase{"ZeroBytesKept", std::string("A\0B\r\n", 5), "", true},
        ControlCase{"HighBytesKept", "\x81\xfe\xff\r\n", "\x81\xfe\xff"},
        ControlCase{"Utf8Name", "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90.DAT\r\n",
                    "Caf\x82 \x81\xE1\xA4\x8E \xC9\xCD.DAT"},
        ControlCase{"Cp437NameOfAnOlderBuild", "Caf\x82 M\x81ller \xE1\xA4\x8E.DAT\r\n", "Caf\x82 M\x81ller \xE1\xA4\x8E.DAT"},
        ControlCase{"WidthCountsCharactersNotBytes", repeat_utf8("\xC3\xA9", 40) + "\r\n", "", true},
        ControlCase{"TabAfterUtf8", "\xC3\xA9\xC3\xBC\tX\r\n", "", true},
        ControlCase{"NoCodePage437Form", "\xE2\x82\xAC.DAT\r\n", "\xE2\x82\xAC.DAT"},
        ControlCase{"ThirtyUtf8CharactersFit", repeat_utf8("\xE2\x95\x90", 30) + "\r\n", std::string(30, '\xCD')},
        ControlCase{"ThirtyOneDoNot", std::string(31, 'x') + "\r\n", "", true},
        ControlCase{"TrailingBlanksDoNotCount", std::string(30, 'x') + "     \r\n", std::string(30, 'x')},
        ControlCase{"DeleteIsAControlByte", "MEM\x7fLETS.DAT\r\n", "", true},
        ControlCase{"EscapeIsAControlByte", "\x1b[2J.DAT\r\n", "", true},
        ControlCase{"ControlBytesOnTheSecondLineDoNotMatter", "M.DAT\r\n\t\0\r\n", "M.DAT"},
        // One rule for the whole line: a line that is not UTF-8 throughout
        // is code page 437 throughout, even where a part of it looks like UTF-8.
        ControlCase{"UtfLookingBytesInACodePage437Line", "\xC3\xA9\x82.DAT\r\n", "\xC3\xA9\x82.DAT"}),
    [](const auto& info) { return info.param.name; });

TEST(ControlFile, MissingOrADirectoryGivesABlankName) {
  TempDir dir;
  PosixFileLayer files;
  EXPECT_TRUE(read_control_file(files).name.is_blank());
  std::filesystem::create_directory("GOMEMLET.CTL");
  EXPECT_TRUE(read_control_file(files).name.is_blank());
  EXPECT_FALSE(read_control_file(files).unusable);
}

TEST(ControlFile, WritesTheNameAndCrLf) {
  TempDir dir;
  PosixFileLayer files;
  TempDir::write_file("GOMEMLET.CTL", std::string(5000, 'o'));
  EXPECT_TRUE(write_control_file(files, "  LEAD SPACE.DAT"));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "  LEAD SPACE.DAT\r\n");
  EXPECT_TRUE(write_control_file(files, ""));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "\r\n");
  // Nothing but the control file: no temporary stays behind.
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
}

TEST(ControlFile, TheNameIsWrittenInUtf8AndReadBackTheSame) {
  TempDir dir;
  PosixFileLayer files;
  const Field<30> name("Caf\x82 \x81\xE1\xA4\x8E \xC9\xCD\xBB.DAT");
  const std::string utf8 = "Caf\xC3\xA9 \xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.DAT";
  EXPECT_EQ(memlet_file_path(files, name), utf8);
  EXPECT_TRUE(write_control_file(files, memlet_file_path(files, name)));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), utf8 + "\r\n");
  EXPECT_EQ(read_control_file(files).name.str(), name.str());
}

// Older builds named the memlet file in code page 437 bytes. The name
// written back is the one the file was found under, and read again it
// leads to the same file, whichever way its bytes read.
TEST(MemletFileName, AFileUnderItsOldNameIsFoundAgainThroughTheControlFile) {
  const std::string old_names[] = {
      "Caf\x82 M\x81ller.DAT",  // not UTF-8
      "\xC3\xA9.DAT",            // box character and symbol that read as UTF-8 "é"
      "\xC3\xA9\x82.DAT",        // a part that reads as UTF-8, a part that does not
      "\xE2\x82\xAC.DAT",        // UTF-8 of a character code page 437 lacks
  };
  for (const std::string& old_name : old_names) {
    TempDir dir;
    PosixFileLayer files;
    TempDir::write_file(old_name, "the memlet file");
    const std::string path = memlet_file_path(files, Field<30>(old_name));
    EXPECT_EQ(path, old_name);
    ASSERT_TRUE(write_control_file(files, path));
    const RememberedName again = read_control_file(files);
    EXPECT_EQ(memlet_file_path(files, again.name), old_name) << old_name;
    std::vector<std::string> names = {old_name, "GOMEMLET.CTL"};
    std::sort(names.begin(), names.end());
    EXPECT_EQ(TempDir::names(), names);
  }
}

TEST(MemletFileName, TheUtf8NameWinsWhereverSomethingHasIt) {
  TempDir dir;
  PosixFileLayer files;
  const Field<30> name("Caf\x82.DAT");
  const std::string utf8 = "Caf\xC3\xA9.DAT", old = "Caf\x82.DAT";
  EXPECT_EQ(memlet_file_path(files, name), utf8) << "nothing there: the new file gets the UTF-8 name";
  TempDir::write_file(old, "old");
  EXPECT_EQ(memlet_file_path(files, name), old);
  std::filesystem::create_symlink("NOWHERE", utf8);
  EXPECT_EQ(memlet_file_path(files, name), old) << "a link that leads nowhere names nothing";
  std::filesystem::remove(utf8);
  TempDir::write_file(utf8, "new");
  EXPECT_EQ(memlet_file_path(files, name), utf8);
  EXPECT_EQ(memlet_file_path(files, Field<30>("PLAIN.DAT")), "PLAIN.DAT");
  EXPECT_EQ(memlet_file_path(files, Field<30>()), "");
}

// --- Writing survives a kill or a power cut at every step ---------------------

struct OldControl {
  const char* name;
  bool exists;
  std::string content;
  std::string remembered;
};

const OldControl kOldControls[] = {
    {"Longer", true, "A MUCH LONGER OLD NAME.DAT\r\n", "A MUCH LONGER OLD NAME.DAT"},
    {"Shorter", true, "S\r\n", "S"},
    {"WithoutLineEnd", true, "OLDER NAME.DAT", "OLDER NAME.DAT"},
    {"None", false, "", ""},
};

constexpr std::string_view kNewName = "NEW.DAT";

// How the write goes: a file beside the control file renamed over it, or,
// when no file can be made there, the control file rewritten in place.
enum class Way { aside, in_place };

void prepare(const OldControl& old, FaultFileLayer& files, Way way) {
  if (old.exists) TempDir::write_file("GOMEMLET.CTL", old.content);
  // Read first, as a start does; the layer then knows the old file as durable.
  EXPECT_EQ(read_control_file(files).name.str(), Field<30>(old.remembered).str());
  // The first open of a write is that of its file beside the control file.
  if (way == Way::in_place) files.fail(FileCall::open, 1, EACCES);
}

int changing_calls_of_a_write(const OldControl& old, Way way) {
  TempDir dir;
  FaultFileLayer files;
  prepare(old, files, way);
  EXPECT_TRUE(write_control_file(files, kNewName));
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), std::string(kNewName) + "\r\n");
  return files.changing_calls();
}

// What the control file holds: the old name or the new one, and its first
// line one of the two whole.
void expect_old_or_new(const OldControl& old, const std::string& what) {
  PosixFileLayer real;
  const RememberedName r = read_control_file(real);
  EXPECT_FALSE(r.unusable) << what;
  EXPECT_TRUE(r.name.str() == Field<30>(old.remembered).str() || r.name.str() == Field<30>(kNewName).str())
      << what << ": \"" << TempDir::read_file("GOMEMLET.CTL") << "\"";
  const std::string bytes = TempDir::read_file("GOMEMLET.CTL");
  EXPECT_TRUE(bytes == old.content || bytes.starts_with(std::string(kNewName) + "\r\n"))
      << what << ": \"" << bytes << "\"";
}

TEST(ControlFileWrite, HoldsTheOldNameOrTheNewOneAfterAKillOrAPowerCutAtEveryStep) {
  for (const Way way : {Way::aside, Way::in_place}) {
    for (const OldControl& old : kOldControls) {
      const int steps = changing_calls_of_a_write(old, way);
      ASSERT_GE(steps, 4);
      for (int step = 1; step <= steps; ++step) {
        // -1: the process killed, the disk keeps what was written; 0: the
        // power cut, only what was synced stays; 1..4: and a random part of
        // what was not, in sectors of 512 bytes.
        for (int loss = -1; loss <= 4; ++loss) {
          TempDir dir;
          FaultFileLayer files;
          prepare(old, files, way);
          files.crash_at(step);
          (void)write_control_file(files, kNewName);
          if (loss == 0) files.power_loss();
          if (loss > 0) files.power_loss(static_cast<std::uint32_t>(loss), 512);
          const std::string what = std::string(way == Way::aside ? "aside " : "in place ") + old.name +
                                   ", step " + std::to_string(step) + ", loss " + std::to_string(loss);
          expect_old_or_new(old, what);
          if (loss < 0) files.kill();
        }
      }
    }
  }
}

TEST(ControlFileWrite, AWriteCutShortInPlaceGivesTheOldBytesBack) {
  for (const OldControl& old : kOldControls) {
    if (!old.exists) continue;
    TempDir dir;
    FaultFileLayer files;
    prepare(old, files, Way::in_place);
    // A full disk: three bytes of the new line land, then the write fails.
    files.fail(FileCall::pwrite, 1, ENOSPC, false, 3);
    EXPECT_FALSE(write_control_file(files, kNewName));
    EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), old.content) << old.name;
  }
}

// Neither a symbolic link nor a hard link (a memlet file, whose bytes the
// name would overwrite and cut short) is written through.
TEST(ControlFileWrite, InPlaceOnlyARegularFileAndNeverThroughALink) {
  for (const bool hard : {false, true}) {
    TempDir dir;
    TempDir::write_file("M.DAT", "someone's file");
    if (hard)
      std::filesystem::create_hard_link("M.DAT", "GOMEMLET.CTL");
    else
      std::filesystem::create_symlink("M.DAT", "GOMEMLET.CTL");
    FaultFileLayer files;
    files.fail(FileCall::open, 1, EACCES);
    EXPECT_FALSE(write_control_file(files, kNewName)) << hard;
    EXPECT_EQ(TempDir::read_file("M.DAT"), "someone's file") << hard;
    EXPECT_EQ(std::filesystem::is_symlink("GOMEMLET.CTL"), !hard);
  }
}

// --- Leftovers of killed writes --------------------------------------------------

TEST(ControlFileWrite, RemovesLeftoverTemporariesThatNobodyHoldsAndNothingElse) {
  TempDir dir;
  TempDir::write_file("M.DAT", "precious");
  const std::vector<std::string> leftovers = {"GOMEMLET.CTL.NEW.0123abcd", "GOMEMLET.CTL.NEW.ffffffff"};
  for (const auto& name : leftovers) TempDir::write_file(name, "OLD.DAT\r\n");
  const std::vector<std::string> kept = {
      "GOMEMLET.CTL.NEW",           // not the pattern: no suffix
      "GOMEMLET.CTL.NEW.0123abc",   // seven digits
      "GOMEMLET.CTL.NEW.0123abcde", // nine
      "GOMEMLET.CTL.NEW.0123ABCD",  // not as the program spells them
      "GOMEMLET.CTL.NEW.0123abcg",
      "X.GOMEMLET.CTL.NEW.0123abcd",
  };
  for (const auto& name : kept) TempDir::write_file(name, "notes");
  std::filesystem::create_symlink("M.DAT", "GOMEMLET.CTL.NEW.11111111");
  ASSERT_EQ(::mkfifo("GOMEMLET.CTL.NEW.22222222", 0644), 0);
  std::filesystem::create_directory("GOMEMLET.CTL.NEW.33333333");
  // One that a writer still holds.
  TempDir::write_file("GOMEMLET.CTL.NEW.44444444", "being written");
  const int writer = ::open("GOMEMLET.CTL.NEW.44444444", O_RDWR | O_CLOEXEC);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);

  PosixFileLayer files;
  ASSERT_TRUE(write_control_file(files, "M.DAT"));
  ::close(writer);

  std::vector<std::string> expected = kept;
  for (const char* name : {"GOMEMLET.CTL", "GOMEMLET.CTL.NEW.11111111", "GOMEMLET.CTL.NEW.22222222",
                           "GOMEMLET.CTL.NEW.33333333", "GOMEMLET.CTL.NEW.44444444", "M.DAT"})
    expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(TempDir::names(), expected);
  EXPECT_EQ(TempDir::read_file("M.DAT"), "precious");
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL.NEW.44444444"), "being written");
  EXPECT_EQ(TempDir::read_file("GOMEMLET.CTL"), "M.DAT\r\n");
}

TEST(ControlFileWrite, TheTemporaryOfAKilledWriteGoesWithTheNextWrite) {
  TempDir dir;
  TempDir::write_file("GOMEMLET.CTL", "OLD.DAT\r\n");
  {
    FaultFileLayer files;
    files.crash_at(2);  // killed after writing its temporary, before syncing it
    EXPECT_FALSE(write_control_file(files, kNewName));
    files.kill();
  }
  ASSERT_EQ(TempDir::names().size(), 2u) << "the killed write's temporary is there";
  PosixFileLayer files;
  ASSERT_TRUE(write_control_file(files, kNewName));
  EXPECT_EQ(TempDir::names(), std::vector<std::string>{"GOMEMLET.CTL"});
}

}  // namespace
}  // namespace gm::test
