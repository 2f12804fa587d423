// ShortTexts: the values of a record's one-character fields (激活, 当时, 每年, 每月, 每天, 每周),
// each kept once for the whole process and named by a small number, so that a large table
// holds four bytes for each such field instead of a string (as strings of their own, the six
// fields took a program with 100,000 records from 63 to 78 MB of private memory, and made each
// copy of the table slower: the hide's re-save froze the window 143 ms instead of 41). Safe to
// use from several threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillet {

class ShortTexts {
  public:
    // The number of a text; 0 is the empty text. The same text always gets the same number.
    static uint32_t Intern(std::string_view text);
    // The number of one of the values the rules read (√ ▉ || 农 季, the weekday glyphs and
    // sets: each within two GBK bytes), 0 for any other text; no lookup, no lock.
    static uint32_t Common(std::string_view text);
    // The text of a number Intern gave; it stays valid and unchanged for the whole process.
    static const std::string& Text(uint32_t code) {
        if (code == 0) return Empty();
        return chunks_[code >> kChunkBits].load(std::memory_order_acquire)[code & kChunkMask];
    }

  private:
    static constexpr uint32_t kChunkBits = 10;
    static constexpr uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr uint32_t kChunkMask = kChunkSize - 1;
    static constexpr uint32_t kChunks = 1u << 14;  // enough for 16 million distinct texts

    struct Pool;
    static const std::string& Empty();
    static Pool& ThePool();
    static uint32_t Add(Pool& pool, std::string_view text);

    static std::atomic<std::string*> chunks_[kChunks];
};

}  // namespace quillet
