#include "platform/qt_media_player.h"

#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaPlayer>
#include <QUrl>

namespace quillet {

QtMediaPlayer::QtMediaPlayer()
    : output_(std::make_unique<QAudioOutput>()), player_(std::make_unique<QMediaPlayer>()) {
    player_->setAudioOutput(output_.get());
    player_->setLoops(1);  // once, never repeating
    QObject::connect(
        player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
        [this](QMediaPlayer::Error error, const QString& text) {
            if (error == QMediaPlayer::NoError) return;
            fail(text.isEmpty() ? "the sound file cannot be played: " + file_ : text.toStdString());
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
    player_->stop();
    file_ = path;
    error_.clear();
    failed_ = false;
    const QFileInfo info(QString::fromStdString(path));
    if (path.empty() || !info.isFile()) {
        player_->setSource(QUrl());
        failed_ = true;
        error_ = "no such sound file: " + path;
        return false;
    }
    player_->setSource(QUrl::fromLocalFile(info.absoluteFilePath()));
    return true;
}

void QtMediaPlayer::play() {
    if (failed_ || file_.empty()) return;
    player_->setPosition(0);
    player_->play();
}

void QtMediaPlayer::stop() {
    player_->stop();
}

MediaMode QtMediaPlayer::mode() const {
    if (failed_ || file_.empty() || player_->source().isEmpty()) return MediaMode::NotOpen;
    return player_->playbackState() == QMediaPlayer::PlayingState ? MediaMode::Playing
                                                                  : MediaMode::Stopped;
}

void QtMediaPlayer::close() {
    player_->stop();
    player_->setSource(QUrl());
    file_.clear();
    failed_ = false;
}

}  // namespace quillet
