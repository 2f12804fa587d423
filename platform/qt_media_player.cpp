#include "platform/qt_media_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace quillet {

QtMediaPlayer::QtMediaPlayer() = default;

void QtMediaPlayer::makePlayer() {
    if (player_) return;
    output_ = std::make_unique<QAudioOutput>();
    player_ = std::make_unique<QMediaPlayer>();
    player_->setAudioOutput(output_.get());
    player_->setLoops(1);  // once, never repeating
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                     [this](QMediaPlayer::Error error, const QString& text) {
                         if (error == QMediaPlayer::NoError) return;
                         fail("声音文件无法播放: " + file_ +
                              (text.isEmpty() ? "" : " (" + text.toStdString() + ")"));
                     });
}

QtMediaPlayer::~QtMediaPlayer() {
    if (player_) player_->stop();
}

void QtMediaPlayer::fail(const std::string& message) {
    failed_ = true;
    error_ = message;
    if (errorHandler_) errorHandler_(message);
}

bool QtMediaPlayer::open(const std::string& path) {
    release();
    file_ = path;
    error_.clear();
    failed_ = false;
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.isFile()) {
        failed_ = true;
        error_ = "找不到声音文件: " + path;
        return false;
    }
    // Only remembered here: the stream is built when the file is played. A file that waits
    // prerolled in the player is heard no more once it has sat there for a second or two (the
    // sound sink's clock runs on while the stream waits corked, and the first samples are then
    // queued that far ahead of the server's read position), and the system's own sound waits
    // from one alert to the next.
    return true;
}

void QtMediaPlayer::play() {
    if (failed_ || file_.empty()) return;
    const QFileInfo info(QString::fromStdString(file_));
    release();
    makePlayer();
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    player_->play();
}

void QtMediaPlayer::stop() {
    // Lets go of the stream and the file too: the next play builds both afresh.
    release();
}

void QtMediaPlayer::release() {
    if (!player_) return;
    player_->stop();
    if (!player_->source().isEmpty()) player_->setSource(QUrl());
}

MediaMode QtMediaPlayer::mode() const {
    if (failed_ || file_.empty()) return MediaMode::NotOpen;
    return player_ && player_->playbackState() == QMediaPlayer::PlayingState ? MediaMode::Playing
                                                                             : MediaMode::Stopped;
}

void QtMediaPlayer::close() {
    release();
    file_.clear();
    failed_ = false;
}

}  // namespace quillet
