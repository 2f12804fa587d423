// The windows as a screen reader and a keyboard user meet them, through the accessibility
// interfaces Qt hands to AT-SPI: every control the keyboard reaches has a name of its own (from
// its label, its caption or its own), and Tab moves on from every text box and list.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QTest>
#include <QWidget>
#include <map>

#include "shell_fixture.h"

namespace quillet::shell {
namespace {

std::string Describe(QWidget* w) {
    return std::string(w->metaObject()->className()) + " " + w->objectName().toStdString();
}

// Qt's own parts of a control (a combo box's pop-up list, a date box's calendar and its year
// box) are named through the control.
bool PartOfQtControl(QWidget* w) {
    if (qobject_cast<QCalendarWidget*>(w)) return true;
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<QCalendarWidget*>(p) || qobject_cast<QComboBox*>(p) ||
            p->inherits("QComboBoxPrivateContainer"))
            return true;
    return false;
}

// What a keyboard and screen-reader user trips over in one window: a control that takes the
// focus without a name, a field whose name another field has too (a group's title given to
// each of its fields), and a text box or table that keeps Tab to itself.
std::vector<std::string> Faults(QWidget& window) {
    std::vector<std::string> faults;
    std::map<QString, std::vector<QWidget*>> fieldsNamed;
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isEnabledTo(&window)) continue;
        // The inner part of a control (a spin box's line) hands its focus to the control.
        if ((w->focusProxy() && w->focusProxy()->isAncestorOf(w)) || PartOfQtControl(w)) continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
        if (!a) continue;
        const QString name = a->text(QAccessible::Name).trimmed();
        if (name.isEmpty()) faults.push_back("no name: " + Describe(w));
        // Buttons may share a caption, and a tab bar is named by its current tab.
        if (!qobject_cast<QAbstractButton*>(w) && !w->inherits("QTabBar") && !name.isEmpty())
            fieldsNamed[name].push_back(w);
        if (auto* text = qobject_cast<QPlainTextEdit*>(w); text && !text->tabChangesFocus())
            faults.push_back("Tab types into: " + Describe(w));
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->tabKeyNavigation())
            faults.push_back("Tab goes cell by cell: " + Describe(w));
    }
    for (const auto& [name, fields] : fieldsNamed)
        if (fields.size() > 1)
            faults.push_back("one name \"" + name.toStdString() + "\" for " +
                             std::to_string(fields.size()) + " fields, one " +
                             Describe(fields.front()) + ", " + Describe(fields.back()));
    return faults;
}

TEST_F(ShellTest, EveryControlHasItsOwnNameAndTabMovesOnEverywhere) {
    Start();
    std::vector<QWidget*> windows;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->inherits("QMainWindow") || top->inherits("QDialog") || top->isWindow())
            windows.push_back(top);
    std::vector<std::string> faults;
    for (QWidget* top : windows) {
        if (top->inherits("QMenu") || PartOfQtControl(top) ||
            top->inherits("QComboBoxPrivateContainer"))
            continue;
        for (const std::string& f : Faults(*top))
            faults.push_back(top->metaObject()->className() + std::string(": ") + f);
    }
    std::string list;
    for (const std::string& f : faults) list += "\n  " + f;
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults:" << list;
}

TEST_F(ShellTest, TheMainCommandsHaveMnemonicsCtrlFFindsAndEscapeClosesAToolWindow) {
    Start();
    MainWindow& w = shell->mainWindow();
    struct Command {
        const char* name;
        QKeySequence key;
    };
    for (const Command& c : {Command{"SpeedButton10", QKeySequence(Qt::ALT | Qt::Key_A)},
                             Command{"SpeedButton9", QKeySequence(Qt::ALT | Qt::Key_M)},
                             Command{"SpeedButton11", QKeySequence(Qt::ALT | Qt::Key_C)},
                             Command{"deleteCurrentButton", QKeySequence(Qt::ALT | Qt::Key_D)}}) {
        auto* button = w.findChild<QAbstractButton*>(QString::fromLatin1(c.name));
        ASSERT_NE(button, nullptr) << c.name;
        EXPECT_EQ(QKeySequence::mnemonic(button->text()), c.key) << c.name;
    }
    // The shortcuts of a window act in the active window only: the key goes in once it is.
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(&w, Qt::Key_F, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(shell->searchWindow().isVisible());
    shell->searchWindow().hide();

    QWidget& desk = shell->deskCalendar();
    desk.show();
    desk.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&desk));
    ASSERT_TRUE(desk.isVisible());
    QTest::keyClick(&desk, Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_FALSE(desk.isVisible());
}

}  // namespace
}  // namespace quillet::shell
