#pragma once

#include <QPixmap>

namespace qinghe {

// The shop's own pictures, drawn at run time, for when the settings file names none.
QPixmap builtInLoginPicture();  // 360×120
QPixmap builtInAboutPicture();  // 120×240
QPixmap builtInWindowPicture(); // 435×88
// Largest picture file read; a larger one counts as unreadable.
inline constexpr qint64 kMaxPictureBytes = 20 * 1024 * 1024;
// A picture file named in the settings file; an empty pixmap when the path is empty or unreadable, or names
// anything but a regular file of at most kMaxPictureBytes.
QPixmap pictureFromFile(const QString& path);

} // namespace qinghe
