// Reading the committed reference data of the calendar tests.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/helpers.h"

namespace quillet::testdata {

inline std::string Path(const std::string& name) {
    return std::string(QUILLET_CALENDAR_TEST_DATA) + "/" + name;
}

inline std::string ReadBytes(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One lunar month of the reference: first Gregorian day, lunar year, month, leap, length.
struct RefMonth {
    DateValue first = 0;
    int year = 0, month = 0, days = 0;
    bool leap = false;
};

inline std::vector<RefMonth> ReadMonths(const std::string& name) {
    std::vector<RefMonth> months;
    std::istringstream in(ReadBytes(name));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string date;
        int leap = 0;
        RefMonth m;
        fields >> date >> m.year >> m.month >> leap >> m.days;
        m.first = *BaseStrToDate(date);
        m.leap = leap != 0;
        months.push_back(m);
    }
    return months;
}

}  // namespace quillet::testdata

namespace quillet::testdata {

// One solar term of the reference: its day and number (1 小寒 .. 24 冬至).
struct RefTerm {
    DateValue day = 0;
    int term = 0;
};

inline std::vector<RefTerm> ReadTerms(const std::string& name) {
    std::vector<RefTerm> terms;
    std::istringstream in(ReadBytes(name));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        std::string date;
        RefTerm t;
        fields >> date >> t.term;
        t.day = *BaseStrToDate(date);
        terms.push_back(t);
    }
    return terms;
}

}  // namespace quillet::testdata
