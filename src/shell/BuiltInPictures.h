#pragma once

#include <QPixmap>

namespace qinghe {

// The shop's own pictures, drawn at run time, for when soft.ini names none.
QPixmap builtInLoginPicture();  // 360×120
QPixmap builtInAboutPicture();  // 120×240
QPixmap builtInWindowPicture(); // 435×88
// A picture file named in soft.ini; an empty pixmap when the path is empty or unreadable.
QPixmap pictureFromFile(const QString& path);

} // namespace qinghe
