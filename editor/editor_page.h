// EditorPage: the upper notebook page "提醒内容", the item editor. Its controls carry the
// designer names as objectName; every handler runs the EditorModel and then shows the model's
// state again, and the three command buttons run EditorCommands.
#pragma once

#include <QWidget>

#include "commands/editor_commands.h"
#include "commands/editor_model.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QScrollBar;
class QSpinBox;
class QTimer;
class QToolButton;

namespace quillet::editor {

class LimitedTextEdit;

class EditorPage : public QWidget, public EditorView {
    Q_OBJECT
  public:
    EditorPage(EditorEnvironment& env, QWidget* parent = nullptr);
    ~EditorPage() override;

    EditorModel& model() { return model_; }
    EditorCommands& commands() { return commands_; }

    // Load (xg) of the table's current record, for the list, the search window and the views.
    void loadCurrent() { commands_.load(); }
    // The one-second tick of the main window: "实时" blinks while ticked.
    void secondTick();

    // What the main window's start-up and activation do to the page.
    // Long date display in the pickers (when the date separator is not "-").
    void setLongDateDisplay(bool longDates);
    void fireDateChanges();
    void prepareForToday(DateValue now);
    // The text field's lines, and a new text (the update hand-over's "升级成功!").
    QStringList textLines() const;
    void setText(const QString& text);
    // The 1000 ms gate after an add or modify (tests start it at once).
    QTimer* gateTimer() const { return gateTimer_; }

    // EditorView
    void showState() override;
    void showBusy() override;
    void showAdded() override;
    void showModified() override;
    void armGate() override;
    void focusSubject() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void build();
    void wire();
    QMenu* startMenu();
    QMenu* endMenu();
    void attachMenu(QWidget* w, bool startMenu);
    void showFlash(QToolButton* button, QToolButton* replacement);
    void timeEdited(const QString& text);
    void runLunarJump(bool start);
    // The room labels, and what a refused edit of a text was refused for.
    void showRooms();
    // Whether a control's would-be text fits its field; a refusal is said at once.
    bool acceptsSubject(const QString& text);
    bool acceptsText(const QString& text);
    bool acceptsSound(const QString& text);

    EditorEnvironment& env_;
    EditorModel model_;
    EditorCommands commands_;

    QCheckBox* active_ = nullptr;
    QLabel* subjectLabel_ = nullptr;
    QLineEdit* subject_ = nullptr;
    QLabel* subjectRoom_ = nullptr;  // the room left in the subject's field
    QLabel* textRoom_ = nullptr;     // the room left in the text's field
    LimitedTextEdit* text_ = nullptr;
    QLineEdit* sound_ = nullptr;
    QToolButton* soundButton_ = nullptr;
    QDateEdit* startPicker_ = nullptr;
    QDateEdit* endPicker_ = nullptr;
    QToolButton* startDisplay_ = nullptr;
    QToolButton* endDisplay_ = nullptr;
    QToolButton* startLabel_ = nullptr;
    QToolButton* endLabel_ = nullptr;
    QLineEdit* time_ = nullptr;
    QScrollBar* slider_ = nullptr;
    QCheckBox* exact_ = nullptr;
    QCheckBox* solar_ = nullptr;
    QCheckBox* lunar_ = nullptr;
    QRadioButton* choices_[kChoiceCount] = {};
    QSpinBox* cycleDays_ = nullptr;
    QLabel* cycleDaysLabel_ = nullptr;
    QComboBox* weekday_ = nullptr;
    QComboBox* holidayRule_ = nullptr;  // 节假日照常 / 节假日不提醒 / 顺延到下一个工作日
    QToolButton* lunarDisplay_ = nullptr;
    QToolButton* lunarBack_ = nullptr;
    QComboBox* leapChoice_ = nullptr;     // a lunar record's leap month
    QComboBox* missingChoice_ = nullptr;  // and its 30th in a 29-day month
    QToolButton* priority_[3] = {};
    QToolButton* add_ = nullptr;
    QToolButton* modify_ = nullptr;
    // The loaded record's exceptions (shown only when it has some) and their removal.
    QWidget* exceptionsRow_ = nullptr;
    QComboBox* exceptions_ = nullptr;
    QToolButton* removeException_ = nullptr;
    void showExceptions();
    QToolButton* clear_ = nullptr;
    QToolButton* added_ = nullptr;
    QToolButton* modified_ = nullptr;
    QLabel* status_ = nullptr;
    QTimer* gateTimer_ = nullptr;
    QMenu* startMenu_ = nullptr;
    QMenu* endMenu_ = nullptr;
    bool blinkRed_ = false;
    bool showing_ = false;
};

}  // namespace quillet::editor
