#include "platform/file_printer.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/fakes.h"

namespace gm {
namespace {

using test::TempDir;

TEST(FilePrinterTest, PagesAdvancesAndTrailingBlanks) {
  TempDir dir;
  FilePrinter printer;
  ASSERT_TRUE(printer.open());
  printer.print_at_new_page("            THINGS TO DO FOR WEDNESDAY, JANUARY 1,1986" + std::string(22, ' '));
  printer.print_after_advancing(1, std::string(80, ' '));
  printer.print_after_advancing(2, "   (12)   |_|    8:30   Dentist" + std::string(49, ' '));
  printer.print_after_advancing(3, "x");
  printer.print_at_new_page("second page");
  printer.close();
  EXPECT_EQ(TempDir::read_file("PRN"),
            "\f            THINGS TO DO FOR WEDNESDAY, JANUARY 1,1986\n"
            "\n"
            "\n   (12)   |_|    8:30   Dentist\n"
            "\n\nx\n"
            "\fsecond page\n");
}

// The print file is UTF-8: `lp PRN` must print what the screen shows.
TEST(FilePrinterTest, TextIsWrittenAsUtf8) {
  TempDir dir;
  FilePrinter printer;
  ASSERT_TRUE(printer.open());
  // é ü ß ñ Ä, the box's corners and line, a no-break space before the
  // trailing blanks (it is kept), and a form feed inside the text, which
  // prints as its glyph rather than starting a page.
  printer.print_after_advancing(1, "\x82\x81\xE1\xA4\x8E \xC9\xCD\xBB Caf\x82\xFF  ");
  printer.print_at_new_page("a\x0C" "b");
  printer.close();
  EXPECT_EQ(TempDir::read_file("PRN"),
            "\xC3\xA9\xC3\xBC\xC3\x9F\xC3\xB1\xC3\x84 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 Caf\xC3\xA9\xC2\xA0\n"
            "\fa\xE2\x99\x80" "b\n");
}

TEST(FilePrinterTest, EachOpenAppendsToAnEarlierPrintout) {
  TempDir dir;
  TempDir::write_file("PRN", "\fearlier\n");
  FilePrinter printer;
  ASSERT_TRUE(printer.open());
  printer.close();  // a listing on the screen opens the printer too
  ASSERT_TRUE(printer.open());
  printer.print_at_new_page("later");
  printer.close();
  EXPECT_EQ(TempDir::read_file("PRN"), "\fearlier\n\flater\n");
  struct stat st {};
  ASSERT_EQ(stat("PRN", &st), 0);
  EXPECT_EQ(st.st_mode & 0777 & ~0022u, 0644u & ~0022u);
}

TEST(FilePrinterTest, OpenThatFailsDropsTheLines) {
  TempDir dir;
  FilePrinter printer("no-such-dir/PRN");
  EXPECT_FALSE(printer.open());
  printer.print_at_new_page("lost");
  printer.print_after_advancing(1, "lost");
  printer.close();
  EXPECT_FALSE(TempDir::exists("no-such-dir/PRN"));
}

TEST(FilePrinterTest, LinesAfterCloseAreNotWritten) {
  TempDir dir;
  FilePrinter printer;
  ASSERT_TRUE(printer.open());
  printer.print_at_new_page("kept");
  printer.close();
  printer.print_after_advancing(1, "dropped");
  EXPECT_EQ(TempDir::read_file("PRN"), "\fkept\n");
}

}  // namespace
}  // namespace gm
