// MonthChart: the window "全月 日程分布图 <date>" (551 x 388): the sky-blue bar with the three
// filter boxes and "本 月", "上一月", "下一月"; the chart grid (31 day headers over 16 rows of 31
// cells, drawn by one widget so that a build costs one paint); and the detail bar with the
// selected record's subject, dates and time and "修改".
#pragma once

#include <QTimer>
#include <QWidget>

#include "commands/month_chart_model.h"
#include "views/window_links.h"

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace quillet::views {

// The headers and cells, painted from the model; clicks and tool tips by position.
class ChartGrid : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kCellWidth = 18;
    static constexpr int kCellHeight = 17;
    static constexpr int kStep = 17;  // neighbouring cells share their border

    explicit ChartGrid(const MonthChartModel& model, QWidget* parent = nullptr);
    // Row -1 is the header row; nothing when the point is outside every cell.
    bool cellAt(const QPoint& point, int& row, int& column) const;
    QRect cellRect(int row, int column) const;

  signals:
    void headerClicked(int column);
    void cellClicked(int row, int column);

  protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    const MonthChartModel& model_;
};

class MonthChart : public QWidget {
    Q_OBJECT
  public:
    MonthChart(WindowLinks links, FilterBoxSettings& boxes, QWidget* parent = nullptr);

    const MonthChartModel& model() const { return model_; }
    ChartGrid* grid() const { return grid_; }
    QTimer* doubleClickTimer() { return &doubleClick_; }

    // The month page's "分 布": placed above the main window, shown, built for the
    // MonthPageDate, its day's column highlighted.
    void openAt(DateValue date);
    // show1m.
    void show1m(DateValue date);
    void stepMonth(int months);
    void thisMonth();
    // The boxes from the settings (after start-up read them); no rebuild.
    void applyFilterBoxes();
    void clickHeader(int column);
    void clickCell(int row, int column);
    void modify();

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

  private:
    void build();
    void boxClicked();
    void showDetail();

    WindowLinks links_;
    FilterBoxSettings& boxes_;
    MonthChartModel model_;
    QTimer doubleClick_;
    ChartGrid* grid_ = nullptr;
    QCheckBox* periodic_ = nullptr;
    QCheckBox* daily_ = nullptr;
    QCheckBox* stopped_ = nullptr;
    QPushButton* thisMonth_ = nullptr;
    QPushButton* previous_ = nullptr;
    QPushButton* next_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QLineEdit* start_ = nullptr;
    QLineEdit* end_ = nullptr;
    QLineEdit* time_ = nullptr;
    QPushButton* modify_ = nullptr;
};

}  // namespace quillet::views
