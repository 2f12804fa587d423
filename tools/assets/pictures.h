// The program's pictures, drawn in code: the application icon, the banner pictures and the
// windows' background pictures. Same program, same fonts: same pixels.
#pragma once

#include <QImage>

namespace quillet::assets {

// A quill writing on a calendar page; square, transparent around.
QImage DrawAppIcon(int size);

// Banner picture number 1..kBannerCount, 669 x 36 like the banner strip.
inline constexpr int kBannerCount = 3;
QImage DrawBanner(int number);

// Search window, also copied into the reminder window: 376 x 334, light.
QImage DrawSearchBackground();
// About window and splash, 400 x 258, without text (the window writes its own).
QImage DrawAboutBackground();
// Month page: behind the day buttons (480 x 250) and below the list side (180 x 120).
QImage DrawMonthGridBackground();
QImage DrawMonthListBackground();
// Header of the desktop mini calendar: dark, 175 x 166, white text goes on it.
QImage DrawMiniCalendarHeader();

}  // namespace quillet::assets
