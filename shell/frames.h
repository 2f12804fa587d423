// The windows that later work fills in, as frames of their final size and caption: each
// exists from start-up to the end and hides when closed (the search window and the mini
// calendar). The mini calendar already carries the single-instance title and its placement;
// its content comes with the calendar views.
#pragma once

#include <QLabel>
#include <QWidget>

namespace quillet::shell {

// Client area 376 x 334, caption "按主题搜索日程".
class SearchFrame : public QWidget {
    Q_OBJECT
  public:
    explicit SearchFrame(QWidget* parent = nullptr);
    QPixmap picture() const { return picture_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QPixmap picture_;
};

// Black, borderless, translucent, always on top, 175 pixels wide, no task-bar button.
class MiniCalendarFrame : public QWidget {
    Q_OBJECT
  public:
    explicit MiniCalendarFrame(QWidget* parent = nullptr);
    static constexpr int kWidth = 175;
    // changhe: the height for n list lines.
    static int HeightForLines(int lines);
    // Sizes the window for n lines (at most maxHeight when that is given) with its rounded shape.
    void sizeForLines(int lines, int maxHeight = 0);
    // A day's four header lines (year and month, day, lunar line, weekday line) and records.
    void showDay(const QStringList& header, const QStringList& records);
    QStringList header() const { return header_; }
    QStringList records() const { return records_; }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QStringList header_;
    QStringList records_;
};

// Shared frame set-up: fixed client size, caption, hide on close.
void SetUpFrame(QWidget* window, int width, int height, const QString& caption);

}  // namespace quillet::shell
