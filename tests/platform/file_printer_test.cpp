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

TEST(FilePrinterTest, CodePage437BytesAreWrittenAsTheyAre) {
  TempDir dir;
  FilePrinter printer;
  ASSERT_TRUE(printer.open());
  printer.print_after_advancing(1, "\xC9\xCD\xBB \x82t\xE9  ");
  printer.close();
  EXPECT_EQ(TempDir::read_file("PRN"), "\xC9\xCD\xBB \x82t\xE9\n");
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
