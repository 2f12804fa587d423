// MiniCalendar: the small black translucent stay-on-top window at the top edge of the screen
// with today's header lines (SpeedButton1..5), today's records (ListBox1, drawn in priority
// colours) and their menu. Docked at the top edge it slides out of sight but for a 3-pixel
// strip and drops down when the pointer touches it; "总是显示小日历(自动隐藏)" unticked, it
// stays wholly out of sight. Where a window manager will not let it stand above the screen,
// it hides another way: it shrinks to its strip, or it is unmapped. It also carries the
// single-instance title (set by the main window).
#pragma once

#include <QListWidget>
#include <QRect>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "commands/mini_calendar_model.h"
#include "data/settings.h"
#include "views/occurrence_actions.h"
#include "views/view_links.h"

class QAction;
class QMenu;

namespace quillet::views {

class RecordList;

struct MiniCalendarLinks {
    explicit MiniCalendarLinks(ViewLinks links) : view(std::move(links)) {}

    // The table, lunar list, services, the scan's busy mark and timer; the editor's commands.
    ViewLinks view;
    // The main window's frame on the screen (hidden or not).
    std::function<QRect()> mainWindowFrame;
    // Whether a screen point lies over the month page's day grid, shown.
    std::function<bool(const QPoint&)> overMonthGrid;
    // form1show on the editor page ("修改日程", "添加今天日程").
    std::function<void()> showMainWindowOnEditor;
    // The desk calendar opened at a day and shown ("显示台历").
    std::function<void(DateValue)> openDeskCalendarAt;
    // The day agenda's and the month page's change handling after the list changed records.
    std::function<void()> rebuildViews;
    // The screens and the index of the primary one; unset, the application's.
    std::function<std::vector<ScreenRect>()> screens;
    std::function<size_t()> primaryScreen;
    // Where the display server really has the window; unset, RealWindowGeometry.
    std::function<std::optional<QRect>(const QWidget&)> realGeometry;
    // Whether the windowing system lets the window place itself; unset, it asks the platform.
    std::optional<bool> placesItself;
    // The screen's area without its panels, where the window must stay; unset, that of the
    // main window's screen.
    std::function<ScreenRect()> availableArea;
    // Windows of the program that stand above this one whenever they show (the reminder
    // window): raised again after every raise of this one.
    std::function<std::vector<QWidget*>()> windowsAbove;
};

// The header lines: white text of a pixel size, centred; the day line drawn embossed.
class HeaderLine : public QWidget {
    Q_OBJECT
  public:
    HeaderLine(const char* name, int top, int height, int pixelSize, bool embossed,
               QWidget* parent);
    void setText(const QString& text);
    QString text() const { return text_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString text_;
    bool embossed_;
};

class MiniCalendar : public QWidget {
    Q_OBJECT
  public:
    MiniCalendar(MiniCalendarLinks links, Settings& settings, QWidget* parent = nullptr);
    ~MiniCalendar() override;

    static constexpr int kWidth = kMiniCalendarWidth;

    // --- what tests and the other windows look at ---
    QListWidget* list() const { return list_; }
    QMenu* listMenu() const { return menu_; }
    QTimer* refreshTimer() { return &refresh_; }
    QTimer* clockTimer() { return &clock_; }
    HeaderLine* headerLine(int i) const { return header_[i]; }  // 0..4: SpeedButton1..5
    QStringList header() const;                                 // the four date lines
    QStringList records() const;
    const std::vector<std::string>& keys() const { return keys_; }
    // Where the window stands as this program placed it: its top may lie above the screen.
    QRect place() const { return where_; }
    // The window manager refused a place above the screen: the window hides another way.
    bool managerRefuses() const { return managerRefuses_; }
    // Shrunk to its strip, the other way to show only the strip.
    bool shrunkToStrip() const { return shrunk_; }
    bool placesItself() const { return placesItself_; }
    // Docked beside the main window by the month page's hover (until the next refresh).
    bool dockedByHover() const { return dockedByHover_; }
    int lineHeight() const { return lineHeight_; }

    // changhe: sized for n list lines (at most maxHeight when given), with its rounded shape.
    void sizeForLines(int lines, int maxHeight = 0);
    // The month page's hover: the day's texts and records, docked beside the main window
    // after remembering the place when it stood free. The next refresh brings today back.
    void previewDay(const DayPreview& preview);
    // A refresh request: the refresh timer restarted with this interval.
    void requestRefresh(int ms);
    // The refresh timer's work.
    void refresh();
    // Placing the window at start-up (toggled false) and when the option is toggled; shown
    // only when show is set (the copy that holds the single-instance title).
    void placeWindow(bool toggled, bool show = true);
    // The message hook's work for the pointer at a screen point.
    void messageStep(const QPoint& cursor);
    // The clock timer's work: position memory, the time, the message hook's check.
    void clockTick();
    // The screens changed (removed, resized): the window stays on one that exists.
    void screensChanged();
    // The X server's idea of the place compared with the program's, after a hiding move.
    void checkRealPlace();

    // The list menu: enabling on opening, then its commands.
    void prepareMenu();
    void pauseSelected(bool resume);
    void showDeskCalendar();
    void modifySelected();
    void addToday();
    void deleteSelected();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override;
    void moveEvent(QMoveEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void setContent(const DayPreview& header, const std::vector<std::string>& lines);
    void rememberPosition();
    void moveTo(int left, int top);
    // Makes the real window show where_: moved there, or, where the manager refuses places
    // above the screen, shrunk to the strip or unmapped.
    void apply();
    bool isTuckedAway() const;  // where_ shows at most the strip
    std::vector<ScreenRect> screens() const;
    size_t primaryScreen() const;
    ScreenRect availableArea() const;
    // raise(), and then the windows that must stay above this one.
    void raiseBelowOthers();
    int screenTop() const { return screenTop_; }
    std::string selectedKey() const;
    void dropDown();
    void sayOnceWhyNormalWindow(const char* why);

    MiniCalendarLinks links_;
    Settings& settings_;
    std::vector<std::string> keys_;
    std::vector<DateValue> days_;  // the rows' occurrences' own days
    OccurrenceActions* occurrences_ = nullptr;
    std::vector<std::string> lines_;

    QPixmap picture_;
    std::array<HeaderLine*, 5> header_{};
    QListWidget* list_ = nullptr;
    QMenu* menu_ = nullptr;
    RecordList* records_ = nullptr;
    QAction* pause_ = nullptr;
    QAction* resume_ = nullptr;
    QTimer refresh_;
    QTimer clock_;
    QTimer settle_;  // the time the window manager gets before the real place is checked

    QRect where_;
    int screenTop_ = 0;
    bool placesItself_ = true;
    bool managerRefuses_ = false;
    bool shrunk_ = false;
    bool applying_ = false;
    bool inStep_ = false;
    bool hooked_ = false;
    bool toldWhyNormal_ = false;
    bool dockedByHover_ = false;
    int lineHeight_ = kMiniCalendarLineHeight;
    bool shown_ = false;              // placed and shown by the placement (the copy with the title)
    std::optional<QPoint> dragFrom_;  // a move the window does itself (no system move)
};

}  // namespace quillet::views
