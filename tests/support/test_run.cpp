/*
 * Builds the state a test runs the program's routines on, and writes, reopens and reads back
 * memlet files for it. The run state refers to the file layer and the main screen's owner refers
 * to the run state, so they are built in that order and torn down in reverse. A memlet file is
 * written through a handle of its own, closed before the run opens the file.
 */
#include "support/test_run.h"

#include <stdexcept>

#include "app/main_screen.h"
#include "keyed_file/keyed_file.h"

namespace gm::test {

TestRun::TestRun() { use_layer(std::make_unique<PosixFileLayer>()); }

TestRun::~TestRun() {
  if (state) state->memlet.memlet_file.close();
  main_screen.reset();
  state.reset();
}

void TestRun::use_layer(std::unique_ptr<FileLayer> layer) {
  // The owner's callback holds a plain pointer to the state, and the state a reference to the
  // layer, so both go before files is replaced.
  main_screen.reset();
  state.reset();
  files = std::move(layer);
  state = std::make_unique<RunState>(console, clock, printer, *files);
  main_screen = std::make_unique<ScreenOwner>(*state, '1', [s = state.get()] { repaint_main_screen(*s); });
}

void TestRun::open_memlets(const std::vector<MemletValues>& memlets, std::string_view last_number,
                           const std::string& name) {
  std::string last(last_number);
  // Without a number given, the last memlet in the list supplies it, not the highest: 000002
  // followed by 000001 gives 000001.
  if (last.empty()) last = memlets.empty() ? "000000" : memlets.back().number;
  {
    KeyedFile f(*files, Durability::scratch);
    if (!f.open_output(name, memlet_key_length).ok()) throw std::runtime_error("open_output");
    if (!f.set_format_level(format_level_of(century)).ok()) throw std::runtime_error("level");
    if (!f.write(control_record_bytes(last, century)).ok()) throw std::runtime_error("write control");
    for (const auto& m : memlets)
      if (!f.write(memlet_bytes(m)).ok()) throw std::runtime_error("write " + m.number);
    f.close();
  }
  if (state->memlet.memlet_file.is_open()) state->memlet.memlet_file.close();
  if (!state->memlet.memlet_file.open_io(name, memlet_key_length).ok()) throw std::runtime_error("open_io");
  state->memlet.last_memlet_number.assign(last);
  state->memlet.century = century;
  // Start-up leaves the position on the control record and the area blank.
  std::string control;
  (void)state->memlet.memlet_file.read(control_record_key, control);
  state->memlet.current_memlet.fill(' ');
}

void TestRun::reopen_through(std::unique_ptr<FileLayer> layer, const std::string& name) {
  use_layer(std::move(layer));
  if (!state->memlet.memlet_file.open_io(name, memlet_key_length).ok()) throw std::runtime_error("open_io");
  std::string control;
  (void)state->memlet.memlet_file.read(control_record_key, control);
  // Bytes 6 to 11 of the control record hold the last number; substr throws when the record is
  // shorter than six bytes.
  state->memlet.last_memlet_number.assign(std::string_view(control).substr(6, 6));
  state->memlet.century = century_of_control_record(control);
  state->memlet.current_memlet.fill(' ');
}

std::vector<std::string> TestRun::records(const std::string& name) {
  // The engine locks an open file, so the run's handle is closed first.
  if (state->memlet.memlet_file.is_open()) state->memlet.memlet_file.close();
  std::vector<std::string> out;
  KeyedFile f(*files, Durability::scratch);
  // A file that can't be opened gives an empty list, just like one without records.
  if (!f.open_input(name, memlet_key_length).ok()) return out;
  std::string rec;
  if (!f.start_not_less(std::string(6, '\0')).ok()) return out;
  while (f.read_next(rec).ok()) out.push_back(rec);
  f.close();
  return out;
}

}  // namespace gm::test
