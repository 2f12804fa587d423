// Any bytes as user.cds: the load either reads records or reports the file as unreadable, and
// what it reads is what SQLite itself reads from the same bytes, row for row.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "data/table_files.h"
#include "data/utf8.h"

namespace {

// The keys of every row as SQLite reads them; false when SQLite reports an error.
bool KeysBySqlite(const std::filesystem::path& file, std::vector<std::string>& keys) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* st = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "SELECT \"标记\" FROM schedule ORDER BY rowid", -1, &st,
                                  nullptr) == SQLITE_OK;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        keys.emplace_back(p ? p : "", static_cast<size_t>(sqlite3_column_bytes(st, 0)));
    }
    ok = ok && rc == SQLITE_DONE;
    sqlite3_finalize(st);
    sqlite3_close(db);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quillet;
    static const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                              ("quillet-fuzz-" + std::to_string(getpid()) + ".cds");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::vector<ScheduleRecord> records;
    const FileResult loaded = LoadTableFile(file, records);
    (void)CheckTableFile(file);
    if (!loaded) return 0;
    // A file we read must be one SQLite reads whole, with the same rows in the same order.
    std::vector<std::string> keys;
    if (!KeysBySqlite(file, keys) || keys.size() != records.size()) __builtin_trap();
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::string expected = IsValidUtf8(keys[i]) ? keys[i] : SanitizeUtf8(keys[i]);
        if (records[i].text(Field::Key) != expected) __builtin_trap();
    }
    return 0;
}
