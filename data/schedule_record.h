// ScheduleRecord: one reminder of the schedule with its fourteen fields. This header is the one
// place that names the fields, their types and GBK byte widths, and every fixed value a field
// may hold (activation states, recurrence values, tags, the record key and its reserved texts).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/clock.h"
#include "core/date_value.h"
#include "data/record_rules.h"
#include "data/short_texts.h"

namespace quillet {

// The fields in stored order. The enum is the fast way in (an array index); the Chinese names
// below are what files, columns and the rest of the program's rules speak of.
enum class Field : uint8_t {
    Active,      // 激活
    Subject,     // 主题
    Content,     // 内容
    StartDate,   // 开始日期
    EndDate,     // 结束日期
    Time,        // 时间
    Exact,       // 当时
    Yearly,      // 每年
    Monthly,     // 每月
    Daily,       // 每天
    Weekly,      // 每周
    SoundPath,   // 声音地址
    RemindedAt,  // 已提醒日期时间
    Key,         // 标记
};
inline constexpr size_t kFieldCount = 14;

enum class FieldType : uint8_t { Text, Date, Time, DateTime };

struct FieldInfo {
    Field field;
    std::string_view name;  // the Chinese field and column name
    FieldType type;
    uint16_t width;             // GBK (GB18030) bytes for text fields, 0 for the others
    std::string_view typeName;  // as stored in the files' field table
};

namespace field_name {
inline constexpr std::string_view kActive = "激活";
inline constexpr std::string_view kSubject = "主题";
inline constexpr std::string_view kContent = "内容";
inline constexpr std::string_view kStartDate = "开始日期";
inline constexpr std::string_view kEndDate = "结束日期";
inline constexpr std::string_view kTime = "时间";
inline constexpr std::string_view kExact = "当时";
inline constexpr std::string_view kYearly = "每年";
inline constexpr std::string_view kMonthly = "每月";
inline constexpr std::string_view kDaily = "每天";
inline constexpr std::string_view kWeekly = "每周";
inline constexpr std::string_view kSoundPath = "声音地址";
inline constexpr std::string_view kRemindedAt = "已提醒日期时间";
inline constexpr std::string_view kKey = "标记";
}  // namespace field_name

inline constexpr std::array<FieldInfo, kFieldCount> kFields = {{
    {Field::Active, field_name::kActive, FieldType::Text, 2, "text"},
    {Field::Subject, field_name::kSubject, FieldType::Text, 80, "text"},
    {Field::Content, field_name::kContent, FieldType::Text, 1000, "text"},
    {Field::StartDate, field_name::kStartDate, FieldType::Date, 0, "date"},
    {Field::EndDate, field_name::kEndDate, FieldType::Date, 0, "date"},
    {Field::Time, field_name::kTime, FieldType::Time, 0, "time"},
    {Field::Exact, field_name::kExact, FieldType::Text, 2, "text"},
    {Field::Yearly, field_name::kYearly, FieldType::Text, 2, "text"},
    {Field::Monthly, field_name::kMonthly, FieldType::Text, 2, "text"},
    {Field::Daily, field_name::kDaily, FieldType::Text, 2, "text"},
    {Field::Weekly, field_name::kWeekly, FieldType::Text, 2, "text"},
    {Field::SoundPath, field_name::kSoundPath, FieldType::Text, 300, "text"},
    {Field::RemindedAt, field_name::kRemindedAt, FieldType::DateTime, 0, "datetime"},
    {Field::Key, field_name::kKey, FieldType::Text, 150, "text"},
}};

constexpr const FieldInfo& InfoOf(Field f) {
    return kFields[static_cast<size_t>(f)];
}
constexpr bool IsTextField(Field f) {
    return InfoOf(f).type == FieldType::Text;
}
// The field of a Chinese name; nothing for a name that is not one of the fourteen.
std::optional<Field> FieldByName(std::string_view name);

// The columns of the main window's list grid, in their order (内容 and 标记 are hidden).
inline constexpr std::array<Field, 12> kGridColumns = {
    Field::Active, Field::Subject, Field::StartDate,  Field::EndDate,
    Field::Time,   Field::Exact,   Field::Yearly,     Field::Monthly,
    Field::Daily,  Field::Weekly,  Field::RemindedAt, Field::SoundPath};

// 激活: only kActiveOn is ever reminded.
inline constexpr std::string_view kActiveOn = "√";
inline constexpr std::string_view kActiveStopped = "";
inline constexpr std::string_view kActiveExpired = "▉";
inline constexpr std::string_view kActivePaused = "||";

// Recurrence values. kMark ("√") is the yes of 当时, 每年, 每月 and 每天 alike.
inline constexpr std::string_view kMark = "√";
inline constexpr std::string_view kLunar = "农";      // 每年 and 每月
inline constexpr std::string_view kQuarterly = "季";  // 每年
// 每周: one weekday glyph "日" (Sunday) ... "六" (Saturday), or one of the day sets.
inline constexpr std::array<std::string_view, 7> kWeekdayGlyphs = {"日", "一", "二", "三",
                                                                   "四", "五", "六"};
inline constexpr std::string_view kMondayToFriday = "15";
inline constexpr std::string_view kMondayToSaturday = "16";
inline constexpr std::string_view kWeekend = "60";

// Tags in 内容.
inline constexpr std::string_view kTagUrgent = "【紧急】";
inline constexpr std::string_view kTagFairlyUrgent = "【较急】";
inline constexpr std::string_view kTagNormal = "【普通】";
inline constexpr std::string_view kTagShutdown = "【关机】";
inline constexpr std::string_view kTagRestart = "【重启】";
inline constexpr std::string_view kTagNthWeekdayTemplate = "【00月第2个】";

// Record keys: subject + kKeySeparator + tick count + ")". The separator is seven GBK bytes:
// an ideographic space, two full-width hyphens and an ASCII parenthesis.
inline constexpr std::string_view kKeySeparator = "　－－(";
// Texts that are never keys: no record loaded in the editor, a consumed pending reminder.
inline constexpr std::string_view kNoRecordKey = "xx@@xx@";
inline constexpr std::string_view kConsumedKey = "xxx";

std::string MakeRecordKey(std::string_view subject, uint32_t tickCount);
std::string MakeRecordKey(std::string_view subject, const Clock& clock);

// Periodic: 每年 "√", "季" or "农", or 每月 "√" or "农", or 每天 or 每周 not empty.
bool IsPeriodic(std::string_view yearly, std::string_view monthly, std::string_view daily,
                std::string_view weekly);

// The days of the month a record's window was made with (start and end day, 1..31). A window
// is all that the fourteen fields keep, and a short month cuts it (the 31st becomes the 30th or
// the 28th); the monthly, quarterly and yearly rules take the days from here to put the window
// back in longer months. Kept beside the fields, in a table of its own in the table files.
struct MadeDays {
    int start = 0;
    int end = 0;
    friend bool operator==(const MadeDays&, const MadeDays&) = default;
};

// What a damaged 时间 shows in the list and the views: the stored text, then this mark (the text
// first, so that a narrow column still shows what is stored).
inline constexpr std::string_view kUnreadableTimeMark = "（无法读取）";

// One record: its text values and an array of date values indexed by Field, so that a scan
// reads a field without any lookup or parsing. Dates and times are held as values with an
// explicit empty state; the text form of a date field is made on request. A large table holds
// hundreds of thousands of records, so a record keeps its texts in the least memory that gives
// callers the same strings: the one-character fields as numbers of ShortTexts, 主题, 内容 and
// 标记 as strings of their own, and what is nearly always empty (声音地址, an unreadable 时间,
// the imported UID) in a part of its own that only records with such a value have.
class ScheduleRecord {
  public:
    ScheduleRecord() = default;
    ScheduleRecord(const ScheduleRecord& other);
    ScheduleRecord& operator=(const ScheduleRecord& other);
    ScheduleRecord(ScheduleRecord&&) noexcept = default;
    ScheduleRecord& operator=(ScheduleRecord&&) noexcept = default;

    // The stored text of a text field (empty for a date field: use asText).
    // (时间 holding a text no reading understands gives that text.)
    const std::string& text(Field f) const {
        const Slot slot = kSlots[static_cast<size_t>(f)];
        switch (slot.kind) {
            case SlotKind::kShort:
                return ShortTexts::Text(short_[slot.index]);
            case SlotKind::kLong:
                return long_[slot.index];
            case SlotKind::kRare:
                return rare_ ? rare_->sound : EmptyText();
            case SlotKind::kDate:
                break;
        }
        return f == Field::Time && rare_ ? rare_->unreadableTime : EmptyText();
    }
    // The value of a date, time or date-time field; nothing when empty or for a text field.
    std::optional<DateValue> date(Field f) const {
        const size_t i = static_cast<size_t>(f);
        if (!(dateSet_ & (1u << i))) return std::nullopt;
        return date_[kSlots[i].index];
    }
    bool isEmpty(Field f) const;

    // Any field as text: text fields as stored; 开始日期/结束日期 as FormatDateSep with DateSep,
    // 时间 as hh:mm:ss, 已提醒日期时间 as FormatDateTimeSep with DateSep; empty as "".
    std::string asText(Field f) const;
    // Any date field as a DateValue the way readers take it: the text form read back with
    // ParseDateLoose (开始日期, 结束日期, 时间) or ParseDateTimeLoose (已提醒日期时间), so an
    // empty date gives now minus 365 days. A text field's text is parsed the same way.
    DateValue asDate(Field f, DateValue now) const;

    // Sets a text field, cut at a character boundary to the field's GBK width. For a date
    // field the text is read (either date separator; "" empties the field); returns false
    // and leaves the field alone when it cannot be read.
    bool setText(Field f, std::string_view value);
    // Sets a date field: 开始日期/结束日期 keep the day, 时间 the time of day, 已提醒日期时间 the
    // date-time, each to the whole second as stored in the files. Ignored for a text field.
    void setDate(Field f, DateValue value);
    void clear(Field f);
    // Every field, the kept days and the imported UID emptied, keeping the capacity the texts
    // took (a record reused for one row after another).
    void clearAll();

    // Sets 时间 from a text found in a file that no reading understands (twelve-hour texts
    // are read by setText): the text is kept as it stands, so that the next save writes it
    // back, and the field has no value. Such a record is never reminded at a time of our
    // making; the list and the views show it marked (kUnreadableTimeMark).
    void keepUnreadableTime(std::string_view text);
    // 时间 holds a text that could not be read (asText gives that text).
    bool timeUnreadable() const { return rare_ && !rare_->unreadableTime.empty(); }

    // The days the record's window was made with: the kept ones while the window is still the
    // one they were kept for, else the days of the window as it stands (a record added or
    // changed by the editor, or by a program that does not keep them, starts afresh from its
    // window). {0, 0} without a window.
    MadeDays madeDays() const;
    // Keeps days for the window the record holds now (the roll, after moving it).
    void keepMadeDays(MadeDays days);
    // The kept days with the window they were kept for, as stored in the files.
    struct KeptDays {
        MadeDays days;
        DateValue windowStart = 0;
        DateValue windowEnd = 0;
    };
    std::optional<KeptDays> keptDays() const {
        if (!hasKept_) return std::nullopt;
        return KeptDays{MadeDays{keptStartDay_, keptEndDay_}, keptStart_, keptEnd_};
    }
    // Days outside 1..31 are not kept (as keepMadeDays).
    void setKeptDays(std::optional<KeptDays> kept);

    // The UID of the calendar event the record was imported from (empty for records made
    // here), kept so that importing the same file again adds nothing. Not one of the fields:
    // it travels with the record and is stored beside the schedule, as the made days are.
    const std::string& importedUid() const { return rare_ ? rare_->importedUid : EmptyText(); }
    void setImportedUid(std::string uid);

    // How the record recurs beyond its fields (see RecordRules); the default for nearly every
    // record. Travels with the record like the imported UID and is compared by ==.
    const RecordRules& rules() const { return rare_ ? rare_->rules : EmptyRules(); }
    void setRules(RecordRules rules);

    bool isPeriodic() const {
        return IsPeriodic(text(Field::Yearly), text(Field::Monthly), text(Field::Daily),
                          text(Field::Weekly));
    }

    friend bool operator==(const ScheduleRecord& a, const ScheduleRecord& b);

  private:
    // Where each field is kept: the one-character text fields (all of GBK width 2) in short_,
    // 主题, 内容 and 标记 in long_, 声音地址 in rare_, the date fields in date_.
    enum class SlotKind : uint8_t { kShort, kLong, kRare, kDate };
    struct Slot {
        SlotKind kind;
        uint8_t index;
    };
    static constexpr size_t kShortFieldCount = 6;
    static constexpr size_t kLongFieldCount = 3;
    static constexpr size_t kDateFieldCount = 4;
    static constexpr std::array<Slot, kFieldCount> kSlots = [] {
        std::array<Slot, kFieldCount> where{};
        uint8_t shorts = 0, longs = 0, dates = 0;
        for (size_t i = 0; i < kFieldCount; ++i) {
            const FieldInfo& info = kFields[i];
            if (info.type != FieldType::Text)
                where[i] = {SlotKind::kDate, dates++};
            else if (info.width <= 2)
                where[i] = {SlotKind::kShort, shorts++};
            else if (info.field == Field::SoundPath)
                where[i] = {SlotKind::kRare, 0};
            else
                where[i] = {SlotKind::kLong, longs++};
        }
        return where;
    }();
    static const std::string& EmptyText();
    static const RecordRules& EmptyRules();

    // What nearly every record leaves empty.
    struct Rare {
        std::string sound;           // 声音地址
        std::string unreadableTime;  // 时间 as found in a file when no reading understands it
        std::string importedUid;
        RecordRules rules;
    };
    Rare& rare();

    std::array<std::string, kLongFieldCount> long_;
    std::array<DateValue, kDateFieldCount> date_{};
    std::array<uint32_t, kShortFieldCount> short_{};  // ShortTexts numbers
    uint16_t dateSet_ = 0;
    // The kept days (KeptDays), in the padding the numbers above leave.
    uint8_t keptStartDay_ = 0;
    uint8_t keptEndDay_ = 0;
    bool hasKept_ = false;
    DateValue keptStart_ = 0;
    DateValue keptEnd_ = 0;
    std::unique_ptr<Rare> rare_;
};

// The stored form of a date value in the files and the values' canonical forms:
// "YYYY-MM-DD", "hh:mm:ss", "YYYY-MM-DD hh:mm:ss".
std::string StoredDateText(Field f, DateValue value);
// Reads a stored or typed date text with either separator: nothing when it cannot be read. A
// 时间 text in twelve-hour form (上午/下午/AM/PM) is read as its 24-hour time.
std::optional<DateValue> ReadDateText(Field f, std::string_view text);
// The value as a date field keeps it (day, time of day or date-time to the whole second).
DateValue NormalizeDateValue(Field f, DateValue value);

}  // namespace quillet
