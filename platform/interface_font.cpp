#include "platform/interface_font.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QString>
#include <QStringList>

namespace quillet {

namespace {
// Characters of the words on every window: the captions, the list, the commands.
const QString kInterfaceSample =
    QStringLiteral("日程提醒主题备注声音时间添加修改删除知道了再农历节气星期一二三四五六月年");

bool Covers(const QString& family) {
    const QFontMetrics metrics{QFont(family)};
    for (const QChar c : kInterfaceSample)
        if (!metrics.inFont(c)) return false;
    return true;
}
}  // namespace

std::string InterfaceFontProblem() {
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        if (Covers(family)) return "";
    return "No installed font can show Chinese text, so Quillet's windows show empty boxes in "
           "place of every word. Install a Chinese font (the package fonts-noto-cjk) and start "
           "Quillet again. 没有能显示中文的字体：请安装中文字体（fonts-noto-cjk）后重新启动 "
           "Quillet。";
}

}  // namespace quillet
