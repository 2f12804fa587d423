// The desk calendar offscreen: the eight headers (text, colours, festival tips), the record
// lists with the festival row and DeskDayKeys, paging and "今 天", the day notes written,
// deleted and kept per day across paging, a note that cannot be written staying in its box, a
// note file that cannot be decoded left alone, the list commands by key and the header's
// double click.
#include "views/desk_calendar.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QAction>
#include <QCheckBox>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringListModel>
#include <QToolButton>
#include <filesystem>
#include <fstream>

#include "core/gb18030.h"
#include "tests/views/views_fixture.h"
#include "views/page_widgets.h"

namespace quillet::views::test {
namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void WriteFile(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

class DeskCalendarTest : public ::testing::Test, public ViewFixture {
  public:
    DeskCalendarTest() {
        std::string pattern = (fs::temp_directory_path() / "quillet-desk-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        deskBoxes.stopped = false;
    }
    ~DeskCalendarTest() override {
        desk.reset();
        fs::remove_all(dir);
    }
    void make() {
        WindowLinks l{links()};
        l.notesFolder = [this] { return dir / "记事"; };
        l.bringMainWindow = [this] { ++broughtBack; };
        l.setMonthPageDate = [this](DateValue d) { monthPageDates.push_back(d); };
        l.monthChangeRequest = [this] { ++monthRequests; };
        l.monthPageShowing = [] { return false; };
        l.showMonthPageTab = [this] { ++monthTabShown; };
        l.saveViewFilters = [this] {
            ++filterSaves;
            return std::string();
        };
        desk = std::make_unique<DeskCalendar>(std::move(l), deskBoxes, festivals);
    }
    std::vector<std::string> rows(int block) {
        return Texts(static_cast<QStringListModel*>(desk->list(block)->model())->stringList());
    }
    fs::path note(const char* name) { return dir / "记事" / name; }
    void type(int block, const char* text) { desk->noteBox(block)->setPlainText(Q(text)); }
    QString shown(int block) { return desk->noteBox(block)->toPlainText(); }
    void click(const char* button) { desk->findChild<QPushButton*>(button)->click(); }
    DateValue first() { return desk->model().firstDate(fake.clock.now()); }
    QAction* item(const char* caption) {
        for (QAction* a : desk->listMenu()->actions())
            if (a->text() == QString::fromUtf8(caption)) return a;
        ADD_FAILURE() << caption;
        return nullptr;
    }

    fs::path dir;
    FilterBoxSettings deskBoxes;
    bool festivals = true;
    std::unique_ptr<DeskCalendar> desk;
    int broughtBack = 0, monthRequests = 0, monthTabShown = 0, filterSaves = 0;
    std::vector<DateValue> monthPageDates;
};

TEST_F(DeskCalendarTest, OpensOnEightDaysWithHeadersInTheirColours) {
    const WithoutHolidays ordinaryWeeks;  // the 清明, 元旦 and 劳动节 days off aside
    make();
    desk->openAt(D(2010, 4, 3));  // a Saturday
    EXPECT_EQ(desk->size(), QSize(467, 611));
    EXPECT_EQ(desk->windowTitle(), QStringLiteral("8天日程 记事 台历"));
    EXPECT_EQ(T(desk->header(0)->text()), "2010-04-03    农:二月十九   周六");
    EXPECT_EQ(first(), D(2010, 4, 3));
    for (int i = 0; i < kDeskDays; ++i) {
        const Rgb expected = i < 2 || i == 7 ? kDeskHeaderWeekend : kDeskHeaderWeekday;
        EXPECT_EQ(desk->model().blocks()[i].headerColour, expected) << i;
        EXPECT_EQ(desk->model().blockDate(i, fake.clock.now()), D(2010, 4, 3) + i);
    }
    // Days 1 to 4 down the left column, 5 to 8 down the right one.
    EXPECT_EQ(desk->header(3)->geometry().topLeft(), QPoint(0, 431));
    EXPECT_EQ(desk->header(4)->geometry().topLeft(), QPoint(235, 0));
    EXPECT_EQ(desk->noteBox(7)->geometry(), QRect(235, 431 + 90, 233, 54));

    // No record at all: the headers still show their dates and paging goes on by eight.
    click("BitBtn1");
    EXPECT_EQ(first(), D(2010, 4, 11));
    click("BitBtn2");
    click("BitBtn2");
    EXPECT_EQ(first(), D(2010, 3, 26));
    click("BitBtn3");
    EXPECT_EQ(first(), D(2012, 4, 5));
    // Today's list pink, the others light green.
    EXPECT_EQ(desk->model().blocks()[0].listColour, kDeskTodayColour);
    EXPECT_EQ(desk->model().blocks()[1].listColour, kDeskListColour);

    // A day outside the lunar table.
    desk->openAt(D(2101, 6, 1));
    EXPECT_NE(T(desk->header(0)->text()).find("农:月零零"), std::string::npos)
        << T(desk->header(0)->text());
}

TEST_F(DeskCalendarTest, ListsRecordsPerDayWithTheFestivalRow) {
    const WithoutHolidays ordinaryWeeks;  // the 清明, 元旦 and 劳动节 days off aside
    add({.subject = "年会",
         .start = D(2011, 12, 30),
         .end = D(2012, 1, 2),
         .content = "【较急】【紧急】"});
    add({.subject = "每天", .start = D(2011, 12, 31), .daily = "√"});
    add({.subject = "停了", .start = D(2012, 1, 1), .active = ""});
    make();
    desk->openAt(D(2011, 12, 31));
    // 31 December: 年会 and 每天; 1 January adds the festival row; 3 January only 每天.
    EXPECT_EQ(rows(0), (std::vector<std::string>{"★★★年会", "每天"}));
    EXPECT_EQ(desk->model().blocks()[0].keys, (std::vector<std::string>{"年会-key", "每天-key"}));
    ASSERT_EQ(rows(1).size(), 3u);
    EXPECT_EQ(rows(1)[2].rfind("节~ 元旦", 0), 0u) << rows(1)[2];
    EXPECT_TRUE(desk->model().blocks()[1].isFestivalRow(2));
    EXPECT_EQ(rows(3), (std::vector<std::string>{"每天"}));
    // Rows as high as the list font's lines: no CJK line cut at its foot.
    QListView* list = desk->list(0);
    EXPECT_GE(list->visualRect(list->model()->index(1, 0)).height(),
              QFontMetrics(list->font()).height());
    EXPECT_EQ(T(desk->header(3)->toolTip()), "无 节日 节气");
    EXPECT_NE(T(desk->header(1)->toolTip()).find("元旦"), std::string::npos);

    // The festival row: delete is offered but does nothing, pause and resume are not.
    desk->rememberList(1, 2);
    desk->prepareMenu();
    EXPECT_TRUE(item("删除日程")->isEnabled());
    EXPECT_FALSE(item("暂停 下周期再提醒")->isEnabled());
    EXPECT_FALSE(item("恢复 此周期的提醒")->isEnabled());
    item("删除日程")->trigger();
    desk->openRow(1, 2);
    EXPECT_EQ(table.recordCount(), 3u);
    EXPECT_EQ(broughtBack, 0);
    // No row remembered: only the four add items.
    desk->rememberList(1, -1);
    desk->prepareMenu();
    EXPECT_FALSE(item("删除日程")->isEnabled());
    // A record row of a period that has ended: zt and zthf refuse it.
    desk->rememberList(1, 1);
    desk->prepareMenu();
    EXPECT_TRUE(item("删除日程")->isEnabled());
    EXPECT_FALSE(item("暂停 下周期再提醒")->isEnabled());

    // "节" and "未激活" govern rows; the boxes are the settings' own.
    desk->findChild<QCheckBox*>("CheckBox1")->click();
    desk->findChild<QCheckBox*>("CheckBox13")->click();
    EXPECT_FALSE(festivals);
    EXPECT_TRUE(deskBoxes.stopped);
    EXPECT_EQ(rows(1), (std::vector<std::string>{"★★★年会", "每天", "停了"}));

    // Delete by the remembered row's key, then the page is rebuilt.
    desk->rememberList(1, 0);
    item("删除日程")->trigger();
    EXPECT_EQ(subjects(), (std::vector<std::string>{"每天", "停了"}));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"每天", "停了"}));
    EXPECT_GE(othersRebuilt, 1);

    // Double click opens the record in the editor; add prepares the editor on the block's day.
    desk->openRow(2, 0);
    EXPECT_EQ(editor.model().form().subject, "每天");
    desk->rememberList(4, -1);
    item("添加日程 提前 3 天")->trigger();
    const editor::EditorForm& f = editor.model().form();
    EXPECT_EQ(f.start, D(2012, 1, 1));
    EXPECT_EQ(f.end, D(2012, 1, 4));
    EXPECT_EQ(f.timeText, "12:00:00");
    EXPECT_EQ(monthPageDates.back(), D(2012, 1, 4));
    EXPECT_GE(monthRequests, 1);
}

TEST_F(DeskCalendarTest, NotesBelongToTheirDaysAcrossPaging) {
    make();
    desk->openAt(D(2010, 4, 3));
    type(2, "带伞\n  还书");  // 5 April
    EXPECT_EQ(desk->notes().pending(), ",Memo3");
    click("BitBtn1");
    EXPECT_EQ(ReadFile(note("2010-04-05.t")), EncodeGb18030("带伞\r\n  还书\r\n"));
    EXPECT_EQ(shown(2), QString());  // 13 April has no note
    EXPECT_EQ(desk->notes().pending(), "");
    click("BitBtn2");
    EXPECT_EQ(shown(2), QStringLiteral("带伞\n  还书"));
    // The same day shown in another block carries the same note.
    desk->openAt(D(2010, 4, 1));
    EXPECT_EQ(shown(4), QStringLiteral("带伞\n  还书"));
    // Cleared to blanks: "今 天" deletes the file.
    type(4, "   \n ");
    click("BitBtn3");
    EXPECT_FALSE(fs::exists(note("2010-04-05.t")));

    // With "/" as the date separator the files still have "-".
    SetDateSeparators("/");
    desk->openAt(D(2010, 4, 3));
    type(0, "斜杠");
    click("BitBtn1");
    SetDateSeparators("-");
    EXPECT_TRUE(fs::exists(note("2010-04-03.t")));

    // A note still being typed is written when the program ends.
    type(7, "结束前");
    EXPECT_EQ(desk->saveNotesAtExit(), "");
    EXPECT_TRUE(fs::exists(note("2010-04-18.t")));
}

TEST_F(DeskCalendarTest, ANoteThatCannotBeWrittenStaysInItsBoxAndTheUserIsTold) {
    make();
    desk->openAt(D(2012, 4, 5));
    // A file where the notes folder should be: nothing can be written.
    WriteFile(dir / "记事", "in the way");
    type(1, "重要的事");
    click("BitBtn1");
    ASSERT_EQ(fake.dialogs.informationTexts().size(), 1u);
    const std::string told = fake.dialogs.informationTexts()[0];
    EXPECT_NE(told.find("2012-04-06"), std::string::npos) << told;
    EXPECT_NE(told.find("没有丢失"), std::string::npos) << told;
    // The page stays, the text stays, marked.
    EXPECT_EQ(first(), D(2012, 4, 5));
    EXPECT_EQ(shown(1), QStringLiteral("重要的事"));
    EXPECT_EQ(desk->notes().boxes()[1].state, NoteBox::State::Unsaved);
    EXPECT_EQ(desk->noteBox(1)->toolTip().toStdString(), desk->notes().boxes()[1].problem);
    // Closing and showing the window again keeps it; so does the end of the program, which
    // says what it could not write.
    desk->close();
    desk->show();
    EXPECT_EQ(shown(1), QStringLiteral("重要的事"));
    EXPECT_NE(desk->saveNotesAtExit().find("2012-04-06"), std::string::npos);

    // Once the way is clear, the next page writes it.
    fs::remove(dir / "记事");
    click("BitBtn1");
    EXPECT_EQ(first(), D(2012, 4, 13));
    EXPECT_EQ(ReadFile(note("2012-04-06.t")), EncodeGb18030("重要的事\r\n"));
}

TEST_F(DeskCalendarTest, AFileThatCannotBeDecodedIsShownAndLeftAloneUntilEdited) {
    fs::create_directories(dir / "记事");
    const std::string odd = EncodeGb18030("旧记事") + "\x81\xff" + EncodeGb18030("后半");
    WriteFile(note("2012-04-05.t"), odd);
    fs::create_directories(note("2012-04-06.t"));  // cannot be read at all
    make();
    desk->openAt(D(2012, 4, 5));
    EXPECT_TRUE(shown(0).contains(QStringLiteral("旧记事")));
    EXPECT_TRUE(shown(0).contains(QStringLiteral("后半")));
    EXPECT_EQ(desk->notes().boxes()[0].state, NoteBox::State::Undecodable);
    EXPECT_TRUE(desk->noteBox(1)->isReadOnly());
    click("BitBtn1");
    click("BitBtn2");
    EXPECT_EQ(ReadFile(note("2012-04-05.t")), odd);
    EXPECT_TRUE(fs::is_directory(note("2012-04-06.t")));
    // Edited, it is the user's new text.
    type(0, "新记事");
    click("BitBtn1");
    EXPECT_EQ(ReadFile(note("2012-04-05.t")), EncodeGb18030("新记事\r\n"));
}

TEST_F(DeskCalendarTest, HeaderDoubleClickShowsTheDayOnTheMonthPageAndCloseSavesTheBoxes) {
    make();
    desk->openAt(D(2012, 4, 5));
    desk->header(2)->click();
    EXPECT_TRUE(desk->doubleClickTimer()->isActive());
    EXPECT_TRUE(monthPageDates.empty());
    desk->header(2)->click();
    ASSERT_EQ(monthPageDates.size(), 1u);
    EXPECT_EQ(monthPageDates[0], D(2012, 4, 7));
    EXPECT_EQ(broughtBack, 1);
    EXPECT_GE(monthTabShown, 1);
    // A click after the timer ran out is a first click again.
    desk->header(2)->click();
    desk->doubleClickTimer()->stop();
    desk->header(2)->click();
    EXPECT_EQ(monthPageDates.size(), 1u);

    type(3, "关窗前");
    desk->close();
    EXPECT_EQ(filterSaves, 1);
    EXPECT_TRUE(fs::exists(note("2012-04-08.t")));
}

}  // namespace
}  // namespace quillet::views::test
