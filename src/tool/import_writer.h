#pragma once
// Where the imported memlets go. Into a new memlet file, built aside and
// given its name only once complete (so a failed import leaves no file and
// its size has no limit but the disk's); into an existing one, the memlets
// and the raised counter as one grouped change (all or none of them stored,
// and no more than one group holds).
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "tool/import_event.h"

namespace gm::tool {

// Appends the stored record of a memlet of the event, under the number, to out.
void append_imported_record(std::string& out, const Field<6>& number, const MemletDraft& memlet,
                            const ImportedDescription& description);

// 0, or 2 with the reason on err; nothing is left under the name then.
int write_new_memlet_file(FileLayer& files, const std::string& path, const Field<6>& last_number,
                          const std::vector<std::string_view>& records, std::ostream& err);

// file is open for update and control_record is its control record as
// read: it is written again with the new last number, its other bytes as
// they were. 0, or 2 with the reason on err; the file is then unchanged.
int write_into_memlet_file(KeyedFile& file, const std::string& path, const std::string& control_record,
                           const Field<6>& last_number, const std::vector<std::string_view>& records, std::ostream& err);

}  // namespace gm::tool
