#pragma once
// Where the imported memlets go, as they come. Into a new memlet file,
// built aside and given its name only once complete (so a failed import
// leaves no file and its size has no limit but the disk's); into an
// existing one, the memlets and the raised counter as one grouped change
// (all or none of them stored, and no more than one group holds); or, for
// a dry run, nowhere.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "keyed_file/keyed_file.h"
#include "records/century.h"
#include "records/memlet_record.h"
#include "tool/import_event.h"

namespace gm::tool {

// Appends the stored record of a memlet of the event, under the number, to
// out; its fixed part is laid out in `area`, whose first 29 characters it
// sets (a record area kept from one memlet to the next).
void append_imported_record(std::string& out, MemletRecord& area, const Field<6>& number, const MemletDraft& memlet,
                            const ImportedDescription& description);

class ImportWriter {
 public:
  virtual ~ImportWriter() = default;
  // False once anything failed; the reason is kept for finish().
  virtual bool write(std::string_view record) = 0;
  // Takes back a memlet written before.
  virtual void remove(std::string_view key) = 0;
  // Stores everything written with the counter: 0, or 2 with the reason
  // on err, and then nothing is stored.
  virtual int finish(const Field<6>& last_number, std::ostream& err) = 0;
  // Stores nothing.
  virtual void abandon() = 0;
};

std::unique_ptr<ImportWriter> new_file_writer(FileLayer& files, const std::string& path, Century century);
// file is open for update and control_record is its control record as
// read: it is written again with the new last number, its other bytes as
// they were.
std::unique_ptr<ImportWriter> existing_file_writer(KeyedFile& file, const std::string& path,
                                                   const std::string& control_record);
std::unique_ptr<ImportWriter> no_writer();

}  // namespace gm::tool
