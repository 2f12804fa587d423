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

ScheduleRecord::ScheduleRecord(const ScheduleRecord& other)
    : long_(other.long_),
      date_(other.date_),
      short_(other.short_),
      dateSet_(other.dateSet_),
      keptStartDay_(other.keptStartDay_),
      keptEndDay_(other.keptEndDay_),
      hasKept_(other.hasKept_),
      keptStart_(other.keptStart_),
      keptEnd_(other.keptEnd_),
      rare_(other.rare_ ? std::make_unique<Rare>(*other.rare_) : nullptr) {}

ScheduleRecord& ScheduleRecord::operator=(const ScheduleRecord& other) {
    if (this == &other) return *this;
    long_ = other.long_;
    date_ = other.date_;
    short_ = other.short_;
    dateSet_ = other.dateSet_;
    keptStartDay_ = other.keptStartDay_;
    keptEndDay_ = other.keptEndDay_;
    hasKept_ = other.hasKept_;
    keptStart_ = other.keptStart_;
    keptEnd_ = other.keptEnd_;
    if (!other.rare_)
        rare_.reset();
    else if (rare_)
        *rare_ = *other.rare_;
    else
        rare_ = std::make_unique<Rare>(*other.rare_);
    return *this;
}

ScheduleRecord::Rare& ScheduleRecord::rare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
}

void ScheduleRecord::setImportedUid(std::string uid) {
    if (uid.empty() && !rare_) return;
    rare().importedUid = std::move(uid);
}

void ScheduleRecord::setRules(RecordRules rules) {
    if (rules.empty() && !rare_) return;
    rare().rules = std::move(rules);
}

void ScheduleRecord::keepUnreadableTime(std::string_view text) {
    clear(Field::Time);
    if (text.empty() && !rare_) return;
    rare().unreadableTime.assign(text);
}

MadeDays ScheduleRecord::madeDays() const {
    const auto start = date(Field::StartDate);
    const auto end = date(Field::EndDate);
    if (!start || !end) return {};
    if (hasKept_ && keptStart_ == *start && keptEnd_ == *end)
        return MadeDays{keptStartDay_, keptEndDay_};
    return MadeDays{DecodeDate(*start).day, DecodeDate(*end).day};
}

void ScheduleRecord::keepMadeDays(MadeDays days) {
    const auto start = date(Field::StartDate);
    const auto end = date(Field::EndDate);
    if (!start || !end) {
        hasKept_ = false;
        return;
    }
    setKeptDays(KeptDays{days, *start, *end});
}

void ScheduleRecord::setKeptDays(std::optional<KeptDays> kept) {
    hasKept_ = kept && kept->days.start >= 1 && kept->days.start <= 31 && kept->days.end >= 1 &&
               kept->days.end <= 31;
    if (!hasKept_) return;
    keptStartDay_ = static_cast<uint8_t>(kept->days.start);
    keptEndDay_ = static_cast<uint8_t>(kept->days.end);
    keptStart_ = kept->windowStart;
    keptEnd_ = kept->windowEnd;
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
    const Slot slot = kSlots[i];
    if (slot.kind == SlotKind::kShort) {
        // The values the rules read fit every one-character field as they are.
        if (const uint32_t common = ShortTexts::Common(value)) {
            short_[slot.index] = common;
            return true;
        }
    }
    if (slot.kind != SlotKind::kDate) {
        const size_t width = InfoOf(f).width;
        // A GBK character never takes more than twice its UTF-8 bytes, so short texts need
        // no measuring.
        std::string cut;
        if (!(value.size() * 2 <= width || GbByteLength(value) <= width)) {
            cut = GbTruncate(value, width);
            value = cut;
        }
        switch (slot.kind) {
            case SlotKind::kShort:
                short_[slot.index] = ShortTexts::Intern(value);
                break;
            case SlotKind::kLong:
                long_[slot.index].assign(value);
                break;
            case SlotKind::kRare:
                if (!value.empty() || rare_) rare().sound.assign(value);
                break;
            case SlotKind::kDate:
                break;
        }
        return true;
    }
    if (Trim(value).empty()) {
        clear(f);
        return true;
    }
    const auto v = ReadDateText(f, value);
    if (!v) return false;
    if (f == Field::Time && rare_) rare_->unreadableTime.clear();
    date_[slot.index] = *v;
    dateSet_ |= static_cast<uint16_t>(1u << i);
    return true;
}

void ScheduleRecord::setDate(Field f, DateValue value) {
    if (IsTextField(f)) return;
    const size_t i = static_cast<size_t>(f);
    if (f == Field::Time && rare_) rare_->unreadableTime.clear();
    date_[kSlots[i].index] = NormalizeDateValue(f, value);
    dateSet_ |= static_cast<uint16_t>(1u << i);
}

void ScheduleRecord::clearAll() {
    for (std::string& text : long_) text.clear();
    date_.fill(0);
    short_.fill(0);
    dateSet_ = 0;
    hasKept_ = false;
    keptStartDay_ = keptEndDay_ = 0;
    keptStart_ = keptEnd_ = 0;
    if (rare_) {
        rare_->sound.clear();
        rare_->unreadableTime.clear();
        rare_->importedUid.clear();
        rare_->rules = RecordRules{};
    }
}

void ScheduleRecord::clear(Field f) {
    const size_t i = static_cast<size_t>(f);
    const Slot slot = kSlots[i];
    switch (slot.kind) {
        case SlotKind::kShort:
            short_[slot.index] = 0;
            break;
        case SlotKind::kLong:
            long_[slot.index].clear();
            break;
        case SlotKind::kRare:
            if (rare_) rare_->sound.clear();
            break;
        case SlotKind::kDate:
            if (f == Field::Time && rare_) rare_->unreadableTime.clear();
            date_[slot.index] = 0;
            dateSet_ &= static_cast<uint16_t>(~(1u << i));
            break;
    }
}

static_assert([] {
    size_t texts = 0;
    for (const FieldInfo& info : kFields) texts += info.type == FieldType::Text;
    return texts == 10;
}());
// Every one-character field fits a ShortTexts number: at most two GBK bytes each.
static_assert([] {
    size_t shorts = 0;
    for (const FieldInfo& info : kFields) shorts += info.type == FieldType::Text && info.width <= 2;
    return shorts == 6;
}());

const std::string& ScheduleRecord::EmptyText() {
    static const std::string empty;
    return empty;
}

const RecordRules& ScheduleRecord::EmptyRules() {
    static const RecordRules empty;
    return empty;
}

bool operator==(const ScheduleRecord& a, const ScheduleRecord& b) {
    if (a.dateSet_ != b.dateSet_) return false;
    for (size_t i = 0; i < kFieldCount; ++i) {
        const Field f = kFields[i].field;
        if (a.text(f) != b.text(f)) return false;
        if ((a.dateSet_ & (1u << i)) &&
            a.date_[ScheduleRecord::kSlots[i].index] != b.date_[ScheduleRecord::kSlots[i].index])
            return false;
    }
    return a.madeDays() == b.madeDays() && a.rules() == b.rules();
}

}  // namespace quillet
