// vqcal: the calendar of Quillet in a terminal. Global options are read here, the lunar year
// list is loaded once, and the first remaining argument picks a command (command_registry.cpp).
#if defined(__linux__)
#include <malloc.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "calendar/lunar_year_list.h"
#include "core/clock.h"
#include "data/holiday_files.h"
#include "tools/vqcal/arguments.h"
#include "tools/vqcal/command.h"
#include "tools/vqcal/terminal_text.h"

namespace fs = std::filesystem;
using namespace quillet;
using namespace quillet::vqcal;

namespace {

void PrintUsage(std::ostream& out) {
    constexpr size_t kColumn = 40;  // where the descriptions start
    auto row = [&](const std::string& left, const std::string& description) {
        std::string line = "  " + left;
        line.resize(std::max(kColumn, line.size() + 1), ' ');
        size_t start = 0;
        size_t nl;
        while ((nl = description.find('\n', start)) != std::string::npos) {
            out << line << description.substr(start, nl - start) << "\n";
            line.assign(kColumn, ' ');
            start = nl + 1;
        }
        out << line << description.substr(start) << "\n";
    };
    out << "用法：\n";
    for (const Command& c : AllCommands()) row("vqcal [--rl FILE] " + c.synopsis, c.description);
    row("--rl FILE", "用这个文件作农历年表，如同程序目录下的 vqdown/RL.txt");
    row("--holidays DIR", "用户的节假日安排文件夹（默认是数据文件夹下的 vqdown/holidays）");
}

// The folder of the executable, where vqdown/RL.txt is looked for as the program does.
fs::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.parent_path();
    return fs::absolute(fs::path(argv0), ec).parent_path();
}

// The data folder as the program picks it: the program folder itself, unless the installation
// is shared by all users or the folder cannot be written; then the per-user folder.
fs::path DataFolder(const fs::path& programFolder) {
    std::error_code ec;
    if (!fs::exists(programFolder / "installed-for-all-users", ec) &&
        ::access(programFolder.c_str(), W_OK) == 0)
        return programFolder;
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg == '/') return fs::path(xdg) / "Quillet";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "Quillet";
}

}  // namespace

int main(int argc, char** argv) {
    // A table is read into many small pieces of memory on several threads at once: the heaps
    // grow in large steps, so that the threads seldom stop to grow them (room asked for and
    // not used costs nothing).
#if defined(__linux__)
    mallopt(M_TOP_PAD, 32 << 20);
#endif
    std::vector<std::string> args;
    std::optional<std::string> rlFile;
    std::optional<std::string> holidayFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            PrintUsage(std::cout);
            return kExitOk;
        }
        if (a == "--rl") {
            if (i + 1 >= argc) {
                std::cerr << "vqcal: --rl 后面缺少文件名\n";
                PrintUsage(std::cerr);
                return kExitUsage;
            }
            rlFile = argv[++i];
        } else if (a.rfind("--rl=", 0) == 0) {
            rlFile = a.substr(5);
        } else if (a == "--holidays") {
            if (i + 1 >= argc) {
                std::cerr << "vqcal: --holidays 后面缺少文件夹\n";
                PrintUsage(std::cerr);
                return kExitUsage;
            }
            holidayFolder = argv[++i];
        } else if (a.size() > 1 && a[0] == '-' && !ParseIsoDate(a) && !ParseYearMonth(a)) {
            std::cerr << "vqcal: 不认识的选项 " << TerminalText(a) << "\n";
            PrintUsage(std::cerr);
            return kExitUsage;
        } else {
            args.push_back(a);
        }
    }

    // Commands that need libraries the others do not are programs of their own beside this
    // one, run with the same command line: vqcal sync is vqcal-sync, export and import are
    // vqcal-exchange.
    const char* helperName = nullptr;
#ifdef QUILLET_VQCAL_SYNC_PROGRAM
    if (!args.empty() && args[0] == kSyncName) helperName = QUILLET_VQCAL_SYNC_PROGRAM;
#endif
#ifdef QUILLET_VQCAL_EXCHANGE_PROGRAM
    if (!args.empty() && (args[0] == kExportName || args[0] == kImportName))
        helperName = QUILLET_VQCAL_EXCHANGE_PROGRAM;
#endif
    if (helperName) {
        const fs::path helper = ProgramFolder(argv[0]) / helperName;
        ::execv(helper.c_str(), argv);
        std::cerr << "vqcal: 无法运行 " << TerminalText(helper.string()) << "（"
                  << std::strerror(errno) << "）\n";
        return kExitFailure;
    }
    fs::path listFile;
    if (rlFile) {
        listFile = *rlFile;
        std::error_code ec;
        if (!fs::exists(listFile, ec)) {
            std::cerr << "vqcal: 找不到农历年表文件 " << TerminalText(*rlFile) << "\n";
            return kExitUsage;
        }
    } else {
        listFile = LunarYearListFile(ProgramFolder(argv[0]));
    }
    const LunarListLoad load = LoadLunarYearList(listFile);
    const SystemClock clock;
    // A broken list, or one that does not reach today, is said once; a broken one is replaced
    // by the shipped list.
    const std::string notice = load.noticeAt(clock.now());
    if (!notice.empty()) std::cerr << "vqcal: " << TerminalText(notice) << "\n";

    // "vqcal" and "vqcal 2026-12" are the month view.
    std::string name = "month";
    if (!args.empty() && !(args[0][0] >= '0' && args[0][0] <= '9')) {
        name = args[0];
        args.erase(args.begin());
    }
    // The holiday arrangements: the shipped years, with the program folder's and the user's
    // files over them; a file that cannot be used is said once and its year stays as shipped.
    const fs::path programFolder = ProgramFolder(argv[0]);
    const fs::path userHolidays =
        holidayFolder ? fs::path(*holidayFolder) : HolidayFolder(DataFolder(programFolder));
    HolidayLoad holidays = LoadHolidays({HolidayFolder(programFolder), userHolidays});
    if (!holidays.problems.empty())
        std::cerr << "vqcal: " << TerminalText(holidays.message()) << "\n";
    PutHolidaysInForce(std::move(holidays.calendar));

    CommandContext context{load.list, clock, std::cout, std::cerr, userHolidays};
    for (const Command& c : AllCommands()) {
        if (c.name != name) continue;
        const int status = c.run(args, context);
        if (status == kExitUsage) PrintUsage(std::cerr);
        std::cout.flush();
        return status;
    }
    std::cerr << "vqcal: 不认识的命令 " << TerminalText(name) << "\n";
    PrintUsage(std::cerr);
    return kExitUsage;
}
