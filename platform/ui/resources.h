// Bitmap, icon and cursor resources by number. Each program registers what it ships
// (images drawn by us or generated at start); tests register generated images. A picture
// registered by its file is read when it is first asked for.
#pragma once

#include <optional>

#include <QCursor>
#include <QIcon>
#include <QImage>
#include <QString>

namespace platform::ui {
void RegisterBitmapResource(int id, QImage image);
void RegisterBitmapFile(int id, QString file);
// Whether the number is registered (without reading its file).
bool HasBitmapResource(int id);
// Null image when the program has no such bitmap (or its file cannot be read).
QImage LoadBitmapResource(int id);
void RegisterIconResource(int id, QIcon icon);
void RegisterIconFile(int id, QString file);
bool HasIconResource(int id);
QIcon LoadIconResource(int id);
std::optional<QCursor> LoadCursorResource(int id);

// The message icons by the MB_ICON* style bits (0x10, 0x20, 0x30, 0x40), drawn by us in
// the classic manner at 32 x 32; a null image for any other value.
QImage SystemMessageIcon(unsigned style);
}  // namespace platform::ui
