#pragma once

#include <QPixmap>
#include <QString>

namespace logon {

// The banner across the top of the login window and the about box: drawn
// here, no picture file. A weighbridge with a lorry on a blue sky, the
// program's name and a second line.
QPixmap DrawBanner(const QSize& size, const QString& subtitle);

} // namespace logon
