#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <algorithm>
#include <string_view>
#include <vector>
#include <ostream>

#include "keyed_file/keyed_file.h"
#include "records/memlet_record.h"
#include "tool/dump_format.h"
#include "tool/memlet_check.h"
#include "tool/tool_commands.h"

namespace gm::tool {
namespace {

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Writes the records under a temporary name, makes them durable, and only
// then gives the file its name, never over an existing one.
int write_new_file(FileLayer& files, const std::string& path, const std::string& last_number,
                   const std::vector<std::string>& records, std::ostream& err) {
  const std::string temp = path + ".load-" + std::to_string(::getpid());
  auto fail = [&](const std::string& what) {
    err << "gomemlet-tool: " << path << ": " << what << "; nothing written\n";
    files.unlink(temp);
    return 2;
  };
  {
    KeyedFile file(files, Durability::scratch);
    if (!file.open_output(temp, memlet_key_length).ok()) return fail("cannot create " + temp);
    if (!file.write(make_control_record(last_number)).ok()) return fail("cannot write the control record");
    for (const std::string& record : records) {
      const FileStatus s = file.write(record);
      if (!s.ok())
        return fail("cannot write memlet " + record.substr(0, memlet_key_length) + " (status " +
                    std::string(s.text()) + ")");
    }
    if (!file.close().ok()) return fail("cannot close " + temp);
  }
  int handle = -1;
  if (files.open(temp, OpenMode::read_write, handle) != 0) return fail("cannot reopen " + temp);
  const int synced = files.sync(handle);
  files.close(handle);
  if (synced != 0) return fail("cannot sync " + temp);
  const int renamed = files.rename_new(temp, path);
  if (renamed == EEXIST) return fail("exists now; it was not touched");
  if (renamed != 0) return fail("cannot give the file its name");
  files.sync_dir(directory_of(path));
  return 0;
}

}  // namespace

int run_load(FileLayer& files, const std::string& path, std::istream& in, std::ostream& out,
             std::ostream& err) {
  if (exists(path)) {
    err << "gomemlet-tool: " << path << ": exists; load only makes a new file\n";
    return 2;
  }
  std::string line, last_number, problem, record;
  struct Loaded {
    std::string record;
    long line;
  };
  std::vector<Loaded> loaded;
  long number = 0;
  int bad = 0;
  auto report = [&](const std::string& what) {
    err << "gomemlet-tool: line " << number << ": " << what << "\n";
    ++bad;
  };
  bool header = false;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (number == 1) {
      header = parse_dump_header(line, last_number, problem);
      if (!header) report(problem);
      continue;
    }
    if (!parse_dump_line(line, record, problem)) {
      report(problem);
      continue;
    }
    if (header && std::string_view(record).substr(0, memlet_key_length) > last_number) {
      report("memlet " + record.substr(0, memlet_key_length) + " is above the last number given " + last_number);
      continue;
    }
    loaded.push_back({record, number});
  }
  // A dump is in key order already; any other order is sorted here.
  auto by_key = [](const Loaded& a, const Loaded& b) {
    return std::string_view(a.record).substr(0, memlet_key_length) <
           std::string_view(b.record).substr(0, memlet_key_length);
  };
  if (!std::is_sorted(loaded.begin(), loaded.end(), by_key)) std::stable_sort(loaded.begin(), loaded.end(), by_key);
  std::vector<std::string> records;
  records.reserve(loaded.size());
  std::string previous_key;
  long previous_line = 0;
  for (Loaded& l : loaded) {
    std::string key = l.record.substr(0, memlet_key_length);
    if (key == previous_key) {
      number = l.line;
      report("memlet " + key + " is also on line " + std::to_string(previous_line));
      continue;
    }
    previous_key = std::move(key);
    previous_line = l.line;
    records.push_back(std::move(l.record));
  }
  if (number == 0) {
    err << "gomemlet-tool: the dump is empty: no header line\n";
    return 1;
  }
  if (bad > 0) {
    err << "gomemlet-tool: " << bad << " bad lines; nothing written\n";
    return 1;
  }
  const int written = write_new_file(files, path, last_number, records, err);
  if (written != 0) return written;
  out << path << ": " << records.size() << " memlets loaded, last number given " << last_number << "\n";
  return 0;
}

}  // namespace gm::tool
