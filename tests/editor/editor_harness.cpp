// A small window for looking at the editor page and the schedule list by eye: the two pages of
// the main window's notebooks, stacked, over a table with one record of each kind. Uses the
// platform fakes, so nothing of the machine is touched; message boxes are printed instead.
#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "calendar/lunar_year_list.h"
#include "core/helpers.h"
#include "data/schedule_table.h"
#include "editor/editor_page.h"
#include "editor/schedule_list_page.h"
#include "engine/alert_lists.h"
#include "platform/fakes/fake_services.h"

using namespace quillet;

namespace {

void Add(ScheduleTable& t, const char* active, const char* subject, DateValue start, DateValue end,
         const char* yearly, const char* monthly, const char* daily, const char* weekly,
         const char* text = "") {
    t.append();
    t.setText(Field::Active, active);
    t.setText(Field::Subject, subject);
    t.setText(Field::Content, text);
    t.setDate(Field::StartDate, start);
    t.setDate(Field::EndDate, end);
    t.setDate(Field::Time, EncodeTime(9, 30, 0));
    t.setText(Field::Yearly, yearly);
    t.setText(Field::Monthly, monthly);
    t.setText(Field::Daily, daily);
    t.setText(Field::Weekly, weekly);
    t.setText(Field::Key, MakeRecordKey(subject, static_cast<uint32_t>(t.recordCount() + 1000)));
    t.post();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const DateValue today = EncodeDate(2012, 4, 5);
    FakeServices fake(today + EncodeTime(10, 0, 0));
    ScheduleTable table;
    Add(table, "√", "周会", today + 2, today + 2, "", "", "", "六", "【00月第2个】\r\n");
    Add(table, "√", "交房租", EncodeDate(2012, 4, 25), EncodeDate(2012, 4, 25), "", "√", "", "");
    Add(table, "||", "妈妈生日(农历)", EncodeDate(2012, 9, 10), EncodeDate(2012, 9, 10), "农", "",
        "", "", "【紧急】\r\n");
    Add(table, "", "吃药", today, today, "", "", "√", "");
    Add(table, "▉", "牙医", today - 3, today - 3, "", "", "", "");
    Add(table, "√", "季度报告", EncodeDate(2012, 6, 28), EncodeDate(2012, 6, 30), "季", "", "", "");
    table.moveTo(2);
    ScanBusy busy;
    editor::EditorEnvironment env{table,
                                  LunarYearList::BuiltIn(),
                                  fake.services(),
                                  busy,
                                  {},
                                  [] { return std::string(); },
                                  {},
                                  {},
                                  {},
                                  {},
                                  {}};

    QWidget window;
    window.setWindowTitle("Quillet editor");
    auto* layout = new QVBoxLayout(&window);
    auto* upper = new QTabWidget;
    auto* lower = new QTabWidget;
    auto* page = new editor::EditorPage(env);
    upper->addTab(page, "提醒内容");
    upper->addTab(new QWidget, "倒计时");
    upper->addTab(new QWidget, "选 项");
    auto* list = new editor::ScheduleListPage(env, [page] { page->loadCurrent(); }, {});
    lower->addTab(list, "Quillet列表");
    lower->addTab(new QWidget, "单日[日程查询]");
    lower->addTab(new QWidget, "单月[日程查询]");
    layout->addWidget(upper);
    layout->addWidget(lower, 1);
    window.resize(980, 640);
    window.show();
    // Show the editor holding the selected record, as after a double-click on the list.
    page->loadCurrent();
    QTimer report;
    QObject::connect(&report, &QTimer::timeout, [&] {
        for (const std::string& text : fake.dialogs.informationTexts())
            std::printf("message: %s\n", text.c_str());
        fake.dialogs.shown.clear();
        std::fflush(stdout);
    });
    report.start(500);
    return app.exec();
}
