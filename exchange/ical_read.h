// The parts of reading an iCalendar file that come before its events become records: the
// checks of the text before libical parses it, the texts and times of a property as a record
// keeps them, and a recurrence rule as the fields of one of our rules.
#pragma once

#include <libical/ical.h>

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "calendar/lunar_year_list.h"
#include "core/date_value.h"
#include "engine/lunar_rules.h"

namespace quillet::exchange {

// Why the text is not an iCalendar file we read (too large, not UTF-8, cut short); empty when
// it may be parsed.
std::string CheckText(std::string_view text);

// The text with every line of too many parameters tamed (see TamedLine).
std::string TameParameters(std::string_view text);

// One line of text: control characters become blanks, blanks at the ends go.
std::string OneLine(std::string_view s);

// Several lines joined by CR LF, as 内容 keeps them; other control characters are dropped.
std::string Lines(std::string_view s);

// A text that names an address by its scheme (file:, javascript:, http: ...), not a path.
bool HasScheme(std::string_view s);

struct Moment {
    DateValue day = 0;
    DateValue time = 0;
    bool isDate = false;
};

// The machine's local time of a moment (seconds since 1970, UTC).
icaltimetype MachineTime(std::time_t when);

// A date-time as a local day and time; why not, in reason. A time of another zone is the
// machine's time of the same moment (a recurring one only where the two zones keep the same
// offsets over its span, and its day stays the same); what changed goes to changes.
std::optional<Moment> LocalMoment(icalproperty* prop, bool recurring, std::string& reason,
                                  std::string* changes = nullptr);

struct Mapped {
    std::string yearly, monthly, daily, weekly;
    std::string tag;   // the n-th-weekday tag line to add to 内容
    int startDay = 0;  // made day, monthly / quarterly / yearly
    int endDay = 0;    // the window's last day of month, where the rule lists its days
    bool lunar = false;
    std::optional<LunarMeaning> lunarMeaning;  // the lunar date a lunar rule means
    RecordLunarChoice lunarChoice;             // and its choices
    // The window is the day before DTSTART: the "0th" weekday of every month, whose window on
    // a first of the month would leave that first out (its own weekday).
    bool dayBefore = false;
    // The rule has days beside it: the March 1sts of leap years (RDATEs), as we write them.
    bool leapMarchFirsts = false;
};

int DaysInMonth(int year, int month);

// The fields of our rule for an RRULE starting on dtstart; nothing, with the reason, when no
// rule of ours means the same days.
std::optional<Mapped> MapRule(const icalrecurrencetype& rr, DateValue dtstart,
                              const LunarYearList& lunar, std::string& reason);

}  // namespace quillet::exchange
