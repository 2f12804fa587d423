// What the desk calendar and the month chart windows need from the main window beside the
// calendar pages' links: the program folder's notes folder, bringing the main window back,
// the month page (its date, its change request, showing its tab), the settings save of the
// seven view-filter keys and the refresh of the main window after the desk calendar closes.
#pragma once

#include <QRect>
#include <filesystem>
#include <functional>

#include "views/view_links.h"

namespace quillet::views {

struct WindowLinks {
    explicit WindowLinks(editor::EditorEnvironment& environment) : view(environment) {}
    explicit WindowLinks(ViewLinks links) : view(std::move(links)) {}

    ViewLinks view;
    // The folder 记事 of the program folder (known once start-up found the folder).
    std::function<std::filesystem::path()> notesFolder;
    // form1show, and the main window made the foreground window.
    std::function<void()> bringMainWindow;
    // The MonthPageDate, set without a rebuild; the month page's change request; whether its
    // tab is the one showing; showing its tab (which runs a change request).
    std::function<DateValue()> monthPageDate;
    std::function<void(DateValue)> setMonthPageDate;
    std::function<void()> monthChangeRequest;
    std::function<bool()> monthPageShowing;
    std::function<void()> showMonthPageTab;
    // The day agenda's rebuild when its tab is showing; false when it is not.
    std::function<bool()> rebuildDayAgendaIfShowing;
    // "显示周期提醒_tl" ... "显示停止的_1m" into vq.ini; the message of a failure, "" otherwise.
    std::function<std::string()> saveViewFilters;
    std::function<QRect()> mainWindowFrame;
};

}  // namespace quillet::views
