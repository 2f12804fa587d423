#include "data/schedule_record.h"

#include <cmath>

#include "core/date_text.h"
#include "core/errors.h"
#include "core/gb18030.h"
#include "core/text.h"

namespace quillet {

std::optional<Field> FieldByName(std::string_view name) {
    for (const FieldInfo& info : kFields)
        if (info.name == name) return info.field;
    return std::nullopt;
}

std::string MakeRecordKey(std::string_view subject, uint32_t tickCount) {
    std::string key(subject);
    key += kKeySeparator;
    key += std::to_string(tickCount);
    key += ')';
    return key;
}

std::string MakeRecordKey(std::string_view subject, const Clock& clock) {
    return MakeRecordKey(subject, clock.tickCount());
}

bool IsPeriodic(std::string_view yearly, std::string_view monthly, std::string_view daily,
                std::string_view weekly) {
    return yearly == kMark || yearly == kQuarterly || yearly == kLunar || monthly == kLunar ||
           monthly == kMark || !daily.empty() || !weekly.empty();
}

DateValue NormalizeDateValue(Field f, DateValue value) {
    switch (InfoOf(f).type) {
        case FieldType::Date:
            return std::floor(value);
        case FieldType::Time: {
            double seconds = std::round((value - std::floor(value)) * 86400.0);
            if (seconds >= 86400.0) seconds = 86399.0;
            return seconds / 86400.0;
        }
        case FieldType::DateTime: {
            // Whole day plus whole seconds, so that the value reads back exactly from its text.
            const double day = std::floor(value);
            double seconds = std::round((value - day) * 86400.0);
            if (seconds >= 86400.0) return day + 1;
            return day + seconds / 86400.0;
        }
        case FieldType::Text:
            break;
    }
    return value;
}

std::string StoredDateText(Field f, DateValue value) {
    switch (InfoOf(f).type) {
        case FieldType::Date:
            return FormatDateSep(value, "-");
        case FieldType::Time:
            return FormatTimeText(value);
        case FieldType::DateTime:
            return FormatDateTimeSep(value, "-");
        case FieldType::Text:
            break;
    }
    return {};
}

namespace {
// The base conversions read the current DateSep only; stored and typed texts may carry the
// other one, so each is tried in turn.
std::optional<DateValue> ReadDateTimeEitherSep(std::string_view text) {
    if (auto v = BaseStrToDateTime(text)) return v;
    if (auto v = BaseStrToDateTime(ReplaceChar(text, "/", "-"))) return v;
    if (auto v = BaseStrToDateTime(ReplaceChar(text, "-", "/"))) return v;
    return std::nullopt;
}
}  // namespace

std::optional<DateValue> ReadDateText(Field f, std::string_view text) {
    switch (InfoOf(f).type) {
        case FieldType::Date:
        case FieldType::DateTime:
            if (auto v = ReadDateTimeEitherSep(text)) return NormalizeDateValue(f, *v);
            return std::nullopt;
        case FieldType::Time:
            if (auto v = BaseStrToTime(text)) return NormalizeDateValue(f, *v);
            // A time written in a twelve-hour form ("下午 3:05:00", "12:00:00 PM"); one whose
            // hour is no number is not a time.
            try {
                if (auto v = BaseStrToTime(NormalizeClockText(text)))
                    return NormalizeDateValue(f, *v);
            } catch (const ConversionError&) {
            }
            if (auto v = ReadDateTimeEitherSep(text)) return NormalizeDateValue(f, *v);
            return std::nullopt;
        case FieldType::Text:
            break;
    }
    return std::nullopt;
}

bool ScheduleRecord::isEmpty(Field f) const {
    if (IsTextField(f)) return text(f).empty();
    if (f == Field::Time && timeUnreadable()) return false;
    return !(dateSet_ & (1u << static_cast<size_t>(f)));
}

void ScheduleRecord::keepUnreadableTime(std::string_view text) {
    clear(Field::Time);
    unreadableTime_.assign(text);
}

MadeDays ScheduleRecord::madeDays() const {
    const auto start = date(Field::StartDate);
    const auto end = date(Field::EndDate);
    if (!start || !end) return {};
    if (kept_ && kept_->windowStart == *start && kept_->windowEnd == *end) return kept_->days;
    return MadeDays{DecodeDate(*start).day, DecodeDate(*end).day};
}

void ScheduleRecord::keepMadeDays(MadeDays days) {
    const auto start = date(Field::StartDate);
    const auto end = date(Field::EndDate);
    if (!start || !end || days.start < 1 || days.start > 31 || days.end < 1 || days.end > 31) {
        kept_.reset();
        return;
    }
    kept_ = KeptDays{days, *start, *end};
}

std::string ScheduleRecord::asText(Field f) const {
    if (IsTextField(f)) return text(f);
    const auto v = date(f);
    if (!v) return text(f);  // empty, or an unreadable 时间 as it stands
    switch (InfoOf(f).type) {
        case FieldType::Date:
            return FormatDateSep(*v, DateSep());
        case FieldType::Time:
            return FormatTimeText(*v);
        case FieldType::DateTime:
            return FormatDateTimeSep(*v, DateSep());
        case FieldType::Text:
            break;
    }
    return {};
}

DateValue ScheduleRecord::asDate(Field f, DateValue now) const {
    if (IsTextField(f)) {
        return f == Field::RemindedAt ? ParseDateTimeLoose(text(f), now)
                                      : ParseDateLoose(text(f), now);
    }
    const auto v = date(f);
    if (v) return *v;
    // What the loose readers make of the empty text form.
    return InfoOf(f).type == FieldType::DateTime ? ParseDateTimeLoose("", now)
                                                 : ParseDateLoose("", now);
}

bool ScheduleRecord::setText(Field f, std::string_view value) {
    const size_t i = static_cast<size_t>(f);
    if (IsTextField(f)) {
        const size_t width = InfoOf(f).width;
        // A GBK character never takes more than twice its UTF-8 bytes, so short texts need
        // no measuring.
        if (value.size() * 2 <= width || GbByteLength(value) <= width)
            text_[SlotOf(f)].assign(value);
        else
            text_[SlotOf(f)] = GbTruncate(value, width);
        return true;
    }
    if (Trim(value).empty()) {
        clear(f);
        return true;
    }
    const auto v = ReadDateText(f, value);
    if (!v) return false;
    if (f == Field::Time) unreadableTime_.clear();
    date_[SlotOf(f)] = *v;
    dateSet_ |= static_cast<uint16_t>(1u << i);
    return true;
}

void ScheduleRecord::setDate(Field f, DateValue value) {
    if (IsTextField(f)) return;
    const size_t i = static_cast<size_t>(f);
    if (f == Field::Time) unreadableTime_.clear();
    date_[SlotOf(f)] = NormalizeDateValue(f, value);
    dateSet_ |= static_cast<uint16_t>(1u << i);
}

void ScheduleRecord::clear(Field f) {
    const size_t i = static_cast<size_t>(f);
    if (IsTextField(f)) {
        text_[SlotOf(f)].clear();
    } else {
        if (f == Field::Time) unreadableTime_.clear();
        date_[SlotOf(f)] = 0;
        dateSet_ &= static_cast<uint16_t>(~(1u << i));
    }
}

static_assert([] {
    size_t texts = 0;
    for (const FieldInfo& info : kFields) texts += info.type == FieldType::Text;
    return texts == 10;
}());

const std::string& ScheduleRecord::EmptyText() {
    static const std::string empty;
    return empty;
}

bool operator==(const ScheduleRecord& a, const ScheduleRecord& b) {
    if (a.dateSet_ != b.dateSet_) return false;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const Field f = kFields[i].field;
        if (a.text(f) != b.text(f)) return false;
        if ((a.dateSet_ & (1u << i)) &&
            a.date_[ScheduleRecord::SlotOf(f)] != b.date_[ScheduleRecord::SlotOf(f)])
            return false;
    }
    return a.madeDays() == b.madeDays();
}

}  // namespace quillet
