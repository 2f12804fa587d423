// Qt's own texts in Chinese once the program's translations are installed: the buttons of our
// questions and messages, the file dialog and the context menu of a text box.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <functional>
#include <memory>

#include "platform/qt_dialogs.h"
#include "platform/qt_translations.h"

namespace quillet {
namespace {

QStringList ButtonTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons()) texts << b->text();
    return texts;
}

// Runs open (which shows a modal dialog) and hands the dialog to look, which must close it.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& look) {
    bool seen = false;
    std::function<void()> poll;
    poll = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(10, poll);
            return;
        }
        seen = true;
        look(modal);
    };
    QTimer::singleShot(0, poll);
    open();
    EXPECT_TRUE(seen);
}

struct Translated : ::testing::Test {
    void SetUp() override {
        translator = InstallQtChineseTranslations(*qApp);
        ASSERT_NE(translator, nullptr) << "Qt's Chinese translations are not installed in "
                                       << QtTranslationsFolder().toStdString();
    }
    void TearDown() override {
        if (!translator) return;
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    QTranslator* translator = nullptr;
};

TEST_F(Translated, OurQuestionsAndMessagesHaveChineseButtons) {
    QtDialogs dialogs;
    WithModal([&] { EXPECT_FALSE(dialogs.question("是否稍候关闭电脑!?")); },
              [](QWidget* box) {
                  const QStringList texts = ButtonTexts(box);
                  EXPECT_EQ(texts.size(), 2) << texts.join('|').toStdString();
                  EXPECT_TRUE(texts.filter(QStringLiteral("是")).size() == 1 &&
                              texts.filter(QStringLiteral("否")).size() == 1)
                      << texts.join('|').toStdString();
                  EXPECT_TRUE(texts.filter(QStringLiteral("Yes")).isEmpty());
                  auto* message = qobject_cast<QMessageBox*>(box);
                  ASSERT_TRUE(message);
                  message->button(QMessageBox::No)->click();
              });
    WithModal([&] { dialogs.information("删除成功", "Quillet"); },
              [](QWidget* box) {
                  const QStringList texts = ButtonTexts(box);
                  EXPECT_EQ(texts, QStringList{QStringLiteral("确定")});
                  qobject_cast<QMessageBox*>(box)->accept();
              });
}

TEST_F(Translated, FileDialogAndTextBoxMenuAreChinese) {
    QTemporaryDir dir;
    QtDialogs dialogs;
    WithModal([&] { EXPECT_FALSE(dialogs.openFile({"*.wav;*.mp3"}, dir.path().toStdString())); },
              [](QWidget* dialog) {
                  ASSERT_TRUE(qobject_cast<QFileDialog*>(dialog));
                  const QStringList texts = ButtonTexts(dialog);
                  EXPECT_EQ(texts.filter(QStringLiteral("打开")).size(), 1)
                      << texts.join('|').toStdString();
                  EXPECT_EQ(texts.filter(QStringLiteral("取消")).size(), 1)
                      << texts.join('|').toStdString();
                  qobject_cast<QFileDialog*>(dialog)->reject();
              });

    QLineEdit edit(QStringLiteral("主题"));
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList items;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) items << a->text();
    for (const char* word : {"撤消", "复制", "粘贴", "全选"})
        EXPECT_EQ(items.filter(QString::fromUtf8(word)).size(), 1)
            << word << " in " << items.join('|').toStdString();
}

TEST(QtTranslations, WithoutTheTranslationsNothingIsInstalled) {
    QTemporaryDir empty;
    EXPECT_EQ(InstallQtChineseTranslations(*qApp, empty.path()), nullptr);
}

}  // namespace
}  // namespace quillet
