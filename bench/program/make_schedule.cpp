// make_schedule: writes a schedule of n generated records into a program folder's user.cds and
// user_bak.cds, through the program's own table-file code, for measuring the running program
// with a large table (bench/program/measure).
//   make_schedule FOLDER N [SEED] [unrolled]
// The records lie around today: one-off reminders from 30 days back to 400 days ahead (none
// today), every tenth weekly on a weekday other than today's, every thousandth yearly, at
// random times of day; the past ones were reminded and are marked expired, every other later
// one was reminded the day before.
// Nothing falls due today, so that no reminder window comes while the program is measured;
// the scan still goes through them all. "unrolled" puts the weekly records on random days of
// the whole span instead and leaves the past one-offs unmarked, as a table that was never
// rolled forward nor scanned (the start-up roll moves the weekly ones, those it moves out of
// yesterday are reminded at once, and the first scan marks the past ones).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

#include "core/clock.h"
#include "core/date_value.h"
#include "data/schedule_record.h"
#include "data/table_files.h"

int main(int argc, char** argv) {
    using namespace quillet;
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_schedule FOLDER N [SEED] [unrolled]\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    const long n = std::strtol(argv[2], nullptr, 10);
    if (n < 0) return 2;
    std::mt19937 random(argc > 3 ? static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)) : 19u);
    const bool unrolled = argc > 4 && std::string(argv[4]) == "unrolled";
    const SystemClock clock;
    const DateValue today = static_cast<double>(static_cast<long>(clock.now()));
    // Monday first; day 0 (1899-12-30) was a Saturday.
    static const char* const kWeekdays[] = {"一", "二", "三", "四", "五", "六", "日"};
    const long todayIndex = (static_cast<long>(today) + 5) % 7;

    ScheduleTable table;
    for (long i = 0; i < n; ++i) {
        const std::string subject = "日程 " + std::to_string(i) + " 例会";
        const bool weekly = i % 10 == 0;
        const bool yearly = i % 1000 == 500;
        // Periodic records stand on their next occurrence after today, as the roll leaves
        // them: a window the start-up roll moves loses its reminded mark, and one of
        // yesterday would then be owed at once.
        const long ahead = weekly ? 1 + static_cast<long>(random() % 6) : 0;
        long offset = static_cast<long>(random() % 430) - 30;
        if (yearly && offset < 0) offset = -offset;
        const DateValue day = today + static_cast<double>(weekly && !unrolled ? ahead
                                                          : offset >= 0       ? offset + 1
                                                                              : offset);
        table.append();
        // A one-off whose day has passed is marked expired by the scan; a table in use has
        // that mark on every such record already (a fresh, unrolled one has it on none: the
        // first scan then marks thousands and writes them).
        const bool past = !weekly && offset < 0;
        table.setText(Field::Active, past && !unrolled ? "▉" : "√");
        table.setText(Field::Subject, subject);
        table.setText(Field::Content, "会议室 A301\r\n带上周报和下周计划\r\n【普通】");
        table.setDate(Field::StartDate, day);
        table.setDate(Field::EndDate, day);
        const DateValue time =
            EncodeTime(static_cast<int>(random() % 24), static_cast<int>(random() % 60), 0);
        table.setDate(Field::Time, time);
        if (weekly) table.setText(Field::Weekly, kWeekdays[(todayIndex + ahead) % 7]);
        if (yearly) table.setText(Field::Yearly, "√");
        if ((!weekly || unrolled) && offset < 0)
            table.setDate(Field::RemindedAt, clock.now());
        else if (i % 2)
            table.setDate(Field::RemindedAt, day - 1 + EncodeTime(9, 30, 10));
        table.setText(Field::Key, MakeRecordKey(subject, 100000u + static_cast<uint32_t>(i)));
        table.post();
    }
    const TableFiles files(folder);
    for (const auto& file : {files.user(), files.backup()}) {
        const FileResult written = WriteTableFile(file, table);
        if (!written) {
            std::fprintf(stderr, "%s\n", written.message.c_str());
            return 1;
        }
    }
    std::printf("%ld records in %s\n", n, files.user().string().c_str());
    return 0;
}
