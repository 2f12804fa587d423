#include "data/schedule_table.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "core/date_value.h"

namespace quillet {

namespace {
std::atomic<uint64_t>& LastStamp() {
    static std::atomic<uint64_t> last{0};
    return last;
}

uint64_t NewStamp() {
    return LastStamp().fetch_add(1, std::memory_order_relaxed) + 1;
}

// Gives each row of a table taken whole an identity and a stamp of its own: the stamps in one
// step (a load of 100,000 records took one atomic step for each).
template <class RowTag>
void TagRows(std::vector<RowTag>& tags, size_t count, uint64_t& nextId) {
    tags.resize(count);
    const uint64_t first = LastStamp().fetch_add(count, std::memory_order_relaxed) + 1;
    for (size_t i = 0; i < count; ++i) tags[i] = {nextId + i, first + i};
    nextId += count;
}

const ScheduleRecord& EmptyRecord() {
    static const ScheduleRecord empty;
    return empty;
}
}  // namespace

ScheduleTable::ScheduleTable(const ScheduleTable& other)
    : records_(other.records_),
      tags_(other.tags_),
      cur_(other.cur_),
      eof_(other.eof_),
      bof_(other.bof_),
      state_(other.state_),
      buffer_(other.buffer_),
      beforeAppend_(other.beforeAppend_),
      nextId_(other.nextId_),
      lastChange_(other.lastChange_),
      assignedCount_(other.assignedCount_),
      deletedSinceAssign_(other.deletedSinceAssign_),
      fileName_(other.fileName_) {}

ScheduleTable& ScheduleTable::operator=(const ScheduleTable& other) {
    if (this == &other) return *this;
    records_ = other.records_;
    tags_ = other.tags_;
    cur_ = other.cur_;
    eof_ = other.eof_;
    bof_ = other.bof_;
    state_ = other.state_;
    buffer_ = other.buffer_;
    beforeAppend_ = other.beforeAppend_;
    nextId_ = other.nextId_;
    lastChange_ = other.lastChange_;
    assignedCount_ = other.assignedCount_;
    deletedSinceAssign_ = other.deletedSinceAssign_;
    fileName_ = other.fileName_;
    notify(TableChange::Reset, 0);
    notify(TableChange::Moved, recNo());
    return *this;
}

void ScheduleTable::assign(std::vector<ScheduleRecord> records) {
    state_ = State::Browse;
    // The loaded records are taken as they are: a table of 100,000 records is not moved again.
    records_ = std::move(records);
    assignedCount_ = records_.size();
    deletedSinceAssign_ = 0;
    TagRows(tags_, records_.size(), nextId_);
    lastChange_ = NewStamp();
    cur_ = 0;
    eof_ = bof_ = records_.empty();
    notify(TableChange::Reset, 0);
    notify(TableChange::Moved, recNo());
}

void ScheduleTable::assignCopyOf(const ScheduleTable& source) {
    if (&source == this) return;
    state_ = State::Browse;
    records_ = source.records_;
    assignedCount_ = source.assignedCount_;
    deletedSinceAssign_ = source.deletedSinceAssign_;
    TagRows(tags_, records_.size(), nextId_);
    lastChange_ = NewStamp();
    cur_ = 0;
    eof_ = bof_ = records_.empty();
    notify(TableChange::Reset, 0);
    notify(TableChange::Moved, recNo());
}

void ScheduleTable::clear() {
    assign({});
}

std::vector<ScheduleRecord> ScheduleTable::records() const {
    return records_;
}

// Moving away from a record being appended or edited stores it first, as a walk expects.
void ScheduleTable::dropPending() {
    if (state_ != State::Browse) post();
}

void ScheduleTable::setCurrent(size_t index) {
    const bool moved = index != cur_;
    cur_ = index;
    if (moved) notify(TableChange::Moved, cur_);
}

void ScheduleTable::first() {
    dropPending();
    eof_ = bof_ = records_.empty();
    if (!records_.empty()) setCurrent(0);
}

void ScheduleTable::last() {
    dropPending();
    eof_ = bof_ = records_.empty();
    if (!records_.empty()) setCurrent(records_.size() - 1);
}

void ScheduleTable::next() {
    dropPending();
    bof_ = false;
    if (cur_ + 1 < records_.size()) {
        eof_ = false;
        setCurrent(cur_ + 1);
    } else {
        eof_ = true;
    }
}

void ScheduleTable::prior() {
    dropPending();
    eof_ = false;
    if (cur_ > 0 && !records_.empty()) {
        bof_ = false;
        setCurrent(cur_ - 1);
    } else {
        bof_ = true;
    }
}

bool ScheduleTable::moveTo(size_t index) {
    if (index >= records_.size()) return false;
    dropPending();
    eof_ = bof_ = false;
    setCurrent(index);
    return true;
}

ScheduleTable::Bookmark ScheduleTable::bookmark() const {
    if (records_.empty()) return {};
    return {tags_[cur_].id, cur_};
}

bool ScheduleTable::gotoBookmark(const Bookmark& mark) {
    if (mark.id == 0) return false;
    if (mark.hint < records_.size() && tags_[mark.hint].id == mark.id) return moveTo(mark.hint);
    for (size_t i = 0; i < records_.size(); ++i)
        if (tags_[i].id == mark.id) return moveTo(i);
    return false;
}

std::optional<size_t> ScheduleTable::find(std::string_view key) const {
    for (size_t i = 0; i < records_.size(); ++i)
        if (records_[i].text(Field::Key) == key) return i;
    return std::nullopt;
}

bool ScheduleTable::locate(std::string_view key) {
    const auto index = find(key);
    if (!index) return false;
    return moveTo(*index);
}

void ScheduleTable::append() {
    dropPending();
    beforeAppend_ = cur_;
    buffer_ = ScheduleRecord{};
    state_ = State::Insert;
    eof_ = bof_ = false;
}

void ScheduleTable::edit() {
    if (state_ != State::Browse || records_.empty()) return;
    buffer_ = records_[cur_];
    state_ = State::Edit;
}

void ScheduleTable::post() {
    if (state_ == State::Insert) {
        state_ = State::Browse;
        records_.push_back(std::move(buffer_));
        tags_.push_back(RowTag{nextId_++, NewStamp()});
        lastChange_ = tags_.back().stamp;
        buffer_ = ScheduleRecord{};
        cur_ = records_.size() - 1;
        notify(TableChange::Inserted, cur_);
        notify(TableChange::Moved, cur_);
    } else if (state_ == State::Edit) {
        state_ = State::Browse;
        records_[cur_] = std::move(buffer_);
        tags_[cur_].stamp = lastChange_ = NewStamp();
        buffer_ = ScheduleRecord{};
        notify(TableChange::Changed, cur_);
    }
}

void ScheduleTable::cancel() {
    if (state_ == State::Browse) return;
    const bool wasInsert = state_ == State::Insert;
    state_ = State::Browse;
    buffer_ = ScheduleRecord{};
    if (wasInsert) {
        cur_ = records_.empty() ? 0 : std::min(beforeAppend_, records_.size() - 1);
        eof_ = bof_ = records_.empty();
        notify(TableChange::Moved, recNo());
    }
}

void ScheduleTable::deleteRecord() {
    // Deleting a record that was never posted only drops it.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    cancel();
    if (records_.empty()) return;
    const size_t gone = cur_;
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(gone));
    tags_.erase(tags_.begin() + static_cast<std::ptrdiff_t>(gone));
    ++deletedSinceAssign_;
    lastChange_ = NewStamp();
    if (cur_ >= records_.size() && !records_.empty()) cur_ = records_.size() - 1;
    if (records_.empty()) cur_ = 0;
    eof_ = bof_ = records_.empty();
    notify(TableChange::Deleted, gone);
    notify(TableChange::Moved, recNo());
}

const ScheduleRecord& ScheduleTable::current() const {
    if (state_ != State::Browse) return buffer_;
    if (records_.empty()) return EmptyRecord();
    return records_[cur_];
}

ScheduleRecord& ScheduleTable::writable() {
    if (state_ != State::Browse) return buffer_;
    return records_[cur_];
}

void ScheduleTable::touched(size_t index) {
    if (state_ != State::Browse) return;
    tags_[index].stamp = lastChange_ = NewStamp();
    notify(TableChange::Changed, index);
}

bool ScheduleTable::setText(Field f, std::string_view value) {
    if (state_ == State::Browse && records_.empty()) return false;
    if (!writable().setText(f, value)) return false;
    touched(cur_);
    return true;
}

void ScheduleTable::setDate(Field f, DateValue value) {
    if (state_ == State::Browse && records_.empty()) return;
    writable().setDate(f, value);
    touched(cur_);
}

void ScheduleTable::keepMadeDays(MadeDays days) {
    if (state_ == State::Browse && records_.empty()) return;
    writable().keepMadeDays(days);
    touched(cur_);
}

void ScheduleTable::setRules(RecordRules rules) {
    if (state_ == State::Browse && records_.empty()) return;
    writable().setRules(std::move(rules));
    touched(cur_);
}

void ScheduleTable::clearField(Field f) {
    if (state_ == State::Browse && records_.empty()) return;
    writable().clear(f);
    touched(cur_);
}

std::string ScheduleTable::asText(std::string_view fieldName) const {
    const auto f = FieldByName(fieldName);
    return f ? current().asText(*f) : std::string();
}

DateValue ScheduleTable::asDate(std::string_view fieldName, DateValue now) const {
    const auto f = FieldByName(fieldName);
    return f ? current().asDate(*f, now) : 0;
}

bool ScheduleTable::setText(std::string_view fieldName, std::string_view value) {
    const auto f = FieldByName(fieldName);
    return f && setText(*f, value);
}

bool ScheduleTable::setDate(std::string_view fieldName, DateValue value) {
    const auto f = FieldByName(fieldName);
    if (!f || IsTextField(*f)) return false;
    if (state_ == State::Browse && records_.empty()) return false;
    setDate(*f, value);
    return true;
}

int ScheduleTable::subscribe(Listener listener) {
    const int id = nextListener_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
}

void ScheduleTable::unsubscribe(int id) {
    std::erase_if(listeners_, [id](const Subscriber& s) { return s.id == id; });
}

void ScheduleTable::enableControls() {
    if (disabled_ > 0) --disabled_;
    if (disabled_ == 0 && missed_) {
        missed_ = false;
        std::vector<size_t> rows = std::move(missedRows_);
        missedRows_.clear();
        const bool shape = std::exchange(missedShape_, false);
        const bool many = std::exchange(missedMany_, false);
        if (shape) {
            notify(TableChange::Reset, 0);
        } else if (many) {
            notify(TableChange::ChangedAll, 0);
        } else {
            std::sort(rows.begin(), rows.end());
            rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
            for (const size_t row : rows)
                if (row < records_.size()) notify(TableChange::Changed, row);
        }
        notify(TableChange::Moved, recNo());
    }
}

void ScheduleTable::notify(TableChange change, size_t index) {
    if (listeners_.empty()) return;
    if (disabled_ > 0) {
        // Past this many the list repaints whole, which costs no more.
        constexpr size_t kMostMissedRows = 256;
        missed_ = true;
        switch (change) {
            case TableChange::Changed:
                if (missedMany_ || (!missedRows_.empty() && missedRows_.back() == index)) break;
                missedRows_.push_back(index);
                if (missedRows_.size() > kMostMissedRows) {
                    missedMany_ = true;
                    missedRows_.clear();
                }
                break;
            case TableChange::ChangedAll:
                missedMany_ = true;
                missedRows_.clear();
                break;
            case TableChange::Moved:
                break;
            case TableChange::Reset:
            case TableChange::Inserted:
            case TableChange::Deleted:
                missedShape_ = true;
                break;
        }
        return;
    }
    // A listener may subscribe or unsubscribe while it is called.
    const auto snapshot = listeners_;
    for (const Subscriber& s : snapshot) s.listener(change, index);
}

void CopyRecords(ScheduleTable& source, ScheduleTable& target, DateValue now) {
    source.post();
    ControlsSuspended quietSource(source);
    ControlsSuspended quietTarget(target);
    // Dates are held as values, so reading one as text and back is the value itself; only an
    // empty start or end date changes, into what ParseDateLoose makes of "".
    const DateValue emptyDate = DateOf(now) - 365;
    target.assignCopyOf(source);
    for (size_t i = 0; i < target.records_.size(); ++i) {
        ScheduleRecord& r = target.records_[i];
        if (r.isEmpty(Field::StartDate)) r.setDate(Field::StartDate, emptyDate);
        if (r.isEmpty(Field::EndDate)) r.setDate(Field::EndDate, emptyDate);
        target.tags_[i].stamp = NewStamp();
    }
    target.lastChange_ = NewStamp();
}

}  // namespace quillet
