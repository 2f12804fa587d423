// AboutWindow: the start-up splash and the about box: a borderless picture with the version
// and an autorun box, closing by itself after a while or at once when clicked.
#pragma once

#include <QCheckBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace quillet::shell {

class AboutWindow : public QWidget {
    Q_OBJECT
  public:
    explicit AboutWindow(QWidget* parent = nullptr);

    // "版本:" alone, or "版本:" + the version text, trimmed, + an ideographic space.
    void setVersion(const QString& version);
    QString versionText() const;
    QCheckBox* autorunBox() { return autorunBox_; }
    QTimer* closeTimer() { return &closeTimer_; }

    // Borderless, placed slightly above the screen centre, close timer started.
    void showSplash();
    // The about box of the options page: ten seconds unless clicked.
    void showAbout();

    // A click on the picture or the version label brings the main window back with this.
    std::function<void()> onBringMainWindow;
    // A click on the autorun box hands its state to the main window's box.
    std::function<void(bool)> onAutorunClicked;

  protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

  private:
    void closeSoon();
    QPixmap picture_;
    QPushButton* versionLabel_;
    QCheckBox* autorunBox_;
    QTimer closeTimer_;
};

}  // namespace quillet::shell
