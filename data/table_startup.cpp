// The program's moments with its table files: the start-up open with its repairs, the rescue
// file, and the re-save through the template (save_size).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "data/table_files.h"
#include "data/table_sql.h"

namespace quillet {

using namespace tablesql;

namespace {

// Whether two files hold the same bytes, read side by side in chunks (not held whole: the two
// files of a large table are tens of megabytes each). False when either cannot be read.
bool SameBytes(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    const auto sizeA = fs::file_size(a, ec);
    if (ec) return false;
    const auto sizeB = fs::file_size(b, ec);
    if (ec || sizeA != sizeB) return false;
    std::FILE* fa = std::fopen(a.c_str(), "rbe");
    if (!fa) return false;
    std::FILE* fb = std::fopen(b.c_str(), "rbe");
    if (!fb) {
        std::fclose(fa);
        return false;
    }
    constexpr size_t kPart = 1 << 16;
    std::vector<char> pa(kPart), pb(kPart);
    bool same = true;
    for (;;) {
        const size_t na = std::fread(pa.data(), 1, kPart, fa);
        const size_t nb = std::fread(pb.data(), 1, kPart, fb);
        if (na != nb || std::memcmp(pa.data(), pb.data(), na) != 0) {
            same = false;
            break;
        }
        if (na < kPart) {
            same = !std::ferror(fa) && !std::ferror(fb) && std::feof(fa) && std::feof(fb);
            break;
        }
    }
    std::fclose(fa);
    std::fclose(fb);
    return same;
}

// Whether the backup holds other records than the user file: only asked when the backup was
// written later, which the ordinary saves never leave with different contents.
bool BackupDiffers(const fs::path& user, const fs::path& backup,
                   const std::vector<ScheduleRecord>& userRecords) {
    // Only regular files are read: a FIFO in the backup's place would block the start.
    std::error_code ec;
    if (!fs::is_regular_file(user, ec) || !fs::is_regular_file(backup, ec)) return false;
    if (SameBytes(user, backup)) return false;
    std::vector<ScheduleRecord> saved;
    if (!LoadTableFile(backup, saved)) return false;  // an unreadable backup is no better
    return saved != userRecords;
}

// user.cds aside under the tag, source copied in its place and loaded into the table.
FileResult ReplaceUserFile(ScheduleTable& table, const TableFiles& files, const fs::path& source,
                           std::string_view tag, DateValue now, fs::path& keptAside) {
    std::vector<ScheduleRecord> records;
    if (FileResult r = LoadTableFile(source, records); !r) return r;
    const fs::path user = files.user();
    std::error_code ec;
    keptAside.clear();
    if (fs::exists(user, ec)) {
        const fs::path aside = AsideName(user, tag, now);
        fs::rename(user, aside, ec);
        if (ec)
            return FileResult::Fail("无法将日程文件 " + Name(user) + " 改名保留为 " + Name(aside) +
                                    "：" + SystemErrorText(ec.value()));
        keptAside = aside;
    }
    if (FileResult copied = CopyFileAtomically(source, user); !copied) {
        if (!keptAside.empty()) fs::rename(keptAside, user, ec);  // put things back
        keptAside.clear();
        return copied;
    }
    table.assign(std::move(records));
    table.setFileName(user);
    return {};
}

// Neither file reads whole: the rows SQLite still reads are taken from each damaged file (the
// one that gives more), the damaged files are kept aside under stamped names, and a new
// user.cds holds what was taken. Nothing is changed when not one file's layout reads (not a
// table file at all) or when the damaged files cannot be kept aside.
void SalvageDamaged(ScheduleTable& table, const TableFiles& files, bool haveUser, bool haveBackup,
                    DateValue now, const std::string& why, OpenResult& result) {
    result.outcome = OpenOutcome::Failed;
    result.message = why;
    const fs::path user = files.user();
    const fs::path backup = files.backup();
    Salvage fromUser, fromBackup;
    if (haveUser) fromUser = SalvageRows(user);
    if (haveBackup) fromBackup = SalvageRows(backup);
    if (!fromUser.layoutRead && !fromBackup.layoutRead) return;
    const bool takeBackup =
        fromBackup.layoutRead &&
        (!fromUser.layoutRead || fromBackup.records.size() > fromUser.records.size());
    Salvage& taken = takeBackup ? fromBackup : fromUser;
    const fs::path source = takeBackup ? backup : user;

    // Both damaged files go aside; the names they went to are in the message.
    std::vector<std::pair<fs::path, fs::path>> moved;
    auto keepAside = [&](const fs::path& file) {
        const fs::path aside = AsideName(file, "damaged", now);
        std::error_code ec;
        fs::rename(file, aside, ec);
        if (ec) return false;
        moved.emplace_back(file, aside);
        return true;
    };
    auto putBack = [&] {
        std::error_code ec;
        for (const auto& [file, aside] : moved) fs::rename(aside, file, ec);
    };
    if ((haveUser && !keepAside(user)) || (haveBackup && !keepAside(backup))) {
        putBack();
        result.message = why + "\n无法将损坏的文件改名保留，没有做任何改动。";
        return;
    }
    ScheduleTable salvaged;
    salvaged.assign(std::move(taken.records));
    if (FileResult written = WriteTableFile(user, salvaged); !written) {
        std::error_code ec;
        fs::remove(user, ec);
        putBack();
        result.message = why + "\n无法写入救回的记录：" + written.message;
        return;
    }
    std::vector<ScheduleRecord> records;
    std::vector<sqlite3_int64> rowids;
    const FileIdentity identity = IdentityOf(user);
    if (FileResult reread = LoadRows(user, records, &rowids); !reread) {
        result.message = why + "\n" + reread.message;
        return;
    }
    table.assign(std::move(records));
    table.setFileName(user);
    RememberSaved(user, table, &rowids, identity);

    std::string lost;
    if (taken.lost > 0) lost = std::to_string(taken.lost) + " 条记录无法读取，已丢失";
    if (taken.lostAtEnd)
        lost += std::string(lost.empty() ? "" : "，") + "文件末尾还有数目不明的记录无法读取";
    if (lost.empty()) lost = "没有发现丢失的记录";
    std::string aside;
    for (const auto& [file, to] : moved) aside += "\n" + Name(file) + " → " + Name(to);
    result.outcome = OpenOutcome::Salvaged;
    result.recovered = table.recordCount();
    result.lost = taken.lost;
    result.lostUncounted = taken.lostAtEnd;
    result.keptAside = moved.front().second;
    result.message = why + "\n已从 " + Name(source) + " 中救回 " +
                     std::to_string(table.recordCount()) + " 条记录；" + lost +
                     "。\n损坏的文件已改名保留：" + aside;
}

}  // namespace

FileResult LoadTemplate(const fs::path& templateFile, ScheduleTable& table) {
    table.clear();
    return CheckTableFile(templateFile);
}

OpenResult OpenScheduleAtStartup(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                                 const ChooseNewerBackup& choose) {
    table.clear();
    table.setFileName({});
    const fs::path user = files.user();
    const fs::path backup = files.backup();
    std::error_code ec;
    // A link that leads nowhere (or round in a loop) is there, and gets its reason below.
    auto there = [&ec](const fs::path& f) {
        return fs::exists(f, ec) || fs::is_symlink(fs::symlink_status(f, ec));
    };
    const bool haveUser = there(user);
    const bool haveBackup = there(backup);
    OpenResult result;
    if (!haveUser && !haveBackup) {
        result.outcome = OpenOutcome::NoFiles;
        result.message = "找不到日程文件 " + Name(user) + " 和备份文件 " + Name(backup) + "。";
        return result;
    }

    std::vector<ScheduleRecord> records;
    std::vector<sqlite3_int64> rowids;
    const fs::path opened = haveUser ? user : backup;
    const FileIdentity openedIdentity = IdentityOf(opened);
    const FileResult first = LoadRows(opened, records, &rowids);
    if (first) {
        if (haveUser && haveBackup && ModifiedLater(backup, user) &&
            BackupDiffers(user, backup, records)) {
            NewerBackupFound found{user,
                                   backup,
                                   ModifiedTimeText(user),
                                   ModifiedTimeText(backup),
                                   AsideName(user, "older", clock.now()),
                                   AsideName(backup, "newer", clock.now())};
            if (choose && choose(found)) {
                fs::path aside;
                if (ReplaceUserFile(table, files, backup, "older", clock.now(), aside)) {
                    result.outcome = OpenOutcome::NewerBackup;
                    result.keptAside = aside;
                    return result;
                }
            }
            // user.cds stays; the backup's records are kept under another name.
            if (CopyFileAtomically(backup, found.backupAside)) result.keptAside = found.backupAside;
        }
        table.assign(std::move(records));
        table.setFileName(opened);
        RememberSaved(opened, table, &rowids, openedIdentity);
        result.outcome = haveUser ? OpenOutcome::Opened : OpenOutcome::OpenedBackup;
        return result;
    }

    // The file could not be read. The repair takes a readable backup; without one, whatever
    // rows SQLite still reads are taken from the damaged files, which are kept aside.
    result.outcome = OpenOutcome::Failed;
    std::vector<ScheduleRecord> saved;
    const FileResult second =
        haveUser && haveBackup ? LoadTableFile(backup, saved) : FileResult::Fail(first.message);
    if (!haveUser || !second) {
        std::string why;
        if (!haveUser)
            why = "日程文件 " + Name(user) + " 不存在，备份文件也无法读取。\n" + first.message;
        else if (!haveBackup)
            why = "日程文件无法读取，且没有备份文件 " + Name(backup) + "。\n" + first.message;
        else
            why = "日程文件 " + Name(user) + " 和备份文件 " + Name(backup) + " 都无法读取。\n" +
                  first.message + "\n" + second.message;
        SalvageDamaged(table, files, haveUser, haveBackup, clock.now(), why, result);
        return result;
    }

    const fs::path aside = AsideName(user, "damaged", clock.now());
    fs::rename(user, aside, ec);
    if (ec) {
        result.message =
            first.message + "\n无法将损坏的文件改名保留为 " + Name(aside) + "：" + ec.message();
        return result;
    }
    if (FileResult copied = CopyFileAtomically(backup, user); !copied) {
        fs::rename(aside, user, ec);  // put things back as they were
        result.message = first.message + "\n无法用备份文件恢复：" + copied.message;
        return result;
    }
    records.clear();
    if (FileResult reopened = LoadTableFile(user, records); !reopened) {
        result.message = reopened.message;
        return result;
    }
    table.assign(std::move(records));
    table.setFileName(user);
    result.outcome = OpenOutcome::Repaired;
    result.message = first.message;
    result.keptAside = aside;
    result.backupTime = ModifiedTimeText(backup);
    return result;
}

FileResult WriteRescueFile(const ScheduleTable& table, const fs::path& folder, const Clock& clock,
                           fs::path& path) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    path = AsideName(folder / kUserFileName, "rescue", clock.now());
    return WriteTableFile(path, table);
}

std::vector<fs::path> FindRescueFiles(const fs::path& folder) {
    std::vector<fs::path> found;
    const std::string prefix = std::string(kUserFileName) + ".rescue-";
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) != 0 || name.find('.', prefix.size()) != std::string::npos)
            continue;
        if (entry.is_regular_file(ec)) found.push_back(entry.path());
    }
    // The stamps sort as the moments they were written.
    std::sort(found.begin(), found.end());
    return found;
}

FileResult RestoreRescueFile(ScheduleTable& table, const TableFiles& files, const fs::path& rescue,
                             const Clock& clock, fs::path& keptAside) {
    if (FileResult r = ReplaceUserFile(table, files, rescue, "replaced", clock.now(), keptAside);
        !r)
        return r;
    std::error_code ec;
    fs::remove(rescue, ec);
    return {};
}

FileResult KeepRescueFile(const fs::path& rescue, fs::path& kept) {
    kept = rescue;
    kept += ".kept";
    std::error_code ec;
    fs::rename(rescue, kept, ec);
    if (ec)
        return FileResult::Fail("无法改名 " + Name(rescue) + "：" + SystemErrorText(ec.value()));
    return {};
}

struct SaveSizeJob {
    fs::path file;
    StagingTable staging;
    bool hadCurrent = false;
    std::string key;
    uint64_t change = 0;  // the table's lastChange() when it was copied
    std::vector<ScheduleRecord> records;
    std::vector<sqlite3_int64> rowids;
    FileIdentity identity;
    size_t written = 0;  // the records the copy held
};

std::shared_ptr<SaveSizeJob> BeginSaveSize(ScheduleTable& table, const TableFiles& files,
                                           const Clock& clock, FileResult& result,
                                           const std::function<void(int ms)>& wait) {
    auto job = std::make_shared<SaveSizeJob>();
    result = LoadTemplate(files.templ(), job->staging);
    if (!result) {
        if (wait) wait(500);
        result = LoadTemplate(files.templ(), job->staging);
        if (!result) return nullptr;
    }
    ControlsSuspended quiet(table);
    table.post();
    job->file = files.user();
    job->hadCurrent = !table.isEmpty();
    job->key = job->hadCurrent ? table.text(Field::Key) : std::string();
    CopyRecords(table, job->staging, clock.now());
    job->change = table.lastChange();
    return job;
}

FileResult WriteSaveSize(SaveSizeJob& job) {
    if (FileResult written = WriteTableFile(job.file, job.staging); !written) return written;
    job.written = job.staging.recordCount();
    // The copy is on disk: its memory goes before the reload, so that a large table is held
    // twice at most, not three times.
    job.staging.clear();
    job.identity = IdentityOf(job.file);
    return LoadRows(job.file, job.records, &job.rowids);
}

bool EndSaveSize(ScheduleTable& table, SaveSizeJob& job) {
    // A table changed since it was copied keeps its records; the file, which no longer holds
    // them, is written whole by the next save (WriteTableFile forgot what it held).
    if (table.lastChange() != job.change) return false;
    // The file must give back every record written to it; a table never takes a shorter read.
    if (job.records.size() != job.written) return false;
    ControlsSuspended quiet(table);
    table.assign(std::move(job.records));
    RememberSaved(job.file, table, &job.rowids, job.identity);
    if (job.hadCurrent) table.locate(job.key);
    return true;
}

FileResult save_size(ScheduleTable& table, const TableFiles& files, const Clock& clock,
                     const std::function<void(int ms)>& wait) {
    FileResult result;
    const std::shared_ptr<SaveSizeJob> job = BeginSaveSize(table, files, clock, result, wait);
    if (!job) return result;
    if (FileResult written = WriteSaveSize(*job); !written) return written;
    EndSaveSize(table, *job);
    return {};
}

FileResult copyto3(ScheduleTable& schedule, DisplayTable& display, const TableFiles& files,
                   DateValue now) {
    if (FileResult r = LoadTemplate(files.templ(), display); !r) return r;
    CopyRecords(schedule, display, now);
    return {};
}

}  // namespace quillet
