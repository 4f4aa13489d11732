// Opens arbitrary bytes as a memlet file. The keyed file must either refuse
// it and leave it byte for byte as it was, or open it and give back records
// of 6 to 429 bytes in strictly rising key order; a file that opens for
// update must then take a new record and open again with it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "keyed_file/keyed_file.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_all(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's records, checked; -1 when it does not open.
long walk(gm::KeyedFile& f) {
  std::string previous, r;
  long n = 0;
  gm::FileStatus st;
  while ((st = f.read_next(r)).ok()) {
    check(r.size() >= 6 && r.size() <= gm::KeyedFile::max_record);
    check(n == 0 || r.substr(0, 6) > previous.substr(0, 6));
    std::string again;
    check(f.read(r.substr(0, 6), again).ok() && again == r);
    previous = r;
    ++n;
  }
  check(st.end_of_file());
  check(static_cast<std::size_t>(n) == f.record_count());
  return n;
}

struct ScratchDir {
  ScratchDir() {
    char tmpl[] = "/tmp/gomemlet-fuzz-XXXXXX";
    check(mkdtemp(tmpl) != nullptr);
    path = tmpl;
  }
  ~ScratchDir() {
    unlink((path + "/F.DAT").c_str());
    unlink((path + "/F.DAT.kftmp").c_str());
    rmdir(path.c_str());
  }
  std::string path;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static ScratchDir dir;
  const std::string path = dir.path + "/F.DAT";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  write_all(path, bytes);
  unlink((path + ".kftmp").c_str());

  gm::PosixFileLayer files;
  long records = -1;
  {
    gm::KeyedFile f(files, gm::Durability::scratch);
    if (f.open_input(path, 6).ok()) records = walk(f);
  }
  check(read_all(path) == bytes);  // reading never changes the file

  gm::KeyedFile f(files, gm::Durability::scratch);
  const gm::FileStatus st = f.open_io(path, 6);
  if (!st.ok()) {
    check(records == -1);
    check(read_all(path) == bytes);  // refused: untouched
    return 0;
  }
  // What opens for reading opens for update, with the same records.
  check(walk(f) == records);
  const std::string extra = "999998 a record written after the open";
  const bool added = f.write(extra).ok();
  check(f.close().ok());
  gm::KeyedFile again(files, gm::Durability::scratch);
  check(again.open_input(path, 6).ok());
  check(walk(again) == records + (added ? 1 : 0));
  std::string r;
  if (added) check(again.read("999998", r).ok() && r == extra);
  return 0;
}
