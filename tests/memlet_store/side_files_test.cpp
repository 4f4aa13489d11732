#include "memlet_store/side_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "support/fakes.h"

namespace gm::test {
namespace {

namespace fs = std::filesystem;

struct SideCase {
  const char* name;
  std::function<void()> make;  // what lies in the directory first
  std::string path;            // the memlet file's name
  std::string refusal;         // "" when the name may be a memlet file's
};
void PrintTo(const SideCase& c, std::ostream* os) { *os << c.name; }

class SideFileName : public ::testing::TestWithParam<SideCase> {};

TEST_P(SideFileName, IsRefusedByTheFileItLeadsToOrByTheNameAFileWouldGet) {
  const SideCase& c = GetParam();
  TempDir dir;
  fs::create_directory("sub");
  c.make();
  PosixFileLayer files;
  EXPECT_EQ(side_file_refusal(files, c.path), c.refusal);
}

void nothing() {}
void help_file() { TempDir::write_file("GOMEMLET.HLP", "help\r\n"); }

INSTANTIATE_TEST_SUITE_P(
    Cases, SideFileName,
    ::testing::Values(
        SideCase{"AnOrdinaryName", nothing, "M.DAT", ""},
        SideCase{"AnOrdinaryFile", [] { TempDir::write_file("M.DAT", "x"); }, "M.DAT", ""},
        SideCase{"BlankName", nothing, "", ""},
        SideCase{"WorkFileNotThereYet", nothing, "GOMEMLET.WRK", "GOMEMLET.WRK is the name of the program's work file"},
        SideCase{"ControlFileNotThereYet", nothing, "GOMEMLET.CTL", "GOMEMLET.CTL is the name of the program's control file"},
        SideCase{"PrinterNotThereYet", nothing, "PRN", "PRN is the name of the program's printer file"},
        SideCase{"PrinterInAnotherDirectory", nothing, "sub/PRN", "PRN is the name of the program's printer file"},
        SideCase{"HelpFileByItsPath", help_file, "./GOMEMLET.HLP", "it is the program's help file GOMEMLET.HLP"},
        SideCase{"HardLinkToTheHelpFile", [] { help_file(); fs::create_hard_link("GOMEMLET.HLP", "M.DAT"); },
                 "M.DAT", "it is the program's help file GOMEMLET.HLP"},
        SideCase{"LinkToTheControlFile",
                 [] { TempDir::write_file("GOMEMLET.CTL", "M.DAT\r\n"); fs::create_symlink("GOMEMLET.CTL", "M.DAT"); },
                 "M.DAT", "it is the program's control file GOMEMLET.CTL"},
        SideCase{"HardLinkAsTheWorkFile",
                 [] { TempDir::write_file("M.DAT", "x"); fs::create_hard_link("M.DAT", "GOMEMLET.WRK"); },
                 "M.DAT", "it is the program's work file GOMEMLET.WRK"},
        // The printer may be a link (to a device): the program writes where
        // it leads. A link as the work file or the control file is never
        // followed, so the file it leads to is nobody's side file.
        SideCase{"LinkAsThePrinter",
                 [] { TempDir::write_file("M.DAT", "x"); fs::create_symlink("M.DAT", "PRN"); },
                 "M.DAT", "it is the program's printer file PRN"},
        SideCase{"LinkAsTheWorkFile",
                 [] { TempDir::write_file("M.DAT", "x"); fs::create_symlink("M.DAT", "GOMEMLET.WRK"); },
                 "M.DAT", ""},
        SideCase{"LinkAsTheControlFile",
                 [] { TempDir::write_file("M.DAT", "x"); fs::create_symlink("M.DAT", "GOMEMLET.CTL"); },
                 "M.DAT", ""},
        // A new file made through the link would be the printer file.
        SideCase{"LinkToWhereThePrinterFileWouldBe", [] { fs::create_symlink("PRN", "M.DAT"); }, "M.DAT",
                 "PRN is the name of the program's printer file"},
        // Linux names are case-sensitive: these are other files.
        SideCase{"LowerCase", nothing, "prn", ""},
        SideCase{"LowerCaseWorkFile", nothing, "gomemlet.wrk", ""},
        SideCase{"ALongerName", nothing, "GOMEMLET.HLP.DAT", ""},
        SideCase{"ADirectoryNamedLikeOne", nothing, "GOMEMLET.WRK/M.DAT", ""},
        // Temporaries are removed as leftovers: the control file's by the
        // next start, a keyed file's by the next opener of that file.
        SideCase{"AControlFileTemporary", nothing, "GOMEMLET.CTL.NEW.0123abcd",
                 "GOMEMLET.CTL.NEW.0123abcd is named like the program's temporary files, which it removes"},
        SideCase{"AKeyedFileTemporary", [] { TempDir::write_file("sub/M.DAT.kftmp.89abcdef", "x"); },
                 "sub/M.DAT.kftmp.89abcdef",
                 "M.DAT.kftmp.89abcdef is named like the program's temporary files, which it removes"},
        SideCase{"ALinkToAKeyedFileTemporary", [] { fs::create_symlink("M.DAT.kftmp.0000abcd", "L.DAT"); },
                 "L.DAT", "M.DAT.kftmp.0000abcd is named like the program's temporary files, which it removes"},
        SideCase{"NotQuiteATemporary", nothing, "M.DAT.kftmp.0123ABCD", ""},
        SideCase{"ATemporaryOfNoName", nothing, ".kftmp.0123abcd", ""},
        SideCase{"ANameLongerThanATemporary", nothing, "GOMEMLET.CTL.NEW.0123abcd0", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gm::test
