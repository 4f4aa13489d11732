/*
 * Stands in for the printer and gives tests a scratch directory. The printer turns advances and
 * page starts into page and line positions, which at() then looks up. While a TempDir lives it is
 * the process's working directory, so bare names given to the static file helpers resolve inside
 * it.
 */
#include "support/fakes.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace gm::test {

bool MemoryPrinter::open() {
  ++opens;
  is_open = true;
  return true;
}

void MemoryPrinter::close() {
  ++closes;
  is_open = false;
}

void MemoryPrinter::print_after_advancing(int advance, std::string_view line) {
  if (page_ == 0) page_ = 1;
  line_ += advance;
  lines.push_back(Line{page_, line_, std::string(line)});
}

void MemoryPrinter::print_at_new_page(std::string_view line) {
  ++page_;
  line_ = 1;
  lines.push_back(Line{page_, line_, std::string(line)});
}

std::string MemoryPrinter::at(int page, int number) const {
  for (const auto& l : lines)
    if (l.page == page && l.number == number) return l.text;
  return "";
}

TempDir::TempDir() {
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr) throw std::runtime_error("getcwd");
  old_cwd_ = cwd;
  std::string tmpl = (std::filesystem::temp_directory_path() / "gomemlet-test-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp");
  // mkdtemp fills in the X's inside tmpl itself, so the name can be copied only now.
  path_ = tmpl;
  if (::chdir(path_.c_str()) != 0) throw std::runtime_error("chdir");
}

TempDir::~TempDir() {
  // Leave the directory before removing it; if the old one cannot be entered, the temporary one
  // stays on disk.
  if (::chdir(old_cwd_.c_str()) != 0) return;
  std::error_code ec;
  // Files made read-only or directories without permission must go too.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // An entry's permissions are widened before the increment that would descend into it, so a
  // closed directory can be read by then. Errors go to ec because a destructor must not throw.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(path_, ec);
}

std::string TempDir::read_file(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::string shipped_help() { return TempDir::read_file(std::string(GOMEMLET_SOURCE_DIR) + "/GOMEMLET.HLP"); }

std::vector<std::string> TempDir::names() {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void TempDir::write_file(const std::string& name, std::string_view bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool TempDir::exists(const std::string& name) { return std::filesystem::exists(name); }

unsigned long TempDir::inode_of(const std::string& name) {
  struct stat s {};
  return ::stat(name.c_str(), &s) == 0 ? static_cast<unsigned long>(s.st_ino) : 0;
}

bool TempDir::is_link(const std::string& name) {
  struct stat s {};
  return ::lstat(name.c_str(), &s) == 0 && S_ISLNK(s.st_mode);
}

}  // namespace gm::test
