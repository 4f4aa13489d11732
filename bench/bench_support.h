#pragma once
// Stand-ins for the world outside the program, shared by the benchmarks:
// they measure the program's work, not a terminal, a clock or a printer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/printer.h"

namespace gm::bench {

// Swallows all output; every key read gets the same answer.
class DiscardConsole : public Console {
 public:
  explicit DiscardConsole(Key answer) : answer_(answer) {}
  void write(std::string_view bytes) override { benchmark::DoNotOptimize(bytes.data()); }
  Key read_key() override { return answer_; }
  void set_raw(bool) override {}

 private:
  Key answer_;
};

class FixedClock : public Clock {
 public:
  explicit FixedClock(CalendarDate date) : date_(date) {}
  CalendarDate today() override { return date_; }

 private:
  CalendarDate date_;
};

// Prints nowhere; counts the lines.
class NullPrinter : public Printer {
 public:
  bool open() override { return true; }
  void close() override {}
  void print_after_advancing(int, std::string_view) override { ++lines; }
  void print_at_new_page(std::string_view) override { ++lines; }
  long lines = 0;
};

// n as a six-digit memlet number (its low six digits).
inline std::string six_digits(long n) {
  char out[24];
  std::snprintf(out, sizeof out, "%06ld", n % 1000000);
  return out;
}

// A file name in $GOMEMLET_BENCH_DIR (default /tmp); point it at /dev/shm to
// take the disk's fdatasync out of the figures.
inline std::string bench_file(std::string_view name) {
  const char* dir = std::getenv("GOMEMLET_BENCH_DIR");
  return std::string(dir ? dir : "/tmp") + "/" + std::string(name);
}

}  // namespace gm::bench
