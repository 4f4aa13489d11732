#include "tool/file_aside.h"

#include <unistd.h>

#include <cerrno>
#include <ostream>

#include "keyed_file/file_path.h"
#include "records/memlet_record.h"

namespace gm::tool {

FileAside::FileAside(FileLayer& files, const std::string& path, std::string_view purpose)
    : files_(files), path_(path), temp_(path + "." + std::string(purpose) + "-" + std::to_string(::getpid())) {}

FileAside::~FileAside() {
  if (file_) abandon();
}

bool FileAside::begin(std::uint16_t level, std::string_view control_record, std::string& why) {
  // Written without a sync per record: publish syncs the whole once.
  file_.emplace(files_, Durability::scratch);
  if (!file_->open_output(temp_, memlet_key_length).ok()) return why = "cannot create " + temp_, false;
  if (!file_->set_format_level(level).ok()) return why = "cannot write the format level", false;
  if (!file_->write(control_record).ok()) return why = "cannot write the control record", false;
  return true;
}

FileStatus FileAside::write(std::string_view record) { return file_->write(record); }

int FileAside::publish(Publish how, std::ostream& err) {
  const bool replacing = how == Publish::replace;
  auto fail = [&](const std::string& what) {
    err << "gomemlet-tool: " << path_ << ": " << what
        << (replacing ? "; the file is unchanged\n" : "; nothing written\n");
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
  const int renamed = replacing ? files_.rename(temp_, path_) : files_.rename_new(temp_, path_);
  if (renamed == EEXIST && !replacing) return fail("exists now; it was not touched");
  if (renamed != 0) return fail("cannot give the file its name");
  // The name now leads to the new file; only a power loss before the
  // directory is synced could take that back.
  if (files_.sync_dir(directory_of(path_)) != 0 && replacing) {
    err << "gomemlet-tool: " << path_
        << ": changed, but the directory could not be synced: a power loss may bring back the file as it was\n";
    return 2;
  }
  return 0;
}

void FileAside::abandon() {
  file_.reset();
  files_.unlink(temp_);
}

}  // namespace gm::tool
