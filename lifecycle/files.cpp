#include "lifecycle/files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

#include "core/helpers.h"
#include "core/regular_file.h"
#include "data/atomic_file.h"
#include "lifecycle/names.h"

namespace fs = std::filesystem;

namespace quillet::lifecycle {

namespace {

fs::path P(std::string_view utf8) {
    return fs::path(std::string(utf8));
}

// Whole and durable (temp file, fsync, rename, fsync of the folder), like every other write.
bool WriteWhole(const fs::path& path, const std::string& bytes) {
    return WriteFileAtomically(path, bytes).ok;
}

// The installation's files read where they are installed, never copied to a user: a package
// update reaches every user at once. A file of the same name in the user's folder is the
// user's own and is read instead.
bool ReadInPlace(const fs::path& relative) {
    const fs::path down = P(kDownFolder);
    return relative == down / P(kLunarYearFile) || relative == down / P(kHolidayFolder);
}

void CopyMissingTree(const fs::path& from, const fs::path& to, const fs::path& relative) {
    if (ReadInPlace(relative)) return;
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        fs::create_directories(to, ec);
        for (const auto& item : fs::directory_iterator(from, ec))
            CopyMissingTree(item.path(), to / item.path().filename(),
                            relative / item.path().filename());
    } else if (fs::is_regular_file(from, ec) && !fs::exists(to, ec)) {
        CopyFileOver(from, to);
    }
}

bool SameBytes(const fs::path& a, const fs::path& b) {
    std::string x, y;
    return ReadRegularFile(a, x) && ReadRegularFile(b, y) && x == y;
}

}  // namespace

fs::path ShippedFile(const fs::path& dataFolder, const fs::path& exeFolder,
                     const fs::path& relative) {
    const fs::path own = dataFolder / relative;
    return FileExists(own) ? own : exeFolder / relative;
}

bool IsWritableFolder(const fs::path& folder) {
    if (::access(folder.c_str(), W_OK) != 0) return false;
    // access() can say yes on a read-only mount; a real file settles it.
    const fs::path probe = folder / (".vq-write-probe-" + std::to_string(::getpid()));
    {
        std::ofstream out(probe, std::ios::binary);
        if (!out) return false;
    }
    std::error_code ec;
    fs::remove(probe, ec);
    return true;
}

fs::path PerUserDataFolder() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg) / "Quillet";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "Quillet";
}

ProgramFolders ResolveProgramFolders(const fs::path& exeFolder) {
    ProgramFolders folders;
    folders.exeFolder = exeFolder;
    folders.dataFolder = exeFolder;
    // The mark first: a shared folder is not even probed for writing (root could).
    folders.shared = FileExists(exeFolder / P(kSharedInstallMarker));
    if (!folders.shared && IsWritableFolder(exeFolder)) return folders;
    folders.perUser = true;
    folders.dataFolder = PerUserDataFolder();
    std::error_code ec;
    fs::create_directories(folders.dataFolder, ec);
    if (!IsWritableFolder(folders.dataFolder)) {
        folders.error = "无法写入数据文件夹: " + folders.dataFolder.string();
        return folders;
    }
    for (std::string_view name : {kDefaultSound, kTemplateFile, kDownFolder})
        CopyMissingTree(exeFolder / P(name), folders.dataFolder / P(name), P(name));
    const fs::path& data = folders.dataFolder;
    // Earlier versions copied the lunar year list to each user, who then never saw an update
    // of it: a copy still equal to the installation's is such a copy, not the user's own.
    const fs::path lunar = P(kDownFolder) / P(kLunarYearFile);
    if (FileExists(data / lunar) && SameBytes(data / lunar, exeFolder / lunar))
        DeleteFileIfThere(data / lunar);
    auto take = [&](std::string_view name) {
        if (!FileExists(exeFolder / P(name)) || FileExists(data / P(name))) return;
        CopyMissingTree(exeFolder / P(name), data / P(name), P(name));
        if (FileExists(data / P(name))) folders.copied.emplace_back(name);
    };
    // The schedule moves as a pair, once. Later an installation user.cds next to the user's
    // lone backup would be opened instead of it, and the first close would write it over the
    // backup.
    if (!FileExists(data / P(kScheduleFile)) && !FileExists(data / P(kBackupFile))) {
        folders.movedNow = true;
        take(kScheduleFile);
        take(kBackupFile);
    }
    // The installation's vq.ini (a new one ticks 声音提醒), or the user's own from before.
    take(kSettingsFile);
    return folders;
}

std::string MovedFolderMessage(const ProgramFolders& folders) {
    std::string text = "程序文件夹 " + folders.exeFolder.string() +
                       (folders.shared ? " 由本机所有用户共用，" : " 不能写入，") +
                       "Quillet 从现在起把日程、设置和记事保存在：\n" + folders.dataFolder.string();
    if (!folders.copied.empty()) {
        text += "\n已从程序文件夹复制：";
        for (size_t i = 0; i < folders.copied.size(); ++i)
            text += (i ? "、" : "") + folders.copied[i];
    }
    return text;
}

std::optional<std::vector<std::string>> ReadTextLines(const fs::path& path) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return std::nullopt;
    return SplitLines(DecodeGb18030Lossy(bytes));
}

bool WriteTextLines(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return WriteWhole(path, EncodeGb18030(text));
}

bool CopyFileOver(const fs::path& from, const fs::path& to) {
    std::string bytes;
    if (!ReadRegularFile(from, bytes)) return false;
    return WriteWhole(to, bytes);
}

bool FileExists(const fs::path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool DeleteFileIfThere(const fs::path& path) {
    std::error_code ec;
    return fs::remove(path, ec) && !ec;
}

std::optional<std::string> ReadVersion(const fs::path& downFolder) {
    const auto lines = ReadTextLines(downFolder / P(kVersionFile));
    if (!lines || lines->empty()) return std::nullopt;
    return lines->front();
}

std::optional<std::string> PromoteAndReadVersion(const fs::path& downFolder) {
    const fs::path fresh = downFolder / P(kNewVersionFile);
    if (FileExists(fresh) && CopyFileOver(fresh, downFolder / P(kVersionFile)))
        DeleteFileIfThere(fresh);
    return ReadVersion(downFolder);
}

}  // namespace quillet::lifecycle
