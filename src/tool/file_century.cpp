/*
 * Takes a memlet file's century from its control record, falling back to 19 on any failed read of
 * it, and words it for messages.
 */
#include "tool/file_century.h"

#include "records/memlet_record.h"

namespace gm::tool {

Century file_century(KeyedFile& file) {
  std::string control;
  if (!file.read(control_record_key, control).ok()) return Century::c19;
  return century_of_control_record(control);
}

std::string century_meaning(Century century) {
  return century == Century::c20 ? "century 20 (years 00 to 99 are 2000 to 2099)"
                                 : "century 19 (years 86 to 99 are 1986 to 1999)";
}

}  // namespace gm::tool
