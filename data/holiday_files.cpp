#include "data/holiday_files.h"

#include <algorithm>
#include <system_error>

#include "data/atomic_file.h"

namespace fs = std::filesystem;

namespace quillet {

fs::path HolidayFolder(const fs::path& folder) {
    return folder / "vqdown" / "holidays";
}

std::string HolidayLoad::message() const {
    if (problems.empty()) return "";
    std::string text = "以下节假日安排文件无法使用，相应年份仍按随程序提供的安排：";
    for (const std::string& p : problems) text += "\n" + p;
    return text;
}

namespace {

std::string Shown(const fs::path& file) {
    return file.string();
}

// The year files of a folder in ascending order of name.
std::vector<fs::path> YearFiles(const fs::path& folder) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return files;
    for (const auto& item : fs::directory_iterator(folder, ec)) {
        if (HolidayFileYear(item.path().filename().string()) != 0) files.push_back(item.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace

HolidayLoad LoadHolidays(const std::vector<fs::path>& folders) {
    HolidayLoad load;
    load.calendar = HolidayCalendar::Shipped();
    std::vector<fs::path> seen;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        const fs::path canonical = fs::weakly_canonical(folder, ec);
        if (std::find(seen.begin(), seen.end(), canonical) != seen.end()) continue;
        seen.push_back(canonical);
        for (const fs::path& file : YearFiles(folder)) {
            std::string bytes;
            const FileResult read = ReadWholeFile(file, bytes);
            if (!read) {
                load.problems.push_back(read.message);
                continue;
            }
            HolidayYearParse parsed =
                ParseHolidayYear(bytes, HolidayFileYear(file.filename().string()));
            if (!parsed.year) {
                load.problems.push_back(Shown(file) + "：" + parsed.problem);
                continue;
            }
            load.calendar.put(std::move(*parsed.year));
        }
    }
    return load;
}

HolidayImport ImportHolidayFile(const fs::path& file, const fs::path& folder) {
    HolidayImport result;
    std::string bytes;
    const FileResult read = ReadWholeFile(file, bytes);
    if (!read) {
        result.message = read.message;
        return result;
    }
    // The name says nothing here: a downloaded file may be called anything.
    const HolidayYearParse parsed = ParseHolidayYear(bytes);
    if (!parsed.year) {
        result.message = Shown(file) + "：" + parsed.problem;
        return result;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        result.message = "无法建立文件夹 " + Shown(folder) + "：" + SystemErrorText(ec.value());
        return result;
    }
    result.year = parsed.year->year;
    const fs::path target = folder / (std::to_string(result.year) + ".json");
    const FileResult written = WriteFileAtomically(target, bytes);
    if (!written) {
        result.message = written.message;
        return result;
    }
    result.ok = true;
    result.message = "已导入 " + std::to_string(result.year) + " 年的节假日安排（" +
                     std::to_string(parsed.year->days.size()) + " 天）：" + Shown(target);
    return result;
}

std::string MissingNextYearNotice(const HolidayCalendar& calendar, DateValue today) {
    const CivilDate c = DecodeDate(today);
    if (c.month != 12 || calendar.covers(c.year + 1)) return "";
    const std::string next = std::to_string(c.year + 1);
    return next + " 年的节假日安排（休、班）尚未知道：在公布之前，" + next +
           " 年的日子都按普通的周一至周五上班显示和提醒。国务院公布安排后，可在“选项”页用"
           "“导入节假日安排…”导入该年的 " +
           next + ".json 文件（或运行 vqcal holidays import 文件）。";
}

}  // namespace quillet
