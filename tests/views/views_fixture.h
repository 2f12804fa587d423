// A schedule table, fake services at a fixed moment, the editor page (for open and quick add)
// and the links of a calendar page, recording what the page asked of the program.
#pragma once

#include <QApplication>
#include <string>
#include <vector>

#include "calendar/holidays.h"
#include "calendar/lunar_year_list.h"
#include "commands/month_page_model.h"
#include "core/helpers.h"
#include "data/schedule_table.h"
#include "data/settings.h"
#include "editor/editor_page.h"
#include "engine/alert_lists.h"
#include "platform/fakes/fake_services.h"
#include "views/view_links.h"

namespace quillet::views::test {

// For the tests of the views' colours and festival rows as they are without any official days
// off: no arrangement is in force while one lives.
struct WithoutHolidays {
    WithoutHolidays() { PutHolidaysInForce(HolidayCalendar()); }
    ~WithoutHolidays() { PutHolidaysInForce(HolidayCalendar::Shipped()); }
    WithoutHolidays(const WithoutHolidays&) = delete;
    WithoutHolidays& operator=(const WithoutHolidays&) = delete;
};

inline DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

// How a test record differs from a one-off, active record at noon.
struct Rec {
    std::string subject;
    DateValue start = 0;
    DateValue end = 0;
    std::string active = "√";
    std::string yearly, monthly, daily, weekly;
    std::string content;
    std::string sound;
};

struct ViewFixture {
    // Thursday 2012-04-05, 10:00.
    FakeServices fake{EncodeDate(2012, 4, 5) + EncodeTime(10, 0, 0), 123456};
    ScheduleTable table;
    ScanBusy scanBusy;
    int scanRestarts = 0;
    int backups = 0;
    int stores = 0;  // writes of user.cds
    int othersRebuilt = 0;
    std::vector<int> miniRefreshes;
    std::vector<DayPreview> previews;
    bool lunarCaptions = false;
    FilterBoxSettings boxes;
    editor::EditorEnvironment env{table,
                                  LunarYearList::BuiltIn(),
                                  fake.services(),
                                  scanBusy,
                                  [this] { ++scanRestarts; },
                                  [this] {
                                      ++backups;
                                      return std::string();
                                  },
                                  {},
                                  {},
                                  {},
                                  {},
                                  [this] {
                                      ++stores;
                                      return std::string();
                                  }};
    editor::EditorPage editor{env};

    ViewFixture() { boxes.stopped = true; }

    ViewLinks links() {
        ViewLinks l{env};
        l.editorCommands = [this] { return &editor.commands(); };
        l.tableChanged = [this] { ++othersRebuilt; };
        l.restartMiniCalendarRefresh = [this](int ms) { miniRefreshes.push_back(ms); };
        l.lunarCaptions = [this] { return lunarCaptions; };
        l.previewDay = [this](const DayPreview& p) { previews.push_back(p); };
        return l;
    }

    // Appends a record as the table files hold it; its key is the subject + "-key".
    void add(const Rec& r) {
        table.append();
        table.setText(Field::Active, r.active);
        table.setText(Field::Subject, r.subject);
        table.setText(Field::Content, r.content);
        table.setDate(Field::StartDate, r.start);
        table.setDate(Field::EndDate, r.end ? r.end : r.start);
        table.setDate(Field::Time, EncodeTime(12, 0, 0));
        table.setText(Field::Yearly, r.yearly);
        table.setText(Field::Monthly, r.monthly);
        table.setText(Field::Daily, r.daily);
        table.setText(Field::Weekly, r.weekly);
        table.setText(Field::SoundPath, r.sound);
        table.setText(Field::Key, r.subject + "-key");
        table.post();
    }
    std::vector<std::string> subjects() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < table.recordCount(); ++i)
            out.push_back(table.record(i).text(Field::Subject));
        return out;
    }
};

inline std::vector<std::string> Texts(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& s : list) out.push_back(s.toStdString());
    return out;
}

}  // namespace quillet::views::test
