#include "platform/file_key_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/text.h"

namespace quillet {

namespace {

QString ToQ(const std::filesystem::path& p) {
    return QString::fromStdString(p.string());
}
QString ToQ(const std::string& s) {
    return QString::fromStdString(s);
}

QString KeyId(RootKey root, const std::string& keyPath) {
    const std::string path = NormalizeKeyPath(keyPath);
    return ToQ(std::string(RootKeyName(root)) + (path.empty() ? "" : "\\" + path));
}

enum class LoadState { Missing, Good, Damaged };

struct Loaded {
    LoadState state = LoadState::Missing;
    QJsonObject keys;
};

Loaded Load(const std::filesystem::path& file) {
    QFile f(ToQ(file));
    if (!f.exists()) return {};
    if (!f.open(QIODevice::ReadOnly)) return {LoadState::Damaged, {}};
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {LoadState::Damaged, {}};
    return {LoadState::Good, doc.object()};
}

// Writes the whole text beside the target and renames it over the target.
bool WriteAtomically(const QString& file, const QByteArray& bytes, std::string& error) {
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        error = "无法创建文件夹: " + QFileInfo(file).absolutePath().toStdString();
        return false;
    }
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        error = "无法写入 " + file.toStdString() + ": " + out.errorString().toStdString();
        return false;
    }
    return true;
}

bool IsAutorunValue(RootKey root, const std::string& keyPath, const std::string& name) {
    return root == RootKey::LocalMachine &&
           NormalizeKeyPath(keyPath) == NormalizeKeyPath(kAutorunKey) &&
           NormalizeKeyPath(name) == NormalizeKeyPath(kAutorunValue);
}

std::filesystem::path ConfigHome() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation).toStdString();
}

}  // namespace

FileKeyStore::FileKeyStore(std::filesystem::path storeFile, std::filesystem::path autostartDir)
    : storeFile_(std::move(storeFile)), autostartDir_(std::move(autostartDir)) {}

std::filesystem::path FileKeyStore::DefaultStoreFile() {
    return ConfigHome() / "Quillet" / "keys.json";
}

std::filesystem::path FileKeyStore::DefaultAutostartDir() {
    return ConfigHome() / "autostart";
}

bool FileKeyStore::keyExists(RootKey root, const std::string& keyPath) const {
    return Load(storeFile_).keys.contains(KeyId(root, keyPath));
}

std::optional<std::string> FileKeyStore::value(RootKey root, const std::string& keyPath,
                                               const std::string& name) const {
    const QJsonObject keys = Load(storeFile_).keys;
    const QJsonValue key = keys.value(KeyId(root, keyPath));
    if (!key.isObject()) return std::nullopt;
    const QJsonValue v = key.toObject().value(ToQ(NormalizeKeyPath(name)));
    if (!v.isString()) return std::nullopt;
    return v.toString().toStdString();
}

bool FileKeyStore::setValue(RootKey root, const std::string& keyPath, const std::string& name,
                            const std::string& data) {
    error_.clear();
    Loaded loaded = Load(storeFile_);
    if (loaded.state == LoadState::Damaged) {
        // Keep the unreadable file for inspection instead of writing over it.
        const QString aside = ToQ(storeFile_) + ".damaged-" +
                              QDateTime::currentDateTime().toString("yyyyMMdd-hhmmss-zzz");
        if (!QFile::rename(ToQ(storeFile_), aside)) {
            error_ = "设置存储文件无法读取，也无法移到一旁";
            return false;
        }
    }
    const QString id = KeyId(root, keyPath);
    QJsonObject key = loaded.keys.value(id).toObject();
    key.insert(ToQ(NormalizeKeyPath(name)), ToQ(data));
    loaded.keys.insert(id, key);
    if (!WriteAtomically(ToQ(storeFile_), QJsonDocument(loaded.keys).toJson(), error_))
        return false;
    if (IsAutorunValue(root, keyPath, name)) return mirrorAutorun(data);
    return true;
}

bool FileKeyStore::mirrorAutorun(const std::string& data) {
    const QString file = ToQ(autostartFile());
    const std::string path = AutorunPathOfValue(data);
    if (path.empty()) {
        if (QFile::exists(file) && !QFile::remove(file)) {
            error_ = "无法删除 " + file.toStdString();
            return false;
        }
        return true;
    }
    const auto entry = AutostartDesktopEntry(path);
    if (!entry) {
        error_ = "程序路径无法写入自动启动项";
        return false;
    }
    return WriteAtomically(file, QByteArray::fromStdString(*entry), error_);
}

std::string AutorunPathOfValue(const std::string& data) {
    std::string text = Trim(data);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
        text = text.substr(1, text.size() - 2);
    return text;
}

std::optional<std::string> DesktopExecArgument(const std::string& path) {
    std::string quoted = "\"";
    for (char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f) return std::nullopt;
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The string-value escape of the file format applies on top of the quoting.
    std::string escaped;
    for (char c : quoted) {
        if (c == '\\') escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::optional<std::string> AutostartDesktopEntry(const std::string& executablePath) {
    const auto exec = DesktopExecArgument(executablePath);
    if (!exec) return std::nullopt;
    // TryExec: once the program is gone (the package removed, the folder deleted) the desktop
    // skips the entry instead of trying to start nothing at every login. The same file as
    // Exec, so that a program folder of the user's own (not on the PATH) still starts.
    std::string tryExec;
    for (char c : executablePath) {
        if (c == '\\') tryExec += '\\';
        tryExec += c;
    }
    if (!tryExec.empty() && tryExec.front() == ' ') tryExec.replace(0, 1, "\\s");
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quillet\n"
           "Comment=Schedule and reminders\n"
           "TryExec=" +
           tryExec +
           "\n"
           "Exec=" +
           *exec +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

}  // namespace quillet
