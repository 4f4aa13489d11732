/*
 * Stores imported memlets through writers that share one interface: one builds a new file, one
 * adds to an existing file within a batch, and one stores nothing. Writes come first, and finish
 * or abandon ends the work; finish puts the last number into the control record and only then
 * publishes or commits. The two that store keep their first failure as text in why_, which turns
 * later writes away until finish prints it. The bytes of a record are put together apart from
 * them, in append_imported_record.
 */
#include "tool/import_writer.h"

#include <ostream>

#include "records/memlet_record.h"
#include "tool/memlet_check.h"
#include "tool/file_aside.h"

namespace gm::tool {
namespace {

std::string key_of(std::string_view record) { return std::string(record.substr(0, memlet_key_length)); }

class NewFileWriter : public ImportWriter {
 public:
  NewFileWriter(FileLayer& files, const std::string& path, Century century)
      : file_(files, path), path_(path), century_(century) {}

  bool write(std::string_view record) override {
    // The file is begun at the first write, so an import without memlets never begins one. Testing
    // why_ as well keeps a failed begin from being tried again at the next write.
    if (!started_ && why_.empty()) {
      // The counter goes in at the end, when it is known.
      started_ = file_.begin(format_level_of(century_), make_control_record("000000", century_), why_);
      if (!started_) return false;
    }
    if (!why_.empty()) return false;
    const FileStatus s = file_.write(record);
    if (!s.ok()) why_ = "cannot write memlet " + key_of(record) + " (status " + std::string(s.text()) + ")";
    return why_.empty();
  }

  void remove(std::string_view key) override {
    // No result goes back to the caller; a failure shows up in the next write and in finish.
    if (why_.empty() && !file_.remove(key).ok()) why_ = "cannot take memlet " + std::string(key) + " back";
  }

  int finish(const Field<6>& last_number, std::ostream& err) override {
    if (why_.empty() && !started_) why_ = "nothing to write";
    if (why_.empty() && !file_.replace(make_control_record(last_number.view(), century_)).ok())
      why_ = "cannot write the control record";
    // An earlier failure skips both steps above and arrives here with its own reason, so the
    // message names the first thing that went wrong.
    if (!why_.empty()) {
      err << "gomemlet-tool: " << path_ << ": " << why_ << "; nothing written\n";
      file_.abandon();
      return 2;
    }
    return file_.publish(err);
  }

  void abandon() override { file_.abandon(); }

 private:
  FileAside file_;
  std::string path_;
  Century century_;
  bool started_ = false;
  std::string why_;
};

class ExistingFileWriter : public ImportWriter {
 public:
  // The batch opens with the writer. A failure to open it is only noted, so that write returns
  // false and finish reports it. The file is held by reference and must outlive the writer.
  ExistingFileWriter(KeyedFile& file, const std::string& path, const std::string& control_record)
      : file_(file), path_(path), control_record_(control_record) {
    const FileStatus s = file_.begin_batch();
    if (!s.ok()) fail(s);
  }

  bool write(std::string_view record) override {
    if (!ok()) return false;
    const FileStatus s = file_.write(record);
    // A duplicate spoils the whole import, not just this memlet: ok() is false from here on, and
    // finish gives up the batch.
    if (s == status::duplicate_key) {
      why_ = "memlet " + key_of(record) + " is already there, above the last number given (see verify)";
    } else if (!s.ok()) {
      fail(s);
    }
    return ok();
  }

  void remove(std::string_view key) override {
    if (ok()) {
      const FileStatus s = file_.remove(key);
      if (!s.ok()) fail(s);
    }
  }

  int finish(const Field<6>& last_number, std::ostream& err) override {
    if (ok()) {
      MemletRecord control;
      // Built from the control record handed to the constructor, not read again from the file, so
      // that text has to be current. The new record is asked for at the size of the old one.
      control.load(control_record_);
      set_control_record_fields(control, last_number, century_of_control_record(control_record_));
      FileStatus s = file_.replace(control.record(control_record_.size()));
      // Committed only after the counter went in, so that the memlets and the last number are
      // stored in the same batch.
      if (s.ok()) s = file_.commit_batch();
      if (!s.ok()) fail(s);
    }
    if (ok()) return 0;
    abandon();
    err << "gomemlet-tool: " << path_ << ": " << why_ << "; nothing written\n";
    return 2;
  }

  void abandon() override {
    // Asked first because there may be no batch: begin_batch can have failed, or finish may have
    // given it up already.
    if (file_.in_batch()) file_.abandon_batch();
  }

 private:
  bool ok() const { return why_.empty(); }
  void fail(FileStatus s) {
    why_ = s == status::no_room
               ? "the memlets are more than one grouped change of an existing memlet file holds (32 MiB of"
                 " records): import them into a new memlet file, or in parts"
               : "cannot store the memlets (status " + std::string(s.text()) + ")";
  }

  KeyedFile& file_;
  std::string path_;
  std::string control_record_;
  std::string why_;
};

// Lets a caller go through the same steps with nothing stored: each write succeeds, and finish
// returns 0 without a message.
class NoWriter : public ImportWriter {
 public:
  bool write(std::string_view) override { return true; }
  void remove(std::string_view) override {}
  int finish(const Field<6>&, std::ostream&) override { return 0; }
  void abandon() override {}
};

}  // namespace

void append_imported_record(std::string& out, MemletRecord& m, const Field<6>& number, const MemletDraft& d,
                            const ImportedDescription& description) {
  m.memlet_number = number;
  // Blanks are written out as well, since m may still hold the time of the memlet before.
  if (d.time.is_blank()) {
    m.time_hour.fill(' ');
    m.time_separator.fill(' ');
    m.time_minute.fill(' ');
  } else {
    // The time is HH:MM, so the hour lies at 0 and the minute at 3.
    m.time_hour.assign(d.time.view().substr(0, 2));
    m.time_separator.assign(":");
    m.time_minute.assign(d.time.view().substr(3, 2));
  }
  put_form(d.form, d.year_digits, m);
  m.reserved.fill(' ');
  put_description_length(m.description_length, description.length);
  out.append(m.record(MemletRecord::fixed_length));
  // Only the used part of the text follows the fixed fields: a description of 120 characters adds
  // 120, not 400. The length must therefore lie within 0 to 400 and match the one stored above.
  out.append(description.text.data(), static_cast<std::size_t>(description.length));
}

std::unique_ptr<ImportWriter> new_file_writer(FileLayer& files, const std::string& path, Century century) {
  return std::make_unique<NewFileWriter>(files, path, century);
}

std::unique_ptr<ImportWriter> existing_file_writer(KeyedFile& file, const std::string& path,
                                                   const std::string& control_record) {
  return std::make_unique<ExistingFileWriter>(file, path, control_record);
}

std::unique_ptr<ImportWriter> no_writer() { return std::make_unique<NoWriter>(); }

}  // namespace gm::tool
