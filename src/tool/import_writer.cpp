#include "tool/import_writer.h"

#include <cstring>
#include <ostream>

#include "records/memlet_record.h"
#include "tool/new_memlet_file.h"

namespace gm::tool {

void append_imported_record(std::string& out, const Field<6>& number, const MemletDraft& d,
                            const ImportedDescription& description) {
  MemletRecord m;
  std::memset(m.bytes(), ' ', MemletRecord::fixed_length);
  m.memlet_number = number;
  if (!d.time.is_blank()) {
    m.time_hour.assign(d.time.view().substr(0, 2));
    m.time_separator.assign(":");
    m.time_minute.assign(d.time.view().substr(3, 2));
  }
  put_form(d.form, d.year_digits, m);
  put_description_length(m.description_length, description.length);
  out.append(m.record(MemletRecord::fixed_length));
  out.append(description.text.data(), static_cast<std::size_t>(description.length));
}

int write_new_memlet_file(FileLayer& files, const std::string& path, const Field<6>& last_number,
                          const std::vector<std::string_view>& records, std::ostream& err) {
  NewFile file(files, path, "import");
  std::string why;
  if (!file.begin(last_number.str(), why)) {
    err << "gomemlet-tool: " << path << ": " << why << "; nothing written\n";
    return 2;
  }
  for (const std::string_view r : records) {
    const FileStatus s = file.write(r);
    if (!s.ok()) {
      err << "gomemlet-tool: " << path << ": cannot write memlet " << r.substr(0, memlet_key_length) << " (status "
          << s.text() << "); nothing written\n";
      return 2;
    }
  }
  return file.finish(err);
}

int write_into_memlet_file(KeyedFile& file, const std::string& path, const std::string& control_record,
                           const Field<6>& last_number, const std::vector<std::string_view>& records, std::ostream& err) {
  MemletRecord control;
  control.load(control_record);
  set_control_record_fields(control, last_number);
  FileStatus s = file.begin_batch();
  for (std::size_t i = 0; s.ok() && i < records.size(); ++i) {
    s = file.write(records[i]);
    if (s == status::duplicate_key) {
      err << "gomemlet-tool: " << path << ": memlet " << records[i].substr(0, memlet_key_length)
          << " is already there, above the last number given (see verify); nothing written\n";
      file.abandon_batch();
      return 2;
    }
  }
  if (s.ok()) s = file.replace(control.record(control_record.size()));
  if (s.ok()) s = file.commit_batch();
  if (s.ok()) return 0;
  if (file.in_batch()) file.abandon_batch();
  if (s == status::no_room) {
    err << "gomemlet-tool: " << path << ": " << records.size()
        << " memlets are more than one grouped change of an existing memlet file holds (32 MiB of records);"
           " nothing written: import them into a new memlet file, or in parts\n";
  } else {
    err << "gomemlet-tool: " << path << ": cannot store the memlets (status " << s.text() << "); nothing written\n";
  }
  return 2;
}

}  // namespace gm::tool
