#include "tool/agenda.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "records/memlet_falls_on.h"
#include "records/memlet_record.h"
#include "records/report_text.h"
#include "records/work_record.h"
#include "platform/cp437.h"
#include "tool/text_scan.h"

namespace gm::tool {
namespace {

constexpr std::size_t detail_width = 74;
constexpr std::size_t text_column = 24;  // where a description line starts

// The description a record holds: its stored length, never more than the
// record has, at most 400.
std::string_view description_of(std::string_view record) {
  const auto n = static_cast<std::size_t>(
      description_length_value(record.data() + offsetof(MemletRecord, description_length)));
  const std::size_t held = record.size() - MemletRecord::fixed_length;
  return record.substr(MemletRecord::fixed_length, std::min(n, held));
}

// A description line of a record in the store is copied in one fixed
// piece of this size: the store keeps this many readable bytes behind each
// record, and the output keeps room for it.
constexpr std::size_t line_copy = 64;

// One code page 437 character as UTF-8 at p; the end.
char* put_utf8(char* p, char32_t cp) {
  if (cp < 0x80) {
    *p++ = static_cast<char>(cp);
  } else if (cp < 0x800) {
    *p++ = static_cast<char>(0xC0 | (cp >> 6));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *p++ = static_cast<char>(0xE0 | (cp >> 12));
    *p++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *p++ = static_cast<char>(0x80 | (cp & 0x3F));
  }
  return p;
}

// Code page 437 text [s, s + n) as UTF-8 at p; the end. Printable ASCII
// (plain) is copied in one fixed piece, the source and p having room for
// it; other text in runs up to each character that needs its UTF-8 form.
char* put_text(char* p, const char* s, std::size_t n, bool plain) {
  if (plain) {
    std::memcpy(p, s, line_copy);
    return p + n;
  }
  const char* const end = s + n;
  for (;;) {
    const char* const run = next_special<false>(s, end);
    std::memcpy(p, s, static_cast<std::size_t>(run - s));
    p += run - s;
    if (run == end) return p;
    p = put_utf8(p, cp437_to_unicode(static_cast<unsigned char>(*run)));
    s = run + 1;
  }
}

// A short text (a number, a time) as UTF-8 at p; the end. Printable ASCII
// (plain) is copied as it is.
char* put_short_text(char* p, const char* s, std::size_t n, bool plain) {
  if (!plain) return put_text(p, s, n, false);
  std::memcpy(p, s, n);
  return p + n;
}

// Line k (0-7) of a description, its trailing blanks dropped: the length
// left of the line starting at description + k * 50.
std::size_t trimmed_line_length(std::string_view description, std::size_t k) {
  return trim_right(description_line(description, k)).size();
}

// The five time characters as a sort key that orders like the text.
std::uint64_t time_key(std::string_view record) {
  std::uint64_t k = 0;
  for (std::size_t i = 6; i < 11; ++i) k = k << 8 | static_cast<unsigned char>(record[i]);
  return k;
}

// For the time's common forms, a small number that orders like the text:
// 0 for the blank time, 1 + HHMM for HH:MM in digits; -1 for any other.
int time_rank(const char* t) {
  if (std::memcmp(t, "     ", 5) == 0) return 0;
  if (t[2] != ':') return -1;
  for (const int i : {0, 1, 3, 4})
    if (t[i] < '0' || t[i] > '9') return -1;
  return 1 + ((t[0] - '0') * 10 + (t[1] - '0')) * 100 + (t[3] - '0') * 10 + (t[4] - '0');
}
constexpr int rank_bits = 14;  // a rank is below 2^14

// One stable pass of a radix sort of hits on 12 bits of their rank.
template <typename Hit>
void radix_pass(const std::vector<Hit>& from, std::vector<Hit>& to, int shift) {
  std::vector<std::uint32_t> at(4096, 0);
  for (const Hit& h : from) ++at[(h.rank >> shift) & 4095];
  std::uint32_t sum = 0;
  for (std::uint32_t& a : at) {
    const std::uint32_t n = a;
    a = sum;
    sum += n;
  }
  for (const Hit& h : from) to[at[(h.rank >> shift) & 4095]++] = h;
}

// The text goes out in pieces of about this size, so it never needs the
// memory of the whole; each piece has room behind it for one more memlet
// or heading at most (eight lines of 24 characters and 50, each of up to
// three bytes, and the fixed copy's overshoot).
constexpr std::size_t output_piece = 1 << 18;
constexpr std::size_t output_room = 4096;

class Output {
 public:
  explicit Output(std::ostream& stream) : stream_(stream), buffer_(output_piece + output_room), p(buffer_.data()) {}
  // Before each memlet or heading: sends the piece when it is full.
  void make_room() {
    if (static_cast<std::size_t>(p - buffer_.data()) >= output_piece) flush();
  }
  void flush() {
    stream_.write(buffer_.data(), p - buffer_.data());
    p = buffer_.data();
  }
  void put(std::string_view text) {
    std::memcpy(p, text.data(), text.size());
    p += text.size();
  }

 private:
  std::ostream& stream_;
  std::vector<char> buffer_;

 public:
  char* p;  // where the next byte goes
};

// A year of 1000 to 9999 as its four digits.
Field<4> year_digits(int year) {
  Field<4> digits;
  put_two_digits(digits.data(), year / 100);
  put_two_digits(digits.data() + 2, year % 100);
  return digits;
}

void put_number_and_time(std::string_view record, char* line) {
  gm::put_number_and_time(record.data(), record.data() + offsetof(MemletRecord, time_hour), line);
}

}  // namespace

std::string agenda_heading(const AgendaDay& day) {
  const ListingDay& d = day.day;
  return std::string(trim_right(heading_text(d.weekday_name, d.date_month, d.date_day, year_digits(day.year)).view()));
}

std::string agenda_first_line(std::string_view record) {
  std::string line(detail_width, ' ');
  // A memlet numbered 999999 shows as the report shows it: text only.
  if (record.substr(0, 6) != no_activity_number) put_number_and_time(record, line.data());
  const std::string_view text = description_line(description_of(record), 0);
  text.copy(line.data() + text_column, text.size());
  return line;
}

Agenda::Agenda(std::vector<AgendaDay> days, Century century)
    : days_(std::move(days)), century_(century), store_(line_copy) {
  // A memlet's two-digit year is one of the file's century: a day of
  // another century has none.
  for (const AgendaDay& d : days_)
    index_.add(d.day, year_in_century(century, d.year) ? d.year - century_base(century) : -1);
  memlet_.fill(' ');
}

void Agenda::add(std::string_view record) {
  if (record.size() < MemletRecord::fixed_length) return;
  // The falls-on rule reads the fixed fields only.
  std::memcpy(memlet_.bytes(), record.data(), MemletRecord::fixed_length);
  std::string_view kept;
  bool plain = false, plain_head = false;
  int rank = 0;
  for (const DayIndex::Position i : index_.candidates(memlet_)) {
    const AgendaDay& d = days_[i];
    if (!memlet_falls_on_year(memlet_, d.day, d.year, century_)) continue;
    if (kept.empty()) {
      kept = store_.keep(record);
      ++kept_;
      const std::string_view description = description_of(record);
      const char* const end = description.data() + description.size();
      plain = next_special<false>(description.data(), end) == end;
      const char* const head_end = record.data() + 11;  // number and time
      plain_head = next_special<false>(record.data(), head_end) == head_end;
      rank = time_rank(record.data() + 6);
      if (rank < 0) common_times_ = false;
    }
    const Hit hit{static_cast<std::uint64_t>(i) << 40 | time_key(record), kept_ - 1,
                  static_cast<std::uint32_t>(kept.size()), kept.data(),
                  static_cast<std::uint32_t>(i) << rank_bits | static_cast<std::uint32_t>(rank < 0 ? 0 : rank), plain,
                  plain_head};
    if (!hits_.empty() && hit < hits_.back()) sorted_ = false;
    hits_.push_back(hit);
  }
}

void Agenda::prefetch(std::size_t hit) const {
  // The hits of a day point all over the store: without this, each record
  // is a wait for memory.
#if defined(__GNUC__) || defined(__clang__)
  if (hit < hits_.size()) {
    __builtin_prefetch(hits_[hit].data);
    __builtin_prefetch(hits_[hit].data + 64);
  }
#else
  (void)hit;
#endif
}

void Agenda::sort_hits() {
  if (sorted_) return;
  if (common_times_) {
    // Day and time rank fit in 24 bits: two stable passes of 12 bits, and
    // hits of the same day and time keep the order added (by number).
    static_assert(366 << rank_bits < 1 << 24);
    std::vector<Hit> other(hits_.size());
    radix_pass(hits_, other, 0);
    radix_pass(other, hits_, 12);
    sorted_ = true;
    return;
  }
  // By day first (keeping the order added), then each day by time.
  std::vector<std::size_t> start(days_.size() + 1, 0);
  for (const Hit& h : hits_) ++start[(h.key >> 40) + 1];
  for (std::size_t i = 1; i < start.size(); ++i) start[i] += start[i - 1];
  std::vector<Hit> by_day(hits_.size());
  std::vector<std::size_t> at(start.begin(), start.end() - 1);
  for (const Hit& h : hits_) by_day[at[h.key >> 40]++] = h;
  for (std::size_t i = 0; i < days_.size(); ++i) {
    const auto first = by_day.begin() + static_cast<std::ptrdiff_t>(start[i]);
    const auto last = by_day.begin() + static_cast<std::ptrdiff_t>(start[i + 1]);
    if (!std::is_sorted(first, last)) std::sort(first, last);
  }
  hits_ = std::move(by_day);
  sorted_ = true;
}

std::vector<std::vector<std::string_view>> Agenda::by_day() {
  sort_hits();
  std::vector<std::vector<std::string_view>> out(days_.size());
  for (const Hit& h : hits_) out[h.key >> 40].push_back(h.view());
  return out;
}

void Agenda::write_report(std::ostream& stream) {
  sort_hits();
  Output out(stream);
  std::size_t next = 0;
  char prefix[text_column];
  for (std::size_t i = 0; i < days_.size(); ++i) {
    out.make_room();
    if (i > 0) *out.p++ = '\n';
    out.put(agenda_heading(days_[i]));
    out.put("\n\n");
    // As on the report's screen: two empty rows before the first memlet,
    // one between memlets.
    if (next == hits_.size() || (hits_[next].key >> 40) != i) {
      *out.p++ = '\n';
      std::memset(out.p, ' ', text_column);
      out.p += text_column;
      out.put(no_activity_text);
      *out.p++ = '\n';
      continue;
    }
    for (; next < hits_.size() && (hits_[next].key >> 40) == i; ++next) {
      prefetch(next + 8);
      const Hit& h = hits_[next];
      const std::string_view r = h.view();
      out.make_room();
      char* p = out.p;
      *p++ = '\n';
      const std::string_view description = description_of(r);
      std::memset(prefix, ' ', text_column);
      if (r.substr(0, 6) != no_activity_number) put_number_and_time(r, prefix);
      // The first line carries number and time; the others only their text,
      // up to the first blank line or the eighth.
      std::size_t n = trimmed_line_length(description, 0);
      if (n == 0) {
        const std::string_view shown = trim_right(std::string_view(prefix, text_column));
        p = put_short_text(p, prefix, shown.size(), h.plain_head);
      } else {
        // Number and time are the record's bytes too: a control byte there
        // goes out as its glyph, like any other.
        p = put_short_text(p, prefix, text_column, h.plain_head);
        p = put_text(p, description.data(), n, h.plain);
      }
      *p++ = '\n';
      for (std::size_t k = 1; k < 8; ++k) {
        n = trimmed_line_length(description, k);
        if (n == 0) break;
        std::memset(p, ' ', text_column);
        p = put_text(p + text_column, description.data() + k * description_line_width, n, h.plain);
        *p++ = '\n';
      }
      out.p = p;
    }
  }
  out.flush();
}

void Agenda::write_brief(std::ostream& stream) {
  sort_hits();
  Output out(stream);
  const bool dated = days_.size() > 1;
  for (std::size_t i = 0; i < hits_.size(); ++i) {
    const Hit& h = hits_[i];
    prefetch(i + 8);
    const std::string_view r = h.view();
    out.make_room();
    char* const start = out.p;
    char* p = start;
    if (dated) {
      const AgendaDay& d = days_[h.key >> 40];
      const Field<4> year = year_digits(d.year);
      const char date[12] = {year[0], year[1], year[2], year[3], '-', d.day.date_month[0], d.day.date_month[1],
                             '-', d.day.date_day[0], d.day.date_day[1], ' ', ' '};
      std::memcpy(p, date, sizeof date);
      p += sizeof date;
    }
    p = put_short_text(p, r.data() + 6, 5, h.plain_head);
    *p++ = ' ';
    *p++ = ' ';
    const std::string_view description = description_of(r);
    p = put_text(p, description.data(), trimmed_line_length(description, 0), h.plain);
    // Trailing blanks of the whole line dropped: no UTF-8 form holds one.
    while (p > start && p[-1] == ' ') --p;
    *p++ = '\n';
    out.p = p;
  }
  out.flush();
}

}  // namespace gm::tool
