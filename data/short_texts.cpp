#include "data/short_texts.h"

#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "data/schedule_record.h"

namespace quillet {

std::atomic<std::string*> ShortTexts::chunks_[ShortTexts::kChunks];

namespace {

// The values the rules read come first, with numbers known without a lookup.
constexpr std::string_view kCommon[] = {
    kActiveOn,         kActiveExpired,    kActivePaused,     kLunar,
    kQuarterly,        kWeekdayGlyphs[0], kWeekdayGlyphs[1], kWeekdayGlyphs[2],
    kWeekdayGlyphs[3], kWeekdayGlyphs[4], kWeekdayGlyphs[5], kWeekdayGlyphs[6],
    kMondayToFriday,   kMondayToSaturday, kWeekend,
};

}  // namespace

struct ShortTexts::Pool {
    std::mutex mutex;
    std::unordered_map<std::string, uint32_t> codes;
    uint32_t next = 1;
};

const std::string& ShortTexts::Empty() {
    static const std::string empty;
    return empty;
}

ShortTexts::Pool& ShortTexts::ThePool() {
    // The common values are numbered 1.. in their order, before any other text.
    static Pool* pool = [] {
        auto* p = new Pool;  // kept for the whole process, as the texts are
        for (std::string_view v : kCommon) Add(*p, v);
        return p;
    }();
    return *pool;
}

uint32_t ShortTexts::Add(Pool& pool, std::string_view text) {
    const uint32_t code = pool.next;
    const uint32_t chunk = code >> kChunkBits;
    if (chunk >= kChunks) throw std::length_error("too many distinct short texts");
    std::string* texts = chunks_[chunk].load(std::memory_order_relaxed);
    if (!texts) texts = new std::string[kChunkSize];
    texts[code & kChunkMask].assign(text);
    // Published after the text is in place: a reader that has the number sees the text.
    chunks_[chunk].store(texts, std::memory_order_release);
    pool.codes.emplace(std::string(text), code);
    ++pool.next;
    return code;
}

uint32_t ShortTexts::Common(std::string_view text) {
    if (text.empty()) return 0;
    ThePool();  // the common values have their numbers
    for (uint32_t i = 0; i < std::size(kCommon); ++i)
        if (kCommon[i] == text) return i + 1;
    return 0;
}

uint32_t ShortTexts::Intern(std::string_view text) {
    if (const uint32_t common = Common(text)) return common;
    if (text.empty()) return 0;
    Pool& pool = ThePool();
    std::lock_guard<std::mutex> lock(pool.mutex);
    const auto found = pool.codes.find(std::string(text));
    if (found != pool.codes.end()) return found->second;
    return Add(pool, text);
}

}  // namespace quillet
