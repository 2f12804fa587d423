// The settings as the program holds them between start-up and the end: the states of the
// controls that vq.ini feeds, whichever window shows them. Pages that are not built yet keep
// their values here, so a save writes back exactly what was read.
#pragma once

#include <optional>
#include <string>

namespace quillet::shell {

// The three filter boxes of a view: "多日循环", "单日"/"单日循环", "未激活".
struct ViewFilters {
    bool periodic = true;
    bool daily = true;
    bool stopped = false;
    friend bool operator==(const ViewFilters&, const ViewFilters&) = default;
};

struct SettingsValues {
    bool sound = false;              // issound
    bool beep = false;               // isbeep
    ViewFilters agenda;              // 显示周期提醒 显示天周期 显示停止的
    ViewFilters month;               // ..._rl
    ViewFilters chart;               // ..._1m
    ViewFilters desk;                // ..._tl
    bool deskFestivals = true;       // 显示节_tl
    bool lunarCalendar = false;      // 日历显示农历
    bool alwaysMiniCalendar = true;  // 总是显示日历
    bool autorun = true;             // 自动运行
    std::string soundFile;           // soundfilename
    int page1 = 0;
    int page2 = 0;
    int skiptime = 10;
    int calendarTop = 0;              // 日历top
    std::optional<int> calendarLeft;  // 日历left; nothing: the default position

    // Web pages of the options page and the banner's first link. Read from vq.ini when the
    // file names them, never written back.
    std::string helpUrl = "https://quillet.example.org/help";
    std::string downloadUrl = "https://quillet.example.org/download";
    std::string feedbackUrl = "https://quillet.example.org/feedback";
    std::string bannerUrl = "https://quillet.example.org/";
};

// skiptime as used: values above 60 become 60, below 5 become 5, and the field holds 10..60.
int ClampScanSeconds(int seconds);

}  // namespace quillet::shell
