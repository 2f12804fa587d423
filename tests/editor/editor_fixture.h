// A schedule table, fake platform services at a fixed moment and an editor environment that
// records what the editor asked of the main window.
#pragma once

#include <QApplication>
#include <QWidget>
#include <string>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "commands/editor_commands.h"
#include "core/helpers.h"
#include "data/schedule_table.h"
#include "engine/alert_lists.h"
#include "platform/fakes/fake_services.h"

namespace quillet::editor::test {

inline DateValue D(int y, int m, int d) {
    return EncodeDate(y, m, d);
}

struct EditorFixture {
    // Thursday 2012-04-05, 10:00.
    FakeServices fake{EncodeDate(2012, 4, 5) + EncodeTime(10, 0, 0), 123456};
    ScheduleTable table;
    ScanBusy scanBusy;
    int scanRestarts = 0;
    int backups = 0;
    int editorShown = 0;
    std::vector<DateValue> refreshed;
    std::string backupError;
    // Every write of user.cds: the table as it stood, and how many messages had been shown.
    struct Stored {
        std::vector<ScheduleRecord> records;
        size_t messagesBefore;
    };
    std::vector<Stored> stored;
    std::string storeError;
    EditorEnvironment env{table,
                          LunarYearList::BuiltIn(),
                          fake.services(),
                          scanBusy,
                          [this] { ++scanRestarts; },
                          [this] {
                              ++backups;
                              return backupError;
                          },
                          [this] { ++editorShown; },
                          [this](DateValue end) { refreshed.push_back(end); },
                          {},
                          {},
                          [this] {
                              stored.push_back({table.records(), fake.dialogs.shown.size()});
                              return storeError;
                          }};

    // A record appended as the table files would hold it.
    void addRecord(const std::string& subject, const std::string& key, DateValue start,
                   DateValue end, const std::string& active = "√", const std::string& yearly = "",
                   const std::string& monthly = "", const std::string& daily = "",
                   const std::string& weekly = "") {
        table.append();
        table.setText(Field::Active, active);
        table.setText(Field::Subject, subject);
        table.setDate(Field::StartDate, start);
        table.setDate(Field::EndDate, end);
        table.setDate(Field::Time, EncodeTime(12, 0, 0));
        table.setText(Field::Yearly, yearly);
        table.setText(Field::Monthly, monthly);
        table.setText(Field::Daily, daily);
        table.setText(Field::Weekly, weekly);
        table.setText(Field::Key, key);
        table.post();
    }

    std::vector<std::string> keys() const {
        std::vector<std::string> out;
        for (size_t i = 0; i < table.recordCount(); ++i)
            out.push_back(table.record(i).text(Field::Key));
        return out;
    }
};

template <typename W>
W* Find(QWidget* root, const char* name) {
    return root->findChild<W*>(QString::fromUtf8(name));
}

}  // namespace quillet::editor::test
