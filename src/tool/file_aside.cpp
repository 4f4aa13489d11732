/*
 * Builds a memlet file aside and gives it its name only once it is whole. The calls go in order:
 * begin opens the build and writes the control record, write adds the other records, publish names
 * the file and ends the build. After a failed begin or write the caller gives up without
 * publishing.
 */
#include "tool/file_aside.h"

#include <sys/stat.h>

#include <ostream>

#include "records/memlet_record.h"

namespace gm::tool {

// lstat does not follow a link, so a link that leads nowhere still counts as existing.
bool path_exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool FileAside::begin(std::uint16_t level, std::string_view control_record, std::string& why) {
  // Written without a sync per record: publishing syncs the whole once.
  file_.emplace(files_, Durability::scratch);
  if (!file_->open_build(path_, memlet_key_length).ok())
    return why = "cannot create a temporary file beside it", false;
  if (!file_->set_format_level(level).ok()) return why = "cannot write the format level", false;
  if (!file_->write(control_record).ok()) return why = "cannot write the control record", false;
  return true;
}

FileStatus FileAside::write(std::string_view record) { return file_->write(record); }

int FileAside::publish(std::ostream& err, const KeyedFile* held) {
  const bool replacing = held != nullptr;
  const FileStatus published = replacing ? file_->publish_over(*held) : file_->publish();
  // Asked before the close, since publishing can fail with the name already given, and the message
  // must then not say that nothing changed.
  const bool named = !file_->building();
  const FileStatus closed = file_->close();
  file_.reset();
  if (published.ok() && closed.ok()) return 0;
  err << "gomemlet-tool: " << path_ << ": ";
  if (named) {
    // The name leads to the new file; only a power loss before the
    // directory is synced could take that back.
    err << (replacing ? "changed" : "written") << ", but "
        << (published.ok() ? "closing it" : "syncing its directory")
        << " failed: check it with gomemlet-tool verify\n";
  } else if (published == status::file_locked && !replacing) {
    // Without a held file to replace, this status means the name is already taken.
    err << "exists now; it was not touched; nothing written\n";
  } else if (published == status::file_replaced) {
    err << "the name was given to another file meanwhile; it was not touched\n";
  } else {
    err << "cannot write it (status " << published.text() << ")"
        << (replacing ? "; the file is unchanged\n" : "; nothing written\n");
  }
  return 2;
}

}  // namespace gm::tool
