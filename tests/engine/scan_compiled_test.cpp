// The scan tick on compiled records against the scan written out field by field (the due scan
// reading each record's texts and dates, the roll-forward rolling every record through the
// record roll): on random tables and tick histories both write the same fields, queue the same
// rows in the same order and leave the same current record.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/helpers.h"
#include "engine/record_roll.h"
#include "engine/reminder_scan.h"
#include "engine/view_protocol.h"
#include "engine_test_util.h"

namespace quillet {
namespace {

using test::D;

const LunarYearList& Lunar() {
    return LunarYearList::BuiltIn();
}

// The due scan as it reads the record itself. A record already queued in this tick is marked
// again but not queued twice.
void ReferenceDueScan(ScheduleTable& schedule, DateValue now, PendingAlerts& pending,
                      const std::vector<std::string>& queuedThisTick = {}) {
    schedule.post();
    if (schedule.isEmpty()) return;
    std::vector<PendingAlert> queued;
    const DateValue today = DateOf(now);
    const int nowNumber = ClockNumber(FormatTimeText(now));
    const std::string markText = FormatDateTimeSep(now, DateSep());
    const DateValue markValue = ParseDateTimeLoose(markText, now);
    KeepCurrentRecord kept(schedule);
    for (size_t i = 0; i < schedule.recordCount(); ++i) {
        try {
            const ScheduleRecord& r = schedule.record(i);
            std::string active = r.text(Field::Active);
            bool expiredNow = false;
            if (!r.isPeriodic()) {
                const DateValue end = r.asDate(Field::EndDate, now);
                std::string state = active;
                if (end < now && state == kActiveOn) state = kActiveExpired;
                if (end >= now - 1 && state == kActiveExpired) state = kActiveOn;
                if (state != active) {
                    schedule.moveTo(i);
                    schedule.edit();
                    schedule.setText(Field::Active, state);
                    schedule.post();
                    expiredNow = state == kActiveExpired;
                    active = state;
                }
            }
            if (r.timeUnreadable()) continue;
            bool due = false;
            if (r.text(Field::Exact) != kMark) {
                if (!Trim(r.asText(Field::StartDate)).empty()) {
                    const Window w = StoredWindow(r, now);
                    const DateValue time = TimeOfRecord(r);
                    const int last =
                        wholist(w.start, w.end, time, r.asDate(Field::RemindedAt, now));
                    const int current = wholist(w.start, w.end, time, now);
                    due = last < current && (active == kActiveOn || expiredNow);
                }
            } else {
                const int recordNumber = ClockNumber(NormalizeClockText(r.asText(Field::Time)));
                const int d = nowNumber - recordNumber;
                due = today >= r.asDate(Field::StartDate, now) &&
                      today <= r.asDate(Field::EndDate, now) &&
                      Trim(r.asText(Field::RemindedAt)).empty() && d >= 0 && d <= 120 &&
                      active == kActiveOn;
            }
            if (!due) continue;
            schedule.moveTo(i);
            schedule.edit();
            schedule.setText(Field::RemindedAt, markText);
            schedule.post();
            if (ParseDateTimeLoose(schedule.record(i).asText(Field::RemindedAt), now) != markValue)
                continue;
            if (std::find(queuedThisTick.begin(), queuedThisTick.end(), r.text(Field::Key)) !=
                queuedThisTick.end())
                continue;
            queued.push_back(PendingAlert{r.text(Field::Subject), r.text(Field::Key), "0"});
        } catch (const std::exception&) {
            schedule.cancel();
        }
    }
    for (PendingAlert& row : queued) pending.rows.push_back(std::move(row));
}

// The scan's roll with the catch-up rules, every record through the record roll: a record
// that owes its reminder at now stays; one whose window lies wholly before the day 24 hours
// back and that would owe it in that day's window goes there; the others roll to the day.
void ReferenceCyc(ScheduleTable& schedule, DateValue now) {
    schedule.post();
    KeepCurrentRecord kept(schedule);
    RollSummary summary;
    const DateValue dayBack = DateOf(now - 1);
    for (size_t i = 0; i < schedule.recordCount(); ++i) {
        const ScheduleRecord& r = schedule.record(i);
        if (OwesReminder(r, now)) continue;
        try {
            const std::string& active = r.text(Field::Active);
            const Window stored = StoredWindow(r, now);
            if ((active == kActiveOn || active == kActivePaused) && r.text(Field::Exact) != kMark &&
                !r.timeUnreadable() && r.isPeriodic() &&
                !Trim(r.asText(Field::StartDate)).empty() && stored.end < dayBack) {
                const auto back = RollWindow(stored, RollFieldsOf(r, now, Lunar()), dayBack,
                                             Lunar(), RollRules::kCatchUp);
                if (back && back->start > stored.start &&
                    wholist(back->start, back->end, TimeOfRecord(r), now) >= 0) {
                    const MadeDays keep = DaysKeptByMove(r, now, Lunar());
                    schedule.moveTo(i);
                    MoveRecord(schedule, *back, keep);
                    continue;
                }
            }
        } catch (const std::exception&) {
            schedule.cancel();
        }
        RollRecordAt(schedule, i, DateOf(now), Lunar(), RollRules::kCatchUp, summary);
    }
}

void ReferenceScan(ScheduleTable& schedule, DateValue now, PendingAlerts& pending) {
    const size_t first = pending.size();
    ReferenceDueScan(schedule, now, pending);
    std::vector<std::string> queued;
    for (size_t i = first; i < pending.size(); ++i) queued.push_back(pending.rows[i].key);
    ReferenceCyc(schedule, now);
    ReferenceDueScan(schedule, now, pending, queued);
}

test::Rec RandomRecord(std::mt19937& rng, DateValue center, int serial) {
    auto pick = [&rng](std::initializer_list<const char*> values) {
        return std::string(values.begin()[rng() % values.size()]);
    };
    test::Rec r;
    r.active = pick({"√", "√", "√", "", "||", "▉"});
    r.subject = "事" + std::to_string(serial);
    r.content = pick({"", "", "【00月第2个】", "【00月第5个】", "【紧急】"});
    r.time = pick({"", "00:00:00", "08:00:00", "09:30:00", "12:00:00", "23:59:59", "08:59:30"});
    r.exact = rng() % 5 == 0 ? "√" : "";
    switch (rng() % 9) {
        case 0:
            r.yearly = pick({"√", "季", "农"});
            break;
        case 1:
            r.monthly = pick({"√", "农"});
            break;
        case 2:
            r.daily = pick({"√", "2", "3", "7", "abc"});
            break;
        case 3:
            r.weekly = pick({"一", "三", "日", "15", "60", "x"});
            break;
        case 4:
            r.yearly = "√";
            r.weekly = "二";
            break;  // two rules at once
        default:
            break;
    }
    const auto start = center + static_cast<double>(rng() % 120) - 60;
    r.start = rng() % 15 == 0 ? "" : FormatDateSep(start, "-");
    r.end = r.start.empty() ? "" : FormatDateSep(start + pick({"0", "0", "1", "3"})[0] - '0', "-");
    if (rng() % 4 == 0 && !r.start.empty())
        r.reminded = FormatDateSep(start - 1, "-") + " " + pick({"09:00:00", "23:00:00"});
    return r;
}

TEST(ScanOnCompiledRecords, WritesAndQueuesWhatTheFieldByFieldScanDoes) {
    std::mt19937 rng(1224);
    size_t queued = 0;
    for (int round = 0; round < 40; ++round) {
        const DateValue center = D("2012-02-20") + static_cast<double>(rng() % 4000);
        std::vector<ScheduleRecord> records;
        for (int i = 0; i < 60; ++i) {
            ScheduleRecord rec = test::Make(RandomRecord(rng, center, i));
            if (rng() % 30 == 0) rec.keepUnreadableTime("abc");
            records.push_back(std::move(rec));
        }
        ScheduleTable compiled;
        compiled.assign(records);
        ScheduleTable reference;
        reference.assign(records);
        compiled.moveTo(7);
        reference.moveTo(7);

        // Ticks of a few days, with gaps (the computer off) and seconds apart.
        DateValue now = center - 3 + 0.3;
        FakeClock clock(now);
        for (int tick = 0; tick < 60; ++tick) {
            now += rng() % 6 == 0 ? static_cast<double>(rng() % 9) / 4 : (rng() % 90) * kOneSecond;
            clock.set(now);
            PendingAlerts a, b;
            Scan(compiled, clock, Lunar(), false, a, nullptr);
            ReferenceScan(reference, now, b);
            ASSERT_EQ(a.rows, b.rows) << "round " << round << " tick " << tick;
            ASSERT_EQ(compiled.records(), reference.records()) << "round " << round;
            ASSERT_EQ(compiled.recNo(), reference.recNo());
            queued += a.size();
            // Now and then the user edits a record between ticks.
            if (tick % 7 == 3) {
                for (ScheduleTable* t : {&compiled, &reference}) {
                    t->moveTo(static_cast<size_t>(tick % 60));
                    t->setText(Field::Active, tick % 2 ? "√" : "||");
                    t->setText(Field::Daily, tick % 3 ? "" : "√");
                }
            }
        }
    }
    EXPECT_GT(queued, 300u);
}

// A table large enough for the roll to look at its records in parts on threads first.
TEST(ScanOnCompiledRecords, ALargeTableLookedAtInPartsWritesWhatTheFieldByFieldScanDoes) {
    std::mt19937 rng(20270102);
    const DateValue center = D("2026-01-14");
    std::vector<ScheduleRecord> records;
    for (int i = 0; i < 12000; ++i) records.push_back(test::Make(RandomRecord(rng, center, i)));
    ScheduleTable compiled;
    compiled.assign(records);
    ScheduleTable reference;
    reference.assign(records);
    size_t queued = 0;
    DateValue now = center - 2 + 0.3;
    FakeClock clock(now);
    for (const double step : {0.0, 30 * kOneSecond, 0.75, 2.5, 40 * kOneSecond, 9.0}) {
        now += step;
        clock.set(now);
        PendingAlerts a, b;
        Scan(compiled, clock, Lunar(), false, a, nullptr);
        ReferenceScan(reference, now, b);
        ASSERT_EQ(a.rows, b.rows) << "at " << now;
        ASSERT_EQ(compiled.records(), reference.records()) << "at " << now;
        queued += a.size();
    }
    EXPECT_GT(queued, 1000u);
}

}  // namespace
}  // namespace quillet
