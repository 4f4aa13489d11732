/*
 * Turns a text dump into a new keyed file, all or nothing. Input is cut into lines, each line is
 * checked and its record copied into a store, and small views of those copies are sorted and
 * searched for duplicate keys. Bad lines are reported as they are found, and one of them is enough
 * to stop before any file is created. The result is 1 when the dump is at fault, 2 when the file
 * system or the target is, and 0 when the file is in place.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <istream>
#include <algorithm>
#include <string_view>
#include <vector>
#include <ostream>

#include "keyed_file/keyed_file.h"
#include "memlets/memlet_record.h"
#include "tool_lib/dump_format.h"
#include "tool_lib/memlet_check.h"
#include "tool_lib/tool_commands.h"

namespace gm::tool {
namespace {

std::string directory_of(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool exists(const std::string& path) {
  // lstat does not follow a symbolic link, so a dangling link also counts as existing.
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Writes the records under a temporary name, makes them durable, and only
// then gives the file its name, never over an existing one.
struct Loaded {
  std::string_view record;  // in the blocks of RecordStore
  long line;
};

// The loaded records, kept in large blocks that never move: no allocation
// per record, and nothing copied again as more come.
class RecordStore {
 public:
  std::string_view keep(std::string_view record) {
    // A block is never grown past its reserve while it holds earlier records, because growing
    // would move the text under the views already handed out. A new block is opened instead.
    if (blocks_.empty() || blocks_.back().size() + record.size() > block_size) {
      blocks_.emplace_back();
      blocks_.back().reserve(block_size);
    }
    std::string& block = blocks_.back();
    const std::size_t at = block.size();
    block.append(record);
    return std::string_view(block).substr(at, record.size());
  }

 private:
  static constexpr std::size_t block_size = 1 << 20;
  std::vector<std::string> blocks_;
};

int write_new_file(FileLayer& files, const std::string& path, const std::string& last_number,
                   const std::vector<Loaded>& records, std::ostream& err) {
  // The temporary file sits in the target's own directory, so the rename stays within one file
  // system, and the process id keeps two loads apart.
  const std::string temp = path + ".load-" + std::to_string(::getpid());
  auto fail = [&](const std::string& what) {
    err << "gomemlet-tool: " << path << ": " << what << "; nothing written\n";
    files.unlink(temp);
    return 2;
  };
  {
    // This scope ends the KeyedFile before the temporary file is opened again for the sync.
    KeyedFile file(files, Durability::scratch);
    if (!file.open_output(temp, memlet_key_length).ok()) return fail("cannot create " + temp);
    if (!file.write(make_control_record(last_number)).ok()) return fail("cannot write the control record");
    for (const Loaded& loaded : records) {
      const std::string_view record = loaded.record;
      const FileStatus s = file.write(record);
      if (!s.ok())
        return fail("cannot write memlet " + std::string(record.substr(0, memlet_key_length)) + " (status " +
                    std::string(s.text()) + ")");
    }
    if (!file.close().ok()) return fail("cannot close " + temp);
  }
  int handle = -1;
  if (files.open(temp, OpenMode::read_write, handle) != 0) return fail("cannot reopen " + temp);
  const int synced = files.sync(handle);
  files.close(handle);
  if (synced != 0) return fail("cannot sync " + temp);
  // The sync comes before the rename, so the final name never stands for records still waiting to
  // be written. EEXIST means that the name was taken after the check in run_load.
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
  std::string last_number, problem, record;
  RecordStore store;
  std::vector<Loaded> loaded;
  long number = 0;
  int bad = 0;
  auto report = [&](const std::string& what) {
    err << "gomemlet-tool: line " << number << ": " << what << "\n";
    ++bad;
  };
  bool header = false;
  int version = 0;
  auto take_line = [&](std::string_view line) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (number == 1) {
      header = parse_dump_header(line, version, last_number, problem);
      if (!header) report(problem);
      return;
    }
    // Without a good header the lines are still checked, as version 2.
    if (!parse_dump_line(line, header ? version : dump_version, record, problem)) {
      report(problem);
      return;
    }
    // Keys compare as text: with 000012 in the header, 000013 is refused.
    if (header && std::string_view(record).substr(0, memlet_key_length) > last_number) {
      report("memlet " + record.substr(0, memlet_key_length) + " is above the last number given " + last_number);
      return;
    }
    // The next line overwrites record, so the view must point at the store's copy.
    loaded.push_back({store.keep(record), number});
  };
  // The input is read in pieces; a line cut at the end of one waits for
  // the next.
  std::string buffer;
  constexpr std::size_t piece = 1 << 18;
  for (;;) {
    // The first had bytes are the unfinished line left from the previous piece; new input goes
    // behind them.
    const std::size_t had = buffer.size();
    buffer.resize(had + piece);
    in.read(buffer.data() + had, static_cast<std::streamsize>(piece));
    buffer.resize(had + static_cast<std::size_t>(in.gcount()));
    // Only a read that brings nothing ends the loop. A short read just leads to another round.
    const bool last = in.gcount() == 0;
    std::size_t from = 0;
    for (;;) {
      const std::size_t end = buffer.find('\n', from);
      if (end == std::string::npos) break;
      take_line(std::string_view(buffer).substr(from, end - from));
      from = end + 1;
    }
    if (last) {
      // A last line without a line end still counts.
      if (from < buffer.size()) take_line(std::string_view(buffer).substr(from));
      break;
    }
    buffer.erase(0, from);
  }
  // A dump is in key order already; any other order is sorted here.
  auto by_key = [](const Loaded& a, const Loaded& b) {
    return std::string_view(a.record).substr(0, memlet_key_length) <
           std::string_view(b.record).substr(0, memlet_key_length);
  };
  // The sort is stable, so equal keys stay in input order and the later line is the one reported
  // as the duplicate.
  if (!std::is_sorted(loaded.begin(), loaded.end(), by_key)) std::stable_sort(loaded.begin(), loaded.end(), by_key);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < loaded.size(); ++i) {
    // In sorted order, "not less than the one before" can only mean equal. Kept entries close up
    // in place: with keys 3, 3, 8 the second 3 is reported and 8 moves from index 2 to 1.
    if (kept > 0 && by_key(loaded[kept - 1], loaded[i]) == false) {
      number = loaded[i].line;
      report("memlet " + std::string(loaded[i].record.substr(0, memlet_key_length)) + " is also on line " +
             std::to_string(loaded[kept - 1].line));
      continue;
    }
    if (kept != i) loaded[kept] = loaded[i];
    ++kept;
  }
  loaded.resize(kept);
  if (number == 0) {
    err << "gomemlet-tool: the dump is empty: no header line\n";
    return 1;
  }
  if (bad > 0) {
    err << "gomemlet-tool: " << bad << " bad lines; nothing written\n";
    return 1;
  }
  const int written = write_new_file(files, path, last_number, loaded, err);
  if (written != 0) return written;
  out << path << ": " << loaded.size() << " memlets loaded, last number given " << last_number << "\n";
  return 0;
}

}  // namespace gm::tool
