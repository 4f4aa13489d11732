#include "memlet_store/side_files.h"

#include <array>

#include "keyed_file/file_path.h"
#include "memlet_store/control_file.h"
#include "platform/file_printer.h"
#include "records/work_record.h"

namespace gm {
namespace {

struct SideFile {
  std::string_view name;
  std::string_view what;
  // The program follows a link under the name (the help text; the printer,
  // which may be a link to a device). A link under the others is refused
  // or replaced, never followed: it makes no file a side file.
  bool followed;
};

constexpr std::array<SideFile, 4> kSideFiles = {{
    {control_file_name, "control file", false},
    {work_file_name, "work file", false},
    {help_file_name, "help file", true},
    {printer_file_name, "printer file", true},
}};

std::string_view last_component(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Whether a name in the current directory is a symbolic link: with every
// link followed, it leads somewhere else.
bool is_link(FileLayer& files, std::string_view name) {
  std::string here, real;
  if (files.resolve(".", here) != 0 || files.resolve(std::string(name), real) != 0) return false;
  if (!here.ends_with('/')) here += '/';
  return real != here + std::string(name);
}

// The file under a side file's name, as the program uses it.
bool side_file_is(FileLayer& files, const SideFile& f, const FileInfo& file) {
  FileInfo side;
  return files.path_info(std::string(f.name), side) == 0 && side.same_file(file) &&
         (f.followed || !is_link(files, f.name));
}

// Whether a bare name is that of a temporary, which an opener removes as a
// leftover once nobody holds it: a memlet file under such a name would go.
bool is_temporary(std::string_view name) {
  constexpr std::size_t tail = temporary_infix.size() + 9;  // the infix, a dot, eight hex digits
  return is_control_file_temporary(name) ||
         (name.size() > tail && is_temporary_name(name.substr(0, name.size() - tail), temporary_infix, name));
}

}  // namespace

std::string side_file_refusal(FileLayer& files, const std::string& path) {
  FileInfo file;
  if (files.path_info(path, file) == 0) {
    for (const SideFile& f : kSideFiles)
      if (side_file_is(files, f, file))
        return "it is the program's " + std::string(f.what) + " " + std::string(f.name);
  }
  std::string real;
  const std::string_view name = last_component(files.resolve(path, real) == 0 ? real : path);
  for (const SideFile& f : kSideFiles)
    if (name == f.name) return std::string(f.name) + " is the name of the program's " + std::string(f.what);
  if (is_temporary(name))
    return std::string(name) + " is named like the program's temporary files, which it removes";
  return {};
}

}  // namespace gm
