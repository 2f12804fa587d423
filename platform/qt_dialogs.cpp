#include "platform/qt_dialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStringList>

namespace quillet {

namespace {
QString Q(const std::string& s) {
    return QString::fromStdString(s);
}
}  // namespace

std::string QtNameFilter(const std::string& patterns) {
    QString spaced = Q(patterns);
    spaced.replace(';', ' ');
    return patterns + " (" + spaced.simplified().toStdString() + ")";
}

void QtDialogs::information(const std::string& text, const std::string& title) {
    QMessageBox::information(QApplication::activeWindow(), Q(title), Q(text));
}

void QtDialogs::notice(const std::string& text, const std::string& title) {
    // A window of its own rather than one over the active window: the main window may be
    // hidden in the tray, and the box must not go with it.
    auto* box = new QMessageBox(QMessageBox::Information, Q(title), Q(text), QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    // Several at once stand a little apart, so that the ones underneath are seen to be there.
    static QList<QPointer<QMessageBox>> open;
    open.removeIf([](const QPointer<QMessageBox>& b) { return b.isNull() || !b->isVisible(); });
    if (!open.isEmpty()) box->move(open.back()->pos() + QPoint(32, 32));
    open.append(box);
    box->raise();
    box->activateWindow();
}

std::optional<std::string> QtDialogs::password(const std::string& text) {
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), Q("Quillet"), Q(text),
                                                QLineEdit::Password, QString(), &ok);
    if (!ok) return std::nullopt;
    return typed.toStdString();
}

bool QtDialogs::question(const std::string& text) {
    return QMessageBox::question(QApplication::activeWindow(), Q(kQuestionTitle), Q(text),
                                 QMessageBox::Yes | QMessageBox::No,
                                 QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::string> QtDialogs::openFile(const std::vector<std::string>& filters,
                                               const std::string& startFolder) {
    QStringList list;
    for (const auto& f : filters) list << Q(QtNameFilter(f));
    QString selected = list.isEmpty() ? QString() : list.front();
    const QString file = QFileDialog::getOpenFileName(QApplication::activeWindow(), QString(),
                                                      Q(startFolder), list.join(";;"), &selected);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

std::optional<std::string> QtDialogs::saveFile(const std::vector<std::string>& filters,
                                               const std::string& startFolder,
                                               const std::string& suggestedName) {
    QStringList list;
    for (const auto& f : filters) list << Q(QtNameFilter(f));
    QString selected = list.isEmpty() ? QString() : list.front();
    const QString start = Q(startFolder) + (startFolder.empty() ? "" : "/") + Q(suggestedName);
    const QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QString(),
                                                      start, list.join(";;"), &selected);
    if (file.isEmpty()) return std::nullopt;
    return file.toStdString();
}

}  // namespace quillet
