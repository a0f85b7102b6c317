// Reads a picture file. A .bmp or .png file is read by Qt's own reader for its format without
// asking every image plugin whether it knows the file (that probe loads all of them and their
// libraries); any other file, or one whose content does not match its name, is read the
// general way.
#pragma once

#include <QImage>
#include <QString>

namespace platform::ui {

QImage ReadImageFile(const QString& path);

}  // namespace platform::ui
