// File names of the pictures and the sound the build puts into the program folder (bin/).
// The windows load them from there; each window keeps working (plain colour) without them.
#pragma once

namespace quillet::assets {

// In the program folder itself.
inline constexpr const char* kAppIconFile = "vq.png";  // 256 x 256, transparent around
inline constexpr const char* kSoundFile = "vq.wav";    // the default reminder sound

// In the program folder's subfolder "pictures".
inline constexpr const char* kPictureFolder = "pictures";
// Search window and reminder window background, 376 x 334.
inline constexpr const char* kSearchPicture = "search.png";
// About window and splash background without text, 400 x 258.
inline constexpr const char* kAboutPicture = "about.png";
// Month page: behind the day buttons (480 x 250) and below the list side (180 x 120).
inline constexpr const char* kMonthGridPicture = "month_grid.png";
inline constexpr const char* kMonthListPicture = "month_list.png";
// Header of the desktop mini calendar, dark, 175 x 166.
inline constexpr const char* kMiniCalendarHeaderPicture = "minical_header.png";

}  // namespace quillet::assets
