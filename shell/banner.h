// The banner strip's list and rotation: the scrambled list file in vqdown/, its entries and the
// timer-driven walk over them. Qt-free so the order and timing are tested without a display.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillet::shell {

struct BannerEntry {
    std::string picture;  // file name relative to vqdown/
    std::string link;
    int displayMs = 0;
};

// The shortest display time of a picture. A shorter one in the list is raised to it: a banner
// changing every few milliseconds only burns processor time, nobody could read it.
inline constexpr int kMinBannerDisplayMs = 1000;

// Entries of the clear text of a banner list. The first line is a header; a line is an entry
// when it holds both "*1*" and "*2*". An entry whose display time is not a positive decimal
// number is left out: the timer could not be set from it. So is one whose picture name leaves
// the banner folder (IsNameInsideFolder).
std::vector<BannerEntry> ParseBannerList(std::string_view clearText);

// Whether a picture name stays inside the banner folder: a relative name that, once normalised
// (with a backslash taken as a separator too), does not climb out through "..".
bool IsNameInsideFolder(std::string_view name);

// The picture's file when it is a regular file inside folder, symbolic links followed; nothing
// when there is none, when the name leaves the folder, or when a link points out of it.
std::optional<std::filesystem::path> BannerPictureFile(const std::filesystem::path& folder,
                                                       std::string_view name);

// Reads vqdown/vqdown.txt: GB18030 bytes scrambled with the banner key. A missing, unscrambled
// or garbage file, or one that is not a regular file, yields no entries.
std::vector<BannerEntry> ReadBannerListFile(const std::string& path);

// The scrambled file form of a clear banner list (used by the build's list generator).
std::string ScrambleBannerList(std::string_view clearText);

// Only http and https addresses from the list or from record texts are opened.
bool IsWebAddress(std::string_view link);

class BannerRotation {
  public:
    explicit BannerRotation(std::string defaultLink) : currentLink_(std::move(defaultLink)) {}

    // The list is read once, by the first tick that finds the main window showing.
    void setEntries(std::vector<BannerEntry> entries) { entries_ = std::move(entries); }
    bool hasEntries() const { return !entries_.empty(); }

    // One banner timer tick while the main window shows. fileExists answers for a picture
    // name; load shows it and answers whether that worked. Returns the timer's new interval,
    // or nothing when the interval stays as it is (missing file, no entries).
    std::optional<int> tick(const std::function<bool(const std::string&)>& fileExists,
                            const std::function<bool(const std::string&)>& load);

    int index() const { return index_; }
    const std::string& currentLink() const { return currentLink_; }

  private:
    std::vector<BannerEntry> entries_;
    int index_ = -1;
    std::string currentLink_;
};

// What a click on the banner does with the current link.
enum class BannerClick { CheckUpdate, OpenLink, Nothing };
BannerClick ClassifyBannerClick(std::string_view link);

}  // namespace quillet::shell
