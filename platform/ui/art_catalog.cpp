/*
 * Writes a catalog's pictures as PNG files and a Qt resource list naming them, and at run time
 * registers the embedded PNGs it finds under the resource prefix. Both sides rely on the same
 * layout, kind/<id>.png, with the number taken back from the file name.
 */
#include "platform/ui/art_catalog.h"

#include <fstream>

#include <QDir>
#include <QFileInfo>

#include "platform/ui/resources.h"

namespace platform::ui {
namespace {
constexpr const char* kPrefix = ":/morvane/art/";

bool WriteKind(const std::map<int, QImage>& images, const std::filesystem::path& folder, const std::string& kind,
               std::ofstream& qrc, std::string* error) {
  std::error_code ec;
  // An error here is ignored; a folder that cannot be made shows up as a failed save below.
  std::filesystem::create_directories(folder / kind, ec);
  for (const auto& [id, image] : images) {
    const std::string name = kind + "/" + std::to_string(id) + ".png";
    // A null image counts as a failure and stops the whole write, leaving art.qrc unfinished.
    if (image.isNull() || !image.save(QString::fromStdString((folder / name).string()), "PNG")) {
      if (error) *error = "cannot write " + (folder / name).string();
      return false;
    }
    // Names are relative to the folder holding art.qrc, matching where the PNG was saved.
    qrc << "    <file>" << name << "</file>\n";
  }
  return true;
}

// Registers each picture by its file; it is decoded when first asked for.
template <typename Register>
int RegisterKind(const QString& kind, Register registerOne) {
  int count = 0;
  const QDir dir(QString(kPrefix) + kind);
  for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    bool ok = false;
    // "12.png" gives "12" and id 12; names that are not whole numbers are skipped and not counted.
    const int id = QFileInfo(file).completeBaseName().toInt(&ok);
    if (!ok) continue;
    registerOne(id, dir.filePath(file));
    ++count;
  }
  return count;
}
}  // namespace

bool WriteArtCatalog(const ArtCatalog& catalog, const std::filesystem::path& folder, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  std::ofstream qrc(folder / "art.qrc", std::ios::trunc);
  if (!qrc) {
    if (error) *error = "cannot write " + (folder / "art.qrc").string();
    return false;
  }
  qrc << "<RCC>\n  <qresource prefix=\"/morvane/art\">\n";
  if (!WriteKind(catalog.Bitmaps(), folder, "bitmaps", qrc, error)) return false;
  if (!WriteKind(catalog.Icons(), folder, "icons", qrc, error)) return false;
  qrc << "  </qresource>\n</RCC>\n";
  // Closing flushes the buffer, so checking the stream afterwards also catches late write errors.
  qrc.close();
  if (!qrc) {
    if (error) *error = "cannot write " + (folder / "art.qrc").string();
    return false;
  }
  return true;
}

int RegisterEmbeddedArt() {
  return RegisterKind(QStringLiteral("bitmaps"), RegisterBitmapFile) + RegisterKind(QStringLiteral("icons"), RegisterIconFile);
}

}  // namespace platform::ui
