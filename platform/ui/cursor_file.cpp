#include "platform/ui/cursor_file.h"

#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace platform::ui {

namespace {
std::uint32_t Read(std::string_view bytes, std::size_t at, int size) {
  std::uint32_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
  return v;
}
}  // namespace

std::optional<CursorFile> ParseCursorFile(std::string_view bytes) {
  // Header: reserved 0, type 2 (cursor), count; then 16-byte entries.
  if (bytes.size() < 6 + 16) return std::nullopt;
  if (Read(bytes, 0, 2) != 0 || Read(bytes, 2, 2) != 2) return std::nullopt;
  const std::uint32_t count = Read(bytes, 4, 2);
  if (count == 0 || 6 + 16ull * count > bytes.size()) return std::nullopt;
  const std::uint32_t hotX = Read(bytes, 6 + 4, 2), hotY = Read(bytes, 6 + 6, 2);
  const std::uint32_t length = Read(bytes, 6 + 8, 4), offset = Read(bytes, 6 + 12, 4);
  if (offset < 6 + 16ull * count || offset > bytes.size() || length > bytes.size() - offset) return std::nullopt;
  // Qt reads the image when the file is presented as an icon file (type 1).
  QByteArray asIcon(bytes.data(), static_cast<qsizetype>(bytes.size()));
  asIcon[2] = 1;
  QBuffer buffer(&asIcon);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "ico");
  reader.setAutoDetectImageFormat(false);  // the icon plugin only, without probing the others
  CursorFile cursor;
  cursor.image = reader.read();
  if (cursor.image.isNull()) return std::nullopt;
  if (hotX >= static_cast<std::uint32_t>(cursor.image.width()) || hotY >= static_cast<std::uint32_t>(cursor.image.height()))
    return std::nullopt;
  cursor.hotspotX = static_cast<int>(hotX);
  cursor.hotspotY = static_cast<int>(hotY);
  return cursor;
}

}  // namespace platform::ui
