#include "tools/vqcal/line_writer.h"

#include "core/date_text.h"

namespace quillet::vqcal {
namespace {

void Digits(std::string& out, int value, int width) {
    char buf[8];
    for (int i = width - 1; i >= 0; --i) {
        buf[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
    out.append(buf, static_cast<size_t>(width));
}

}  // namespace

LineWriter& LineWriter::date(DateValue day, std::string_view sep) {
    const CivilDate d = civil(day);
    if (d.year < 1 || d.year > 9999) return text(FormatDateSep(day, sep));
    Digits(buffer_, d.year, 4);
    buffer_.append(sep);
    Digits(buffer_, d.month, 2);
    buffer_.append(sep);
    Digits(buffer_, d.day, 2);
    return *this;
}

void AppendClockTime(std::string& out, DateValue time) {
    const ClockTime t = DecodeTime(time);
    if (t.hour < 0 || t.hour > 99) {
        out += FormatTimeText(time);
        return;
    }
    Digits(out, t.hour, 2);
    out += ':';
    Digits(out, t.minute, 2);
    out += ':';
    Digits(out, t.second, 2);
}

}  // namespace quillet::vqcal
