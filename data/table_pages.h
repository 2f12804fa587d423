// TablePages: the rows of a table read straight from the b-tree pages of a table file's bytes
// (the SQLite file format), without SQLite's statements. A load of a large table through
// SQLite's column calls cost several times what the rows themselves take to decode; this
// reader does the decoding alone. It takes only what the program writes (UTF-8 texts, ordinary
// rowid tables, the rollback journal's file format) and checks every length, offset and page
// number against the bytes: anything else, or any fault, is a refusal, after which the caller
// reads the file through SQLite as before, which reports what is wrong. It never throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillet {

// One value of a row as stored.
struct StoredValue {
    enum class Kind : uint8_t { Null, Integer, Real, Text, Blob };
    Kind kind = Kind::Null;
    int64_t integer = 0;     // Integer
    std::string_view bytes;  // Text and Blob: the value's bytes
};

class TablePages {
  public:
    // One leaf page of a table and how many rows it holds.
    struct Leaf {
        uint32_t page = 0;
        uint32_t rows = 0;
    };

    // False when the bytes are not a file this reader takes.
    bool open(std::string_view bytes);

    // The leaf pages of the table whose b-tree starts at page root, in rowid order; false on
    // any fault of the tree (a page out of the file, one reached twice, a page of another kind).
    bool leaves(uint32_t root, std::vector<Leaf>& out) const;

    // The values of one row, as many as it has (up to kMostValues).
    static constexpr size_t kMostValues = 32;
    struct Row {
        int64_t rowid = 0;
        size_t count = 0;
        StoredValue values[kMostValues];
    };

    // Row `index` of a leaf. A row that does not fit in its page is put together in scratch;
    // the values' bytes point into the file's bytes or into scratch, valid until the next call
    // with the same scratch. False on any fault of the row, or more values than a Row holds.
    bool row(const Leaf& leaf, uint32_t index, std::string& scratch, Row& out) const;

    // The pages of the file (after open).
    uint32_t pageCount() const { return pageCount_; }

  private:
    const unsigned char* page(uint32_t number) const {
        return data_ + static_cast<size_t>(number - 1) * pageSize_;
    }

    const unsigned char* data_ = nullptr;
    size_t pageSize_ = 0;
    size_t usable_ = 0;  // a page's bytes less the reserved ones at its end
    uint32_t pageCount_ = 0;
};

}  // namespace quillet
