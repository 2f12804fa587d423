// vqcal sync: the two-way sync of a table file with a CalDAV calendar, from a terminal. The
// same sync as the program's (records sent and fetched, deletes both ways, conflict copies),
// its state kept beside the table file. The user name comes with the address
// (https://NAME@server/...), else it is the login name; the password comes from the desktop's
// secret store (saved there for this address and user by the program's options page), else it
// is asked for on the terminal without echo, or read as one line from standard input when that
// is no terminal. It is never taken from the command line.
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QUrl>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "data/table_files.h"
#include "platform/secret_store.h"
#include "sync/sync_jobs.h"
#include "sync/sync_state.h"
#include "sync/url_rules.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/terminal_text.h"

namespace fs = std::filesystem;

namespace quillet::vqcal {
namespace {

inline constexpr int kExitPasswordRefused = 3;

// The password from the terminal, without echo; from standard input when it is not one.
std::optional<std::string> AskPassword(const std::string& user, const std::string& host,
                                       std::ostream& err) {
    std::string line;
    if (!isatty(STDIN_FILENO)) {
        if (!std::getline(std::cin, line)) return std::nullopt;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    err << "用户 " << TerminalText(user) << " 在 " << TerminalText(host) << " 的密码："
        << std::flush;
    termios old{};
    const bool haveTerminal = tcgetattr(STDIN_FILENO, &old) == 0;
    if (haveTerminal) {
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    const bool got = static_cast<bool>(std::getline(std::cin, line));
    if (haveTerminal) tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    err << "\n";
    if (!got) return std::nullopt;
    return line;
}

// Where the state of a table file's sync is kept: a program folder's user.cds has the one the
// program uses; any other table file one of its own beside it.
fs::path StateFileFor(const fs::path& table) {
    if (table.filename() == kUserFileName) return table.parent_path() / kSyncStateFile;
    fs::path state = table;
    state += ".sync.json";
    return state;
}

int RunSync(const std::vector<std::string>& args, CommandContext& ctx) {
    if (args.size() != 2) return kExitUsage;
    const fs::path file = args[0];
    QUrl url(QString::fromStdString(args[1]).trimmed(), QUrl::StrictMode);
    if (!url.password().isEmpty()) {
        ctx.err << "vqcal: 地址中不能含有密码；密码会在运行时询问\n";
        return kExitUsage;
    }
    std::string user = url.userName().toStdString();
    url.setUserInfo(QString());
    if (user.empty()) {
        for (const char* name : {"LOGNAME", "USER"})
            if (const char* v = std::getenv(name); v && *v) {
                user = v;
                break;
            }
    }
    SyncAccount account;
    account.serverUrl = url.toString().toStdString();
    account.user = user;
    // An address the sync would refuse is said before a password is asked for it.
    if (const std::string refused = sync::CheckServerUrl(url); !refused.empty()) {
        ctx.err << "vqcal: " << TerminalText(refused) << "；日程文件没有改动\n";
        return kExitFailure;
    }
    // The address is the calendar, or the server's, where discovery finds the one calendar.
    std::vector<ScheduleRecord> records;
    if (const FileResult loaded = LoadTableFile(file, records); !loaded) {
        ctx.err << "vqcal: " << TerminalText(loaded.message) << "\n";
        return kExitFailure;
    }

    int argc = 1;
    char name[] = "vqcal";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    std::optional<std::string> password;
    {
        const std::unique_ptr<SecretStore> secrets = MakeKeychainSecretStore(10000);
        const SecretAnswer kept = WaitForSecret([&](SecretStore::Done done) {
            secrets->read(account.serverUrl, user, std::move(done));
        });
        if (kept.status == SecretAnswer::Status::Ok && !kept.secret.empty())
            password = kept.secret;
        else if (kept.status == SecretAnswer::Status::Failed && isatty(STDIN_FILENO))
            ctx.err << "vqcal: " << TerminalText(kept.message) << "\n";
    }
    if (!password) password = AskPassword(user, url.host().toStdString(), ctx.err);
    if (!password) {
        ctx.err << "vqcal: 没有得到密码；日程文件没有改动\n";
        return kExitFailure;
    }
    auto cancel = std::make_shared<std::atomic<bool>>(false);
    // A calendar's own address is a calendar at discovery's first step.
    sync::DiscoverOutcome found = sync::RunDiscover(account, *password, cancel);
    if (!found.report.ok) {
        ctx.err << "vqcal: " << TerminalText(found.report.error) << "；日程文件没有改动\n";
        return found.report.passwordRefused ? kExitPasswordRefused : kExitFailure;
    }
    if (found.calendars.size() > 1) {
        ctx.err << "vqcal: 服务器上有多个日历，请用日历的地址再试一次：\n";
        for (const CalendarChoice& c : found.calendars)
            ctx.err << "  " << TerminalText(c.url) << "  " << TerminalText(c.displayName) << "\n";
        return kExitUsage;
    }
    account.calendarUrl = found.calendars.front().url;
    sync::SyncOutcome out = sync::RunRemoteSync(account, *password, records, StateFileFor(file),
                                                ctx.lunarList, ctx.clock.now(), cancel);
    if (!out.result) {
        ctx.err << "vqcal: " << TerminalText(out.report.error) << "；日程文件没有改动\n";
        return out.report.passwordRefused ? kExitPasswordRefused : kExitFailure;
    }
    ScheduleTable table;
    table.assign(std::move(records));
    std::string backupError;
    sync::ApplyResult applied =
        sync::ApplyLocalChanges(table, std::move(*out.result), ctx.clock, [&]() -> std::string {
            const FileResult r = WriteTableFile(file, table);
            if (!r) return r.message;
            if (file.filename() == kUserFileName) {
                const FileResult backup =
                    WriteTableFile(file.parent_path() / kBackupFileName, table);
                if (!backup) backupError = backup.message;
            }
            return "";
        });
    if (!applied.state) {
        ctx.err << "vqcal: " << TerminalText(applied.report.error) << "；日程文件没有改动\n";
        return kExitFailure;
    }
    if (const std::string e = sync::SaveSyncState(StateFileFor(file), *applied.state); !e.empty())
        ctx.err << "vqcal: 同步状态未能保存（下次同步会重新比较全部事件）：" << TerminalText(e)
                << "\n";
    for (const std::string& line : applied.report.leftOnServer)
        ctx.out << "留在服务器上：" << TerminalText(line) << "\n";
    for (const std::string& line : applied.report.notSent)
        ctx.out << "服务器不接受，只留在本机：" << TerminalText(line) << "\n";
    for (const std::string& line : applied.report.notWritable)
        ctx.out << "无法写成日历事件，只留在本机：" << TerminalText(line) << "\n";
    for (const std::string& line : applied.report.notDeleted)
        ctx.out << "服务器不允许删除，留在服务器上：" << TerminalText(line) << "\n";
    const SyncReport& r = applied.report;
    ctx.out << "同步完成：发送 " << r.sent << "，取回 " << r.fetched << "，本地删除 "
            << r.deletedHere << "，服务器删除 " << r.deletedThere << "，冲突 " << r.conflicts
            << "\n";
    if (!backupError.empty()) {
        ctx.err << "vqcal: 备份文件未能写入：" << TerminalText(backupError) << "\n";
        return kExitFailure;
    }
    return kExitOk;
}

}  // namespace

std::vector<Command> SyncCommands() {
    return {
        {kSyncName, kSyncSynopsis, kSyncDescription, RunSync},
    };
}

}  // namespace quillet::vqcal
