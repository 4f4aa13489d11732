#pragma once
// A new file built beside a name and then published under it: created under
// a temporary name of its own, which nobody else opens, written and synced
// there, and only then renamed onto the name. Whatever happens before that,
// an error or an exception unwinding past it, nothing of it is left.
#include <string>
#include <string_view>

#include "keyed_file/file_layer.h"
#include "keyed_file/file_path.h"

namespace gm {

// Whether `name` (a bare name in a directory) is one of the temporaries of
// the file named `target_base` there.
bool is_temporary_of(std::string_view target_base, std::string_view name);

class AsideFile {
 public:
  explicit AsideFile(FileLayer& files) : files_(files) {}
  ~AsideFile() { abandon(); }
  AsideFile(const AsideFile&) = delete;
  AsideFile& operator=(const AsideFile&) = delete;

  // Creates `<target>.kftmp.` and eight random hex digits, never an
  // existing name and never through a link (another name is tried when one
  // is taken), and locks it exclusively, so that an opener cleaning up
  // leftovers keeps it. 0 or the errno.
  int create(const std::string& target);
  int handle() const { return handle_; }
  const std::string& name() const { return name_; }

  // Syncs the file (when `sync`), gives it the target's name, never over a
  // file that has the name by then (EEXIST), and syncs the directory. 0 or
  // the errno; once renamed, the file is published whatever follows.
  int publish_new(bool sync);

  enum class Outcome {
    published,     // under the name, the directory synced
    dir_unsynced,  // under the name, but the directory sync failed
    not_held,      // the name leads to another file than `held`: nothing changed
    failed,        // not published; the name is as it was
  };
  // Syncs the file (when `sync`) and puts it under the name in place of
  // `held`, and only of `held`: the two are exchanged, and if what comes out
  // is another file (the name was given to a new file meanwhile) they are
  // exchanged back. Where the file system cannot exchange, the name is
  // checked just before a plain rename.
  Outcome publish_over(const FileInfo& held, bool sync);

  bool published() const { return published_; }
  // The handle of the published file, now the caller's to close.
  int release();
  // Closes the file and, unless it was published, removes it.
  void abandon();

 private:
  FileLayer& files_;
  std::string target_, name_;
  int handle_ = -1;
  bool published_ = false;
};

}  // namespace gm
