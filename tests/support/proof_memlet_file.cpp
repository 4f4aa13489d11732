/*
 * Reads a memlet file through KeyedFile and checks its records against a fixed layout.
 * check_memlet_file passes each record it reads to record_fault and files it as control or memlet
 * even when it is faulty; problems() then joins the findings into one text. The overload without a
 * layer and records_on_disk use a PosixFileLayer of their own.
 */
#include "support/proof_memlet_file.h"

#include <algorithm>

#include "keyed_file/keyed_file.h"

namespace gm::test {
namespace {

bool digits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares as text, which matches numeric order for digits of equal length; the upper bound is
// exclusive.
bool in_range(std::string_view v, std::string_view low, std::string_view below) {
  return v >= low && v < below;
}

long number_of(std::string_view six) { return digits(six) ? std::stol(std::string(six)) : -1; }

}  // namespace

std::string record_fault(std::string_view r) {
  // The length test comes first because the fixed offsets below rely on it: 29 bytes of fields,
  // then 1 to 400 of description.
  if (r.size() < 30 || r.size() > 429) return "length " + std::to_string(r.size());
  const std::string_view number = r.substr(0, 6);
  if (!digits(number)) return "number not six digits";
  const std::string_view length = r.substr(26, 3);
  if (number == "000000") {
    if (r.size() != 30) return "control record of " + std::to_string(r.size()) + " bytes";
    if (!digits(r.substr(6, 6))) return "control record counter not six digits";
    if (length != "001") return "control record length field";
    return "";
  }
  // Checking the digits first keeps stoi from throwing. A 42-byte record must say 013, its bytes
  // after the first 29.
  if (!digits(length) || std::stoi(std::string(length)) != static_cast<int>(r.size()) - 29)
    return "length field does not match the record";
  if (r.back() == ' ') return "description ends in a space";
  for (char c : r.substr(29)) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed and count as
    // control bytes.
    if (static_cast<unsigned char>(c) < 0x20) return "control byte in the description";
  }
  const std::string_view time = r.substr(6, 5);
  if (time != "     ") {
    if (time[2] != ':' || time.find(' ') != std::string_view::npos) return "time form";
    if (!in_range(time.substr(0, 2), "00", "25") || !in_range(time.substr(3, 2), "00", "60"))
      return "time out of range";
  }
  const std::string_view weekday = r.substr(11, 3);
  const std::string_view week = r.substr(14, 1);
  static constexpr std::string_view days[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  if (weekday == "   ") {
    if (week != " ") return "week without a weekday";
  } else {
    if (std::find(std::begin(days), std::end(days), weekday) == std::end(days)) return "weekday";
    if (std::string_view("12345^").find(week[0]) == std::string_view::npos) return "week of month";
  }
  // Month, day and year are judged apart, so month 02 with day 31 passes; ^^ is accepted for each
  // of them.
  const auto part_ok = [](std::string_view p, std::string_view low, std::string_view below) {
    return p == "^^" || (digits(p) && in_range(p, low, below));
  };
  if (!part_ok(r.substr(15, 2), "01", "13")) return "month";
  if (!part_ok(r.substr(17, 2), "01", "32")) return "day of month";
  // The colon follows 9 in ASCII, so this bound lets 86 to 99 through.
  if (!part_ok(r.substr(19, 2), "86", "9:")) return "year";
  return "";
}

long MemletFileCheck::last_number() const {
  return control ? number_of(control->substr(6, 6)) : -1;
}

long MemletFileCheck::highest_memlet() const {
  // Six-digit keys sort as text in numeric order, so the last key is the highest number.
  return memlets.empty() ? 0 : number_of(memlets.rbegin()->first);
}

std::string MemletFileCheck::problems() const {
  std::string out;
  if (open_status != "00") return "the file does not open: " + open_status;
  if (!control) out += "no control record\n";
  for (const auto& f : faults) out += f + "\n";
  return out;
}

MemletFileCheck check_memlet_file(FileLayer& files, const std::string& path) {
  MemletFileCheck c;
  KeyedFile f(files, Durability::scratch);
  c.open_status = std::string(f.open_input(path, 6).text());
  if (c.open_status != "00") return c;
  std::string r;
  FileStatus st;
  while ((st = f.read_next(r)).ok()) {
    if (std::string fault = record_fault(r); !fault.empty())
      c.faults.push_back(std::string(r.substr(0, std::min<std::size_t>(r.size(), 6))) + ": " + fault);
    if (r.compare(0, 6, "000000") == 0) {
      c.control = r;
    } else {
      c.memlets[r.substr(0, 6)] = r;
    }
  }
  if (!st.end_of_file()) c.faults.push_back("read next ended with " + std::string(st.text()));
  f.close();
  return c;
}

std::vector<std::string> records_on_disk(const std::string& path) {
  PosixFileLayer files;
  std::vector<std::string> out;
  KeyedFile f(files, Durability::scratch);
  // The marker is shorter than a sound record's 30 bytes; a file that opens but holds no records
  // gives an empty list instead.
  if (!f.open_input(path, 6).ok()) return {"refused"};
  std::string r;
  while (f.read_next(r).ok()) out.push_back(r);
  return out;
}

MemletFileCheck check_memlet_file(const std::string& path) {
  PosixFileLayer files;
  return check_memlet_file(files, path);
}

}  // namespace gm::test
