#pragma once
// Memlet files and dumps for the tool's tests.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "keyed_file/keyed_file.h"
#include "support/fakes.h"
#include "support/test_clock.h"
#include "records/memlet_record.h"
#include "tool/memlet_check.h"
#include "tool/tool_commands.h"

namespace gm::tool::testing {

struct Result {
  int code;
  std::string out, err;
};

inline Result run(FileLayer& files, std::vector<std::string> args, const std::string& input = "") {
  args.insert(args.begin(), "gomemlet-tool");
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  std::istringstream in(input);
  std::ostringstream out, err;
  test::TestClock clock(test::local(2026, 12, 23, 12, 0));
  const int code = run_tool(files, clock, static_cast<int>(argv.size()), argv.data(), in, out, err);
  return {code, out.str(), err.str()};
}

// Writes a memlet file holding exactly these records (control record first),
// at the format level of the century.
inline void write_file(FileLayer& files, const std::string& path, const std::vector<std::string>& records,
                       Century century = Century::c19) {
  KeyedFile f(files, Durability::scratch);
  if (!f.open_output(path, memlet_key_length).ok()) throw std::runtime_error("open_output");
  if (!f.set_format_level(format_level_of(century)).ok()) throw std::runtime_error("set_format_level");
  for (const auto& r : records)
    if (!f.write(r).ok()) throw std::runtime_error("write " + r.substr(0, 6));
  f.close();
}

// Every record of a memlet file, the control record first unless left
// out; none when it cannot be opened.
inline std::vector<std::string> records_in(FileLayer& files, const std::string& path, bool control = true) {
  KeyedFile f(files, Durability::scratch);
  std::vector<std::string> out;
  if (!f.open_input(path, memlet_key_length).ok()) return out;
  std::string r;
  (void)(control ? f.start_not_less("000000") : f.start_greater("000000"));
  while (f.read_next(r).ok()) out.push_back(r);
  return out;
}

// A random memlet record in a form the entry screens store; descriptions
// use every byte from 32 to 255.
inline std::string random_memlet(std::mt19937& rng, int number) {
  auto two = [](int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", v);
    return std::string(b);
  };
  char num[16];
  std::snprintf(num, sizeof num, "%06d", number);
  std::string r = num;
  r += rng() % 2 ? std::string(5, ' ') : two(static_cast<int>(rng() % 25)) + ":" + two(static_cast<int>(rng() % 60));
  static const char* weekdays[] = {"MON", "TUE", "WED", "THU", "FRI", "SAT", "SUN"};
  r += rng() % 3 == 0 ? std::string(4, ' ') : std::string(weekdays[rng() % 7]) + "12345^"[rng() % 6];
  r += rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 12));
  r += rng() % 3 == 0 ? "^^" : two(1 + static_cast<int>(rng() % 31));
  r += rng() % 2 == 0 ? "^^" : two(86 + static_cast<int>(rng() % 14));
  r += "     ";
  const std::size_t length = 1 + rng() % 400;
  std::string description;
  for (std::size_t i = 0; i < length; ++i) description += static_cast<char>(32 + rng() % 224);
  while (description.back() == ' ') description.back() = 'x';
  char len[8];
  std::snprintf(len, sizeof len, "%03zu", length);
  return r + len + description;
}

}  // namespace gm::tool::testing
