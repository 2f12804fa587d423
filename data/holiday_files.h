// The holiday arrangements' files: the shipped years (compiled in), replaced year by year by the
// files the program folder's and the user's vqdown/holidays/ hold, and the import of a new year's
// file into the user's folder.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "calendar/holidays.h"

namespace quillet {

// The folder of the arrangements under a program or data folder: vqdown/holidays.
std::filesystem::path HolidayFolder(const std::filesystem::path& folder);

struct HolidayLoad {
    HolidayCalendar calendar;
    // One line per file that was refused, naming it and saying why; the shipped year (or the
    // file of an earlier folder) stays in use for its year.
    std::vector<std::string> problems;
    // The message to show once at start for the problems: "" when there are none.
    std::string message() const;
};

// The shipped arrangements with every "YYYY.json" of the folders put over them, folder by
// folder (a later folder's file replaces an earlier one's for its year). A missing folder is
// no problem; other files in them are not read.
HolidayLoad LoadHolidays(const std::vector<std::filesystem::path>& folders);

struct HolidayImport {
    bool ok = false;
    int year = 0;
    std::string message;  // what was done, or why nothing was
};

// Checks a file as LoadHolidays would and, when it reads, copies it whole into folder as
// "YYYY.json" of its year (replacing a file of that year there), creating the folder.
HolidayImport ImportHolidayFile(const std::filesystem::path& file,
                                const std::filesystem::path& folder);

// From 1 December on: the notice that the coming year's arrangement is not known, and how to
// add it, when calendar has no arrangement of that year; "" otherwise.
std::string MissingNextYearNotice(const HolidayCalendar& calendar, DateValue today);

}  // namespace quillet
