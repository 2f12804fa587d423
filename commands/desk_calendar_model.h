// The eight-day desk calendar without widgets: the first date and the eight day blocks (header
// text and colour, festival text, record rows with the festival row, DeskDayKeys, today's
// list), rebuilt over the engine's query (getsj, getfirstd); DeskCurrentList and the enabling
// of the shared list menu; and the day notes of the eight blocks (DeskPendingNotes, savejs,
// showjs) with what the user must be told about a note that could not be written or read.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/month_page_model.h"
#include "commands/view_query.h"

namespace quillet::views {

inline constexpr int kDeskDays = 8;

inline constexpr Rgb kDeskHeaderWeekday{122, 0, 0};
inline constexpr Rgb kDeskHeaderWeekend{222, 0, 0};
inline constexpr Rgb kDeskListColour{192, 220, 192};
inline constexpr Rgb kDeskTodayColour{255, 200, 200};

// "2010-04-05    农:二月廿一   周一" ("农:闰六月初八" in a leap month).
std::string DeskHeaderText(DateValue day, const LunarYearList& lunar);
// Festivals of both calendars and the solar term, or "无 节日 节气".
std::string DeskFestivalText(DateValue day, const LunarYearList& lunar);
// getfirstd on a header: the date written before "农" ("/" read as "-").
DateValue DateOfDeskHeader(const std::string& header, DateValue now);

struct DeskBlock {
    std::string header;
    Rgb headerColour = kDeskHeaderWeekday;
    std::string mark;  // "休", "班" or "", drawn after the header in its colour
    Rgb markColour{};
    std::string festival;           // the header's tool tip
    std::vector<std::string> rows;  // display subjects, then the festival row
    std::vector<std::string> keys;  // DeskDayKeys: the keys of the record rows, row for row
    std::vector<DateValue> days;    // the rows' occurrences' own days (see DayList)
    Rgb listColour = kDeskListColour;
    // Whether row r is the festival row ("节~ " + festival text), which no command acts on.
    bool isFestivalRow(int row) const {
        return row >= static_cast<int>(keys.size()) && row < static_cast<int>(rows.size());
    }
};

// The list menu's items that depend on the remembered row.
struct DeskMenuEnabling {
    bool remove = false;
    bool pause = false;
    bool resume = false;
};

class DeskCalendarModel {
  public:
    // getsj: the eight blocks for day and the seven days after it.
    void rebuild(const ScheduleTable& schedule, const LunarYearList& lunar, DateValue now,
                 const FilterBoxSettings& boxes, bool festivals, DateValue day);
    // getfirstd: the first date, read back from block 1's header.
    DateValue firstDate(DateValue now) const;
    DateValue blockDate(int block, DateValue now) const;
    const std::array<DeskBlock, kDeskDays>& blocks() const { return blocks_; }
    int rebuilds() const { return rebuilds_; }

    // DeskCurrentList: the list last clicked or right-pressed and its selected row then.
    void setCurrentList(int block, int row);
    int currentBlock() const { return currentBlock_; }
    int currentRow() const { return currentRow_; }
    // The key behind the remembered row; empty for none and for the festival row.
    std::string currentKey() const;
    // The menu's enabling: delete for any row, pause and resume for a record row whose record
    // the test forms accept.
    template <typename Test>
    DeskMenuEnabling menuEnabling(Test canPauseOrResume) const {
        DeskMenuEnabling e;
        if (currentRow_ < 0) return e;
        e.remove = true;
        const std::string key = currentKey();
        if (key.empty()) return e;
        e.pause = canPauseOrResume(key, false);
        e.resume = canPauseOrResume(key, true);
        return e;
    }

  private:
    std::array<DeskBlock, kDeskDays> blocks_;
    int currentBlock_ = -1;
    int currentRow_ = -1;
    int rebuilds_ = 0;
};

// The note boxes of the eight blocks. The boxes belong to the window; a note belongs to its
// date, so every command that changes the page saves first and loads afterwards.
struct NoteBox {
    std::string text;
    enum class State {
        Clean,        // as loaded (or empty)
        Undecodable,  // the file's bytes are not valid GB18030: shown as well as they decode,
                      // left alone on disk until the user edits the note
        Unreadable,   // the file cannot be read: the box is locked so nothing replaces it
        Unsaved,      // the last save of this box failed: its text is only here
    };
    State state = State::Clean;
    std::string problem;  // what the user is told about the box
};

class DeskNotes {
  public:
    const std::array<NoteBox, kDeskDays>& boxes() const { return boxes_; }
    // DeskPendingNotes: ",Memo3,Memo5" for the boxes edited since the last load.
    const std::string& pending() const { return pending_; }
    bool isPending(int block) const;

    // The user changed box block's text.
    void edit(int block, std::string text);
    // showjs: the notes of the eight days into the boxes; DeskPendingNotes emptied. A box whose
    // last save failed keeps its text and stays pending: its note exists nowhere else.
    void load(const std::filesystem::path& folder, const std::array<DateValue, kDeskDays>& days);
    // savejs: every pending box written to its day's file (an empty one deletes the file).
    // DeskPendingNotes is left as it is. Returns the messages of the boxes that failed, which
    // keep their text and are marked Unsaved; empty when everything was written.
    std::vector<std::string> save(const std::filesystem::path& folder,
                                  const std::array<DateValue, kDeskDays>& days);
    bool hasUnsaved() const;

  private:
    std::array<NoteBox, kDeskDays> boxes_;
    std::string pending_;
};

// "Memo1" ... "Memo8".
std::string NoteBoxName(int block);

}  // namespace quillet::views
