// The application's icon: the installed picture when there is one, else drawn here.
#pragma once

#include <QIcon>

namespace quillet::shell {

QIcon AppIcon();

}  // namespace quillet::shell
