// Fixed names the shell uses: beacon titles, file names, the scrambled main window title and
// the two scrambler keys, and the executable-name rules of the update hand-over.
#pragma once

#include <string>
#include <string_view>

namespace quillet::lifecycle {

// Window titles through which copies of the program find each other.
inline constexpr std::string_view kInstanceTitle = "Morvane工作室 超级Quillet系统@!~";
inline constexpr std::string_view kClosingTitle = "Quillet退出";
inline constexpr std::string_view kProgressTitle = "更新Quillet的进度";
inline constexpr std::string_view kReplacementTitle = "暂时运行的 超级Quillet@";
// Held by the running copy beside the single-instance title: a close request to it ends that
// copy (with its usual final writes), which is how an update takes its place. Closing the
// single-instance title itself only hides the mini calendar that carries it.
inline constexpr std::string_view kEndForUpdateTitle = "为升级退出Quillet";
// Also held by the running copy: a close request to it brings the main window to the front.
// A second copy sends one after its message, so starting the program again from the menu
// shows the program that runs.
inline constexpr std::string_view kShowMainWindowTitle = "显示Quillet主窗口";

inline constexpr std::string_view kSecondCopyMessage =
    "已经有一个 <<Morvane超级Quillet>> 在运行中!";
inline constexpr std::string_view kMissingFilesMessage = "缺少必要的文件!!!请下载完整的版本!";
inline constexpr std::string_view kManualReplaceMessage =
    "请手工删除vq.exe,把 newvq.exe改名为 vq.exe";
inline constexpr std::string_view kUpdateDoneText = "升级成功!";
// The update cannot replace a copy that keeps running (here its file could be deleted under
// it, and the old version would run on beside the new one).
inline constexpr std::string_view kStillRunningMessage =
    "Quillet 仍在运行，无法升级。\n请先从托盘菜单「退出Quillet」，再启动 newvq 完成升级。";
inline constexpr std::string_view kTrayTip = "打开Quillet";

// Files of the program folder.
inline constexpr std::string_view kDefaultSound = "vq.wav";
inline constexpr std::string_view kSettingsFile = "vq.ini";
inline constexpr std::string_view kScheduleFile = "user.cds";
inline constexpr std::string_view kBackupFile = "user_bak.cds";
inline constexpr std::string_view kTemplateFile = "field_load.cds";
inline constexpr std::string_view kDownFolder = "vqdown";
inline constexpr std::string_view kVersionFile = "版本.txt";
inline constexpr std::string_view kNewVersionFile = "新版本.txt";
inline constexpr std::string_view kLunarYearFile = "RL.txt";
// The official days off and working days, one file a year, in vqdown/.
inline constexpr std::string_view kHolidayFolder = "holidays";
inline constexpr std::string_view kBannerListFile = "vqdown.txt";
inline constexpr std::string_view kReplacementMarker = "newvq已经启动";
// Put beside vq by the installation (packaging/): the folder belongs to every user of the
// machine and is never written, even by a user who could (root).
inline constexpr std::string_view kSharedInstallMarker = "installed-for-all-users";

// Scrambler keys: one for the main window's title, one for the banner list.
inline constexpr std::string_view kTitleKey = "Qt7mWx";
inline constexpr std::string_view kBannerKey = "Bn4rLq";

// The main window's title in clear text, computed from its scrambled form.
std::string MainWindowTitle();

// The platform's executable suffix ("" here, ".exe" on Windows).
std::string_view ExecutableSuffix();
// "vq" or "newvq" plus the platform suffix: the file names in the program folder.
std::string ExecutableFileName(std::string_view baseName);
// The executable's own name, lower-cased, without folder and without the platform suffix
// (and without ".exe", so that names compare alike everywhere): "vq", "newvq" or another.
std::string ExecutableBaseName(std::string_view pathOrName);

}  // namespace quillet::lifecycle
