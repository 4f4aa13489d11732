/*
 * Builds a memlet file under a temporary name and renames it when complete. begin comes first,
 * since writing and finish use the open file it makes. While file_ is set the temporary belongs to
 * this object, and the destructor removes it.
 */
#include "tool/new_memlet_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "keyed_file/file_path.h"
#include "records/memlet_record.h"
#include "tool/memlet_check.h"

namespace gm::tool {

bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

NewFile::NewFile(FileLayer& files, const std::string& path, std::string_view tag)
    : files_(files), path_(path), temp_(path + "." + std::string(tag) + "-" + std::to_string(::getpid())) {}

NewFile::~NewFile() {
  if (file_) abandon();
}

// Even after a failure here file_ stays set, so the destructor still cleans up.
bool NewFile::begin(const std::string& last_number, std::string& why) {
  file_.emplace(files_, Durability::scratch);
  if (!file_->open_output(temp_, memlet_key_length).ok()) return why = "cannot create " + temp_, false;
  if (!file_->write(make_control_record(last_number)).ok()) return why = "cannot write the control record", false;
  return true;
}

// The data is synced before the rename, so the final name never stands for unsynced contents; the
// directory is synced after it, as it holds the new name.
int NewFile::finish(std::ostream& err) {
  auto fail = [&](const std::string& what) {
    err << "gomemlet-tool: " << path_ << ": " << what << "; nothing written\n";
    abandon();
    return 2;
  };
  if (!file_->close().ok()) return fail("cannot close " + temp_);
  file_.reset();
  int handle = -1;
  if (files_.open(temp_, OpenMode::read_write, handle) != 0) return fail("cannot reopen " + temp_);
  const int synced = files_.sync(handle);
  files_.close(handle);
  if (synced != 0) return fail("cannot sync " + temp_);
  const int renamed = files_.rename_new(temp_, path_);
  // Something took the name while the file was being built.
  if (renamed == EEXIST) return fail("exists now; it was not touched");
  if (renamed != 0) return fail("cannot give the file its name");
  files_.sync_dir(directory_of(path_));
  return 0;
}

void NewFile::abandon() {
  file_.reset();
  files_.unlink(temp_);
}

}  // namespace gm::tool
