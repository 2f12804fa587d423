// The output of vqcal's long listings: lines are put together in one buffer and handed to the
// stream a block at a time, so that a listing of millions of lines costs neither a formatted
// write per field nor memory that grows with the listing.
#pragma once

#include <iterator>
#include <limits>
#include <ostream>
#include <string>
#include <string_view>

#include "core/date_value.h"
#include "tools/vqcal/terminal_text.h"

namespace quillet::vqcal {

// The time of day as hh:mm:ss, as the table's time field reads as text.
void AppendClockTime(std::string& out, DateValue time);

class LineWriter {
  public:
    explicit LineWriter(std::ostream& out) : out_(out) { buffer_.reserve(kBlock + 4096); }
    ~LineWriter() { flush(); }
    LineWriter(const LineWriter&) = delete;
    LineWriter& operator=(const LineWriter&) = delete;

    LineWriter& text(std::string_view s) {
        buffer_.append(s);
        return *this;
    }
    // A text from outside (a record's field), with its control characters escaped.
    LineWriter& escaped(std::string_view s) {
        AppendTerminalText(buffer_, s);
        return *this;
    }
    LineWriter& tab() { return ch('\t'); }
    // Ends the line; the buffer goes out once it holds a block.
    void endLine() {
        buffer_ += '\n';
        if (buffer_.size() >= kBlock) flush();
    }
    // The date as FormatDateSep writes it (four-digit year, two-digit month and day).
    LineWriter& date(DateValue day, std::string_view sep);
    // The time of day as hh:mm:ss (AppendClockTime).
    LineWriter& time(DateValue time) {
        AppendClockTime(buffer_, time);
        return *this;
    }

    void flush() {
        if (buffer_.empty()) return;
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

  private:
    static constexpr size_t kBlock = 1 << 16;
    // The calendar date of a day value. A listing writes the same few dates again and again
    // (the day, and the windows that start or end on it): the last ones are kept.
    CivilDate civil(DateValue day) {
        for (const Known& k : known_)
            if (k.value == day) return k.date;
        Known& slot = known_[next_++ % std::size(known_)];
        slot = {day, DecodeDate(day)};
        return slot.date;
    }
    struct Known {
        DateValue value = std::numeric_limits<DateValue>::quiet_NaN();  // equal to nothing
        CivilDate date;
    };
    Known known_[4];
    unsigned next_ = 0;

    LineWriter& ch(char c) {
        buffer_ += c;
        return *this;
    }
    std::ostream& out_;
    std::string buffer_;
};

}  // namespace quillet::vqcal
