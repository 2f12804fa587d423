#include "shell/banner.h"

#include <algorithm>

#include "core/helpers.h"
#include "core/regular_file.h"
#include "lifecycle/names.h"

namespace quillet::shell {

using namespace quillet::lifecycle;

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kMark1 = "*1*";
constexpr std::string_view kMark2 = "*2*";
}  // namespace

std::vector<BannerEntry> ParseBannerList(std::string_view clearText) {
    std::vector<BannerEntry> entries;
    if (clearText.find(kMark1) == std::string_view::npos ||
        clearText.find(kMark2) == std::string_view::npos)
        return entries;
    const std::vector<std::string> lines = SplitLines(clearText);
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const size_t m1 = line.find(kMark1);
        const size_t m2 = line.find(kMark2);
        if (m1 == std::string::npos || m2 == std::string::npos) continue;
        const size_t linkStart = m1 + kMark1.size();
        // A "*2*" in front of the "*1*" leaves no link between them: not an entry.
        if (m2 < linkStart) continue;
        const std::optional<int> ms = TryStrToInt(Trim(line.substr(m2 + kMark2.size())));
        if (!ms || *ms <= 0) continue;
        std::string picture = line.substr(0, m1);
        if (!IsNameInsideFolder(picture)) continue;
        entries.push_back({std::move(picture), line.substr(linkStart, m2 - linkStart),
                           std::max(*ms, kMinBannerDisplayMs)});
    }
    return entries;
}

bool IsNameInsideFolder(std::string_view name) {
    std::string slashed(name);
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    const fs::path normal = fs::path(slashed).lexically_normal();
    if (normal.empty() || normal.has_root_path() || normal == ".") return false;
    return *normal.begin() != "..";
}

std::optional<fs::path> BannerPictureFile(const fs::path& folder, std::string_view name) {
    if (!IsNameInsideFolder(name)) return std::nullopt;
    const fs::path file = folder / fs::path(std::string(name));
    if (!CheckRegularFile(file)) return std::nullopt;
    // A link may point anywhere; what it leads to has to lie in the folder as well.
    std::error_code ec;
    const fs::path real = fs::canonical(file, ec);
    if (ec) return std::nullopt;
    const fs::path realFolder = fs::canonical(folder, ec);
    if (ec) return std::nullopt;
    const fs::path inside = real.lexically_relative(realFolder);
    if (inside.empty() || *inside.begin() == "..") return std::nullopt;
    return file;
}

std::vector<BannerEntry> ReadBannerListFile(const std::string& path) {
    std::string bytes;
    if (!ReadRegularFile(path, bytes)) return {};
    const std::optional<std::string> text = DecodeGb18030(ScrambleText(bytes, kBannerKey));
    if (!text) return {};
    return ParseBannerList(*text);
}

std::string ScrambleBannerList(std::string_view clearText) {
    return ScrambleText(EncodeGb18030(clearText), kBannerKey);
}

bool IsWebAddress(std::string_view link) {
    const std::string lower = LowerAscii(Trim(link));
    return (StartsWith(lower, "http://") || StartsWith(lower, "https://")) && lower.size() > 8;
}

std::optional<int> BannerRotation::tick(const std::function<bool(const std::string&)>& fileExists,
                                        const std::function<bool(const std::string&)>& load) {
    if (entries_.empty()) return std::nullopt;
    ++index_;
    if (index_ >= static_cast<int>(entries_.size())) index_ = 0;
    const BannerEntry& entry = entries_[static_cast<size_t>(index_)];
    if (!fileExists(entry.picture)) return std::nullopt;
    currentLink_ = entry.link;
    // A picture that does not load gives way to the next entry at once.
    if (!load(entry.picture)) return 30;
    return entry.displayMs;
}

BannerClick ClassifyBannerClick(std::string_view link) {
    if (ContainsText(link, "更新Quillet")) return BannerClick::CheckUpdate;
    if (IsWebAddress(link)) return BannerClick::OpenLink;
    return BannerClick::Nothing;
}

}  // namespace quillet::shell
