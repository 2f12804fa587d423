// ScheduleTable: the in-memory table of schedule records in stored order, with a current
// record, a walk (first/next/prior/last, eof), locate by key, bookmarks, append/edit/post/
// cancel/delete, field access by field or by Chinese field name, and change notification for
// the list grid. DisplayTable and StagingTable are the same type.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/schedule_record.h"

namespace quillet {

enum class TableChange : uint8_t {
    Reset,       // everything may have changed (load, clear, records added or deleted while
                 // the controls were suspended)
    ChangedAll,  // any record may have changed in place; none was added, deleted or moved
    Inserted,    // a record was appended at index
    Changed,     // the record at index changed
    Deleted,     // the record that was at index is gone
    Moved,       // the current record is now the one at index (kNoRecord when empty)
};

class ScheduleTable {
  public:
    enum class State : uint8_t { Browse, Edit, Insert };
    static constexpr size_t kNoRecord = static_cast<size_t>(-1);

    // A remembered position: survives appends and deletes of other records.
    struct Bookmark {
        uint64_t id = 0;
        size_t hint = kNoRecord;
    };

    using Listener = std::function<void(TableChange, size_t index)>;

    ScheduleTable() = default;
    // Copies records and position, not listeners.
    ScheduleTable(const ScheduleTable& other);
    ScheduleTable& operator=(const ScheduleTable& other);

    // --- contents -------------------------------------------------------------------------
    size_t recordCount() const { return records_.size(); }
    bool isEmpty() const { return records_.empty(); }
    // Read access by index in stored order (no move of the current record).
    const ScheduleRecord& record(size_t index) const { return records_[index]; }
    // Replaces all records (a load); the first record becomes current. Cancels an edit.
    void assign(std::vector<ScheduleRecord> records);
    // Empties the table.
    void clear();
    // A copy of all records in stored order.
    std::vector<ScheduleRecord> records() const;
    // A number that changes whenever the record at index is written (and is never the same
    // for two record versions anywhere in the program), so that forms derived from a record
    // are made again only when it changed.
    uint64_t changeStamp(size_t index) const { return tags_[index].stamp; }
    // A number of the same kind for the table as a whole: renewed whenever any stored record
    // is written, added or deleted. Equal for a table and its unchanged copies.
    uint64_t lastChange() const { return lastChange_; }
    // The identity of the record at index within this table and its copies: it stays while the
    // record is edited and is never given to another record of the table (a save matches the
    // records it wrote before by it).
    uint64_t rowId(size_t index) const { return tags_[index].id; }
    // Replaces all records by copies of source's (reusing this table's text buffers, so a
    // copy rebuilt again and again costs little); the first record becomes current.
    void assignCopyOf(const ScheduleTable& source);
    // The records the table held when it was last assigned (a load, or a command that replaces
    // the records as a whole), and how many were deleted one by one since: a table that holds
    // fewer than the first less the second has lost records, which no save writes. A copy
    // carries both of its source.
    size_t assignedCount() const { return assignedCount_; }
    size_t deletedSinceAssign() const { return deletedSinceAssign_; }

    // --- position -------------------------------------------------------------------------
    // Index of the current record, kNoRecord when the table is empty. During an append it is
    // still the record that was current before.
    size_t recNo() const { return records_.empty() ? kNoRecord : cur_; }
    // Eof is set by next() on the last record (and on an empty table); Bof by prior() on the
    // first. Any other move clears both. The current record stays valid in either case.
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    void first();
    void last();
    void next();
    void prior();
    // Makes the record at index current; false (no move) when out of range.
    bool moveTo(size_t index);

    Bookmark bookmark() const;
    // Returns to the bookmarked record; false (no move) when it has been deleted.
    bool gotoBookmark(const Bookmark& mark);

    // Makes the record whose 标记 equals key exactly current; false (no move) when none does.
    bool locate(std::string_view key);
    std::optional<size_t> find(std::string_view key) const;

    // --- editing --------------------------------------------------------------------------
    State state() const { return state_; }
    // Starts a new, empty record after the last one; it is current until post or cancel.
    void append();
    // Starts editing the current record; does nothing on an empty table.
    void edit();
    // Stores the record being appended or edited; does nothing in Browse.
    void post();
    // Drops the record being appended (the earlier current record is current again) or the
    // changes of an edit.
    void cancel();
    // Deletes the current record (an edit in progress is dropped first; during an append only
    // the new record is dropped); the next record becomes current, or the new last one when
    // the last was deleted.
    void deleteRecord();

    // --- fields of the current record -----------------------------------------------------
    // In Edit and Insert the reads and writes go to the record being edited; in Browse a
    // write goes straight to the stored record (an edit and post in one step). Reads of an
    // empty table give empty values and writes do nothing.
    const ScheduleRecord& current() const;
    const std::string& text(Field f) const { return current().text(f); }
    std::optional<DateValue> date(Field f) const { return current().date(f); }
    std::string asText(Field f) const { return current().asText(f); }
    DateValue asDate(Field f, DateValue now) const { return current().asDate(f, now); }
    DateValue asDate(Field f, const Clock& clock) const { return asDate(f, clock.now()); }
    bool setText(Field f, std::string_view value);
    void setDate(Field f, DateValue value);
    void clearField(Field f);
    // Keeps the days the current record's window was made with for the window it holds now.
    void keepMadeDays(MadeDays days);
    // Gives the current record these rules beyond its fields (see RecordRules).
    void setRules(RecordRules rules);
    bool isPeriodic() const { return current().isPeriodic(); }

    // The same by Chinese field name; an unknown name reads as "" (or 0) and writes nothing.
    std::string asText(std::string_view fieldName) const;
    DateValue asDate(std::string_view fieldName, DateValue now) const;
    DateValue asDate(std::string_view fieldName, const Clock& clock) const {
        return asDate(fieldName, clock.now());
    }
    bool setText(std::string_view fieldName, std::string_view value);
    bool setDate(std::string_view fieldName, DateValue value);

    // The file the table was opened from (user.cds, or user_bak.cds when it had to be), which
    // the write-back at program end goes to; empty when none.
    const std::filesystem::path& fileName() const { return fileName_; }
    void setFileName(std::filesystem::path file) { fileName_ = std::move(file); }

    // --- change notification --------------------------------------------------------------
    // Listeners are plain callbacks; a list grid follows the table through them.
    int subscribe(Listener listener);
    void unsubscribe(int id);
    // While disabled (counted), nothing is reported; when anything happened meanwhile, the last
    // enable reports it and then the current position: one Reset when records were added or
    // deleted, else Changed for each record written (ChangedAll past a few hundred), so that a
    // list of a large table follows a pass over it without being rebuilt.
    void disableControls() { ++disabled_; }
    void enableControls();
    bool controlsDisabled() const { return disabled_ > 0; }

  private:
    friend void CopyRecords(ScheduleTable& source, ScheduleTable& target, DateValue now);

    // What the table keeps beside each record: its bookmark identity and change stamp.
    struct RowTag {
        uint64_t id = 0;
        uint64_t stamp = 0;
    };

    ScheduleRecord& writable();
    void notify(TableChange change, size_t index);
    void setCurrent(size_t index);
    void dropPending();
    void touched(size_t index);

    std::vector<ScheduleRecord> records_;
    std::vector<RowTag> tags_;  // parallel to records_
    size_t cur_ = 0;
    bool eof_ = true;
    bool bof_ = true;
    State state_ = State::Browse;
    ScheduleRecord buffer_;  // the record being appended or edited
    size_t beforeAppend_ = 0;
    uint64_t nextId_ = 1;
    uint64_t lastChange_ = 0;
    size_t assignedCount_ = 0;
    size_t deletedSinceAssign_ = 0;
    std::filesystem::path fileName_;

    struct Subscriber {
        int id;
        Listener listener;
    };
    std::vector<Subscriber> listeners_;
    int nextListener_ = 1;
    int disabled_ = 0;
    bool missed_ = false;
    bool missedShape_ = false;        // records added or deleted, or a Reset
    bool missedMany_ = false;         // more records changed than missedRows_ keeps
    std::vector<size_t> missedRows_;  // the records changed in place
};

using DisplayTable = ScheduleTable;
using StagingTable = ScheduleTable;

// Suspends a table's bound controls for a scope (a walk, a copy, a re-save).
class ControlsSuspended {
  public:
    explicit ControlsSuspended(ScheduleTable& table) : table_(table) { table_.disableControls(); }
    ~ControlsSuspended() { table_.enableControls(); }
    ControlsSuspended(const ControlsSuspended&) = delete;
    ControlsSuspended& operator=(const ControlsSuspended&) = delete;

  private:
    ScheduleTable& table_;
};

// Fills target with a copy of every source record in stored order, field by field as the
// views' and the re-save's copies do: texts as they are, 开始日期 and 结束日期 through their text
// and ParseDateLoose (an empty one becomes now minus 365 days), 已提醒日期时间 normalised to
// DateSep. The source keeps its current record. target loses what it held.
void CopyRecords(ScheduleTable& source, ScheduleTable& target, DateValue now);

// copyto3: fill the DisplayTable from the ScheduleTable (the in-memory part; the table files
// layer adds the template check, see data/table_files.h).
inline void copyto3(ScheduleTable& schedule, DisplayTable& display, DateValue now) {
    CopyRecords(schedule, display, now);
}

}  // namespace quillet
