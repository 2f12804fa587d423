// Text boxes that keep their text within a limit as the user types: every typed character,
// paste, drop and input-method commit is offered first; a refused edit leaves the text as it
// was, and the owner says why (the box itself never cuts anything).
#pragma once

#include <QPlainTextEdit>
#include <QValidator>
#include <functional>

namespace quillet::editor {

// Asks whether the text a box would hold after an edit may stand.
using TextAcceptor = std::function<bool(const QString& wouldBe)>;

// For one-line boxes: an edit whose result is refused is not made.
class LimitValidator : public QValidator {
  public:
    LimitValidator(TextAcceptor accepts, QObject* parent);
    State validate(QString& input, int& pos) const override;

  private:
    TextAcceptor accepts_;
};

// The multi-line box of the notes.
class LimitedTextEdit : public QPlainTextEdit {
  public:
    using QPlainTextEdit::QPlainTextEdit;
    void setAcceptor(TextAcceptor accepts) { accepts_ = std::move(accepts); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

  private:
    // The text after the selection (or the cursor's place) is replaced by this.
    QString withSelectionReplacedBy(const QString& insert) const;
    bool accepts(const QString& insert) const;

    TextAcceptor accepts_;
};

}  // namespace quillet::editor
