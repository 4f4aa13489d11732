#pragma once
// The century of a memlet file as the tool reads it: from the control
// record's mark, as the program does.
#include <string>

#include "keyed_file/keyed_file.h"
#include "records/century.h"

namespace gm::tool {

// The century of an open memlet file; 19 when it has no control record.
// Reads the control record, so the read-next position moves.
Century file_century(KeyedFile& file);

// What the century means, for people: "century 20 (years 00 to 99 are
// 2000 to 2099)".
std::string century_meaning(Century century);

}  // namespace gm::tool
