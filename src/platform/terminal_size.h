#pragma once
// The size of the terminal window, and whether the program's screens fit.

namespace gm {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  // A zero means the terminal does not know (a serial line, a
  // pseudo-terminal whose size was never set).
  bool known() const { return rows > 0 && columns > 0; }
};

// The screens are 80 columns by 25 rows.
inline constexpr TerminalSize screen_size{25, 80};

// The window size of the terminal on fd; unknown (0 x 0) when it cannot be
// asked.
TerminalSize query_terminal_size(int fd);

// An unknown size counts as big enough: nothing says the screens will not fit.
bool screens_fit(TerminalSize size);

}  // namespace gm
