#include "editor/limited_text_edit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace quillet::editor {

LimitValidator::LimitValidator(TextAcceptor accepts, QObject* parent)
    : QValidator(parent), accepts_(std::move(accepts)) {}

QValidator::State LimitValidator::validate(QString& input, int&) const {
    return !accepts_ || accepts_(input) ? Acceptable : Invalid;
}

QString LimitedTextEdit::withSelectionReplacedBy(const QString& insert) const {
    // Positions in the document count a line break as one character, as the plain text does.
    const QTextCursor cursor = textCursor();
    QString text = toPlainText();
    text.replace(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart(), insert);
    return text;
}

bool LimitedTextEdit::accepts(const QString& insert) const {
    return !accepts_ || accepts_(withSelectionReplacedBy(insert));
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
    QString insert;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        insert = QStringLiteral("\n");
    } else if (!(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
               !event->text().isEmpty() &&
               (event->text().at(0).isPrint() || event->text() == QStringLiteral("\t"))) {
        insert = event->text();
    }
    if (!insert.isEmpty() && !isReadOnly() && !accepts(insert)) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText() && !accepts(source->text())) return;
    QPlainTextEdit::insertFromMimeData(source);
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !accepts(event->commitString())) {
        // The composition ends without its text.
        QInputMethodEvent ended;
        QPlainTextEdit::inputMethodEvent(&ended);
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

}  // namespace quillet::editor
