#pragma once
// The screen and keyboard conventions every screen of the program uses:
// the escape sequences, the message line on row 24 with its banner, the
// "hit Enter" pause and the two kinds of field entry.
#include <span>
#include <stdexcept>
#include <string_view>

#include "platform/cp437.h"
#include "records/field.h"
#include "ui/screen_state.h"

namespace gm {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;

// "GO-MEMLET" and a short notice, 52 characters.
inline constexpr std::string_view banner_text =
    "GO-MEMLET   Reminders for the things to do  F1=HELP ";
static_assert(banner_text.size() == 52);

enum class Attribute { normal, reverse, blinking_reverse };
enum class FieldKind { text, numeric };

// Key codes that accept_field returns besides the scan codes of key.h.
namespace key_code {
inline constexpr int filled = 0;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int esc = 27;
}  // namespace key_code

// Thrown by accept_field when the keys run out or the terminal goes away;
// run_program catches it and ends the run as E does.
struct InputEnded : std::runtime_error {
  InputEnded() : std::runtime_error("end of input") {}
};

void clear_screen(ScreenState& s);
void move_cursor(ScreenState& s, int row, int column);
// The same position written with three-digit row and column (row 3 as 003).
void move_cursor3(ScreenState& s, int row, int column);
void set_attribute(ScreenState& s, Attribute attribute);
// Raw mode of the console: on at start before anything is shown, off at
// every end of the program. Output written before the switch goes out first.
void set_console_raw(ScreenState& s, bool on);
// Code page 437 text, sent to the terminal as UTF-8.
void write_text(ScreenState& s, std::string_view text);
void write_at(ScreenState& s, int row, int column, std::string_view text);

// Copies text into message_text, left-aligned and padded to 52.
void set_message(ScreenState& s, std::string_view text);
void show_message(ScreenState& s);
void wait_for_enter(ScreenState& s);
// set_message and show_message; the message stays until another replaces it.
void show_message(ScreenState& s, std::string_view text);
// The same followed by wait_for_enter, for the texts that end in "HIT ENTER".
void show_message_and_wait(ScreenState& s, std::string_view text);

void highlight_field(ScreenState& s, int row, int column, std::string_view value);
void draw_box_row(ScreenState& s, int row);
// The standard box's top and bottom rows at column 14.
void draw_box_top(ScreenState& s, int row);
void draw_box_bottom(ScreenState& s, int row);

int accept_field(ScreenState& s, std::span<char> field, FieldKind kind);
template <std::size_t N>
int accept_field(ScreenState& s, Field<N>& field, FieldKind kind) {
  return accept_field(s, field.span(), kind);
}

// The standard messages.
inline constexpr std::string_view beg_your_pardon = "BEG YOUR PARDON?-HIT ENTER TO CONTINUE";

}  // namespace gm
