#include "data/table_pages.h"

#include <cstring>

namespace quillet {
namespace {

constexpr size_t kHeaderSize = 100;  // the file header, at the start of page 1
constexpr unsigned char kTableInterior = 0x05;
constexpr unsigned char kTableLeaf = 0x0D;
constexpr int kDeepestTree = 40;  // far beyond any real table (2^32 pages of 512 bytes)

uint32_t Be16(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 8 | p[1];
}
uint32_t Be32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | p[3];
}

// A varint of the file format at p, with no more than end - p bytes to it; 0 when it does
// not fit.
size_t Varint(const unsigned char* p, const unsigned char* end, uint64_t& value) {
    if (p < end && p[0] < 0x80) {  // most are one byte
        value = p[0];
        return 1;
    }
    value = 0;
    for (size_t i = 0; i < 9; ++i) {
        if (p + i >= end) return 0;
        if (i == 8) {
            value = value << 8 | p[i];
            return 9;
        }
        value = value << 7 | (p[i] & 0x7F);
        if (!(p[i] & 0x80)) return i + 1;
    }
    return 0;
}

// The bytes a value of serial type t takes; false for the two reserved types.
bool SerialLength(uint64_t t, uint64_t& length) {
    static constexpr uint8_t kFixed[10] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0};
    if (t < 10) {
        length = kFixed[t];
        return true;
    }
    if (t < 12) return false;
    length = (t - 12) / 2;
    return true;
}

}  // namespace

bool TablePages::open(std::string_view bytes) {
    static constexpr char kMagic[] = "SQLite format 3";  // and its terminating zero
    const auto* d = reinterpret_cast<const unsigned char*>(bytes.data());
    if (bytes.size() < kHeaderSize || std::memcmp(d, kMagic, sizeof kMagic) != 0) return false;
    const uint32_t size = Be16(d + 16);
    const size_t pageSize = size == 1 ? 65536 : size;
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1))) return false;
    // Read and write version 1: the rollback journal's format (a file in write-ahead-log mode
    // is only whole together with its log, which SQLite reads).
    if (d[18] != 1 || d[19] != 1) return false;
    if (d[20] > pageSize - 480) return false;
    if (d[21] != 64 || d[22] != 32 || d[23] != 32) return false;
    if (Be32(d + 56) != 1) return false;  // texts in UTF-8
    // The page count of the header holds when the file was last written by a version that
    // keeps it; otherwise the file's length gives it, as SQLite takes it.
    uint64_t pages = bytes.size() / pageSize;
    const uint32_t inHeader = Be32(d + 28);
    if (inHeader != 0 && Be32(d + 24) == Be32(d + 92)) {
        if (inHeader > pages) return false;  // cut short
        pages = inHeader;
    } else if (bytes.size() % pageSize != 0) {
        return false;  // SQLite counts the part of a page at the end as a page cut short
    }
    if (pages == 0 || pages > UINT32_MAX) return false;
    data_ = d;
    pageSize_ = pageSize;
    usable_ = pageSize - d[20];
    pageCount_ = static_cast<uint32_t>(pages);
    return true;
}

bool TablePages::leaves(uint32_t root, std::vector<Leaf>& out) const {
    out.clear();
    if (!data_) return false;
    std::vector<bool> seen(static_cast<size_t>(pageCount_) + 1, false);
    struct Step {
        uint32_t page;
        int depth;
    };
    std::vector<Step> todo{{root, 0}};
    std::vector<uint32_t> children;
    while (!todo.empty()) {
        const Step step = todo.back();
        todo.pop_back();
        if (step.page < 1 || step.page > pageCount_ || seen[step.page] || step.depth > kDeepestTree)
            return false;
        seen[step.page] = true;
        const unsigned char* p = page(step.page);
        const size_t head = step.page == 1 ? kHeaderSize : 0;
        const unsigned char type = p[head];
        const uint32_t cells = Be16(p + head + 3);
        if (type == kTableLeaf) {
            if (head + 8 + 2 * size_t{cells} > usable_) return false;
            if (cells) out.push_back({step.page, cells});
            continue;
        }
        if (type != kTableInterior) return false;
        const size_t pointers = head + 12;
        if (pointers + 2 * size_t{cells} > usable_) return false;
        children.clear();
        for (uint32_t i = 0; i < cells; ++i) {
            const size_t at = Be16(p + pointers + 2 * i);
            if (at < pointers + 2 * size_t{cells} || at + 4 > usable_) return false;
            children.push_back(Be32(p + at));
        }
        children.push_back(Be32(p + head + 8));  // the right-most child
        // Last child first, so that the first is taken next: the leaves come in rowid order.
        for (auto c = children.rbegin(); c != children.rend(); ++c)
            todo.push_back({*c, step.depth + 1});
    }
    return true;
}

bool TablePages::row(const Leaf& leaf, uint32_t index, std::string& scratch, Row& out) const {
    out.count = 0;
    if (!data_ || leaf.page < 1 || leaf.page > pageCount_ || index >= leaf.rows) return false;
    const unsigned char* p = page(leaf.page);
    const unsigned char* const end = p + usable_;
    const size_t head = leaf.page == 1 ? kHeaderSize : 0;
    const size_t pointers = head + 8;
    const size_t at = Be16(p + pointers + 2 * size_t{index});
    if (at < pointers + 2 * size_t{leaf.rows} || at >= usable_) return false;
    const unsigned char* cell = p + at;
    uint64_t payloadSize = 0, key = 0;
    size_t n = Varint(cell, end, payloadSize);
    if (!n) return false;
    cell += n;
    if (!(n = Varint(cell, end, key))) return false;
    cell += n;
    out.rowid = static_cast<int64_t>(key);
    // No row is larger than the file that holds it.
    if (payloadSize > static_cast<uint64_t>(pageCount_) * pageSize_) return false;

    // The part of the row in this page; the rest is in a chain of overflow pages.
    const size_t usable = usable_;
    const size_t mostHere = usable - 35;
    size_t here = static_cast<size_t>(payloadSize);
    if (payloadSize > mostHere) {
        const size_t least = (usable - 12) * 32 / 255 - 23;
        const size_t k = least + (static_cast<size_t>(payloadSize) - least) % (usable - 4);
        here = k <= mostHere ? k : least;
    }
    const bool overflows = here < payloadSize;
    if (cell + here + (overflows ? 4 : 0) > end) return false;
    const unsigned char* payload = cell;
    if (overflows) {
        scratch.assign(reinterpret_cast<const char*>(cell), here);
        uint32_t next = Be32(cell + here);
        size_t left = static_cast<size_t>(payloadSize) - here;
        // Each page of the chain gives usable - 4 bytes; a chain longer than that is a loop.
        size_t steps = left / (usable - 4) + 1;
        while (left > 0) {
            if (next < 1 || next > pageCount_ || steps-- == 0) return false;
            const unsigned char* o = page(next);
            const size_t take = left < usable - 4 ? left : usable - 4;
            scratch.append(reinterpret_cast<const char*>(o + 4), take);
            left -= take;
            next = Be32(o);
        }
        payload = reinterpret_cast<const unsigned char*>(scratch.data());
    }
    const unsigned char* const payloadEnd = payload + payloadSize;

    // The record: its header's length, the serial types, then the values in that order.
    uint64_t headerSize = 0;
    n = Varint(payload, payloadEnd, headerSize);
    if (!n || headerSize < n || headerSize > payloadSize) return false;
    const unsigned char* type = payload + n;
    const unsigned char* const typesEnd = payload + headerSize;
    const unsigned char* value = typesEnd;
    while (type < typesEnd) {
        uint64_t t = 0, length = 0;
        if (!(n = Varint(type, typesEnd, t)) || !SerialLength(t, length)) return false;
        type += n;
        if (length > static_cast<uint64_t>(payloadEnd - value) || out.count == kMostValues)
            return false;
        StoredValue& v = out.values[out.count++];
        v = StoredValue{};
        if (t == 0) {
            v.kind = StoredValue::Kind::Null;
        } else if (t <= 6) {
            v.kind = StoredValue::Kind::Integer;
            // Big-endian two's complement of 1 to 8 bytes.
            int64_t x = static_cast<int8_t>(value[0]);
            for (uint64_t i = 1; i < length; ++i)
                x = static_cast<int64_t>(static_cast<uint64_t>(x) << 8 | value[i]);
            v.integer = x;
        } else if (t == 7) {
            v.kind = StoredValue::Kind::Real;
        } else if (t == 8 || t == 9) {
            v.kind = StoredValue::Kind::Integer;
            v.integer = t == 9 ? 1 : 0;
        } else {
            v.kind = t % 2 ? StoredValue::Kind::Text : StoredValue::Kind::Blob;
            v.bytes =
                std::string_view(reinterpret_cast<const char*>(value), static_cast<size_t>(length));
        }
        value += length;
    }
    // The values fill the record to its end, as SQLite requires of a row it reads whole.
    return value == payloadEnd;
}

}  // namespace quillet
