#include "platform/ui/art_catalog.h"

#include <fstream>

#include <QDir>
#include <QIcon>
#include <QPixmap>

#include "platform/ui/image_file.h"
#include "platform/ui/resources.h"

namespace platform::ui {
namespace {
constexpr const char* kPrefix = ":/morvane/art/";

bool WriteKind(const std::map<int, QImage>& images, const std::filesystem::path& folder, const std::string& kind,
               std::ofstream& qrc, std::string* error) {
  std::error_code ec;
  std::filesystem::create_directories(folder / kind, ec);
  for (const auto& [id, image] : images) {
    const std::string name = kind + "/" + std::to_string(id) + ".png";
    if (image.isNull() || !image.save(QString::fromStdString((folder / name).string()), "PNG")) {
      if (error) *error = "cannot write " + (folder / name).string();
      return false;
    }
    qrc << "    <file>" << name << "</file>\n";
  }
  return true;
}

template <typename Register>
int RegisterKind(const QString& kind, Register registerOne) {
  int count = 0;
  const QDir dir(QString(kPrefix) + kind);
  for (const QString& file : dir.entryList({QStringLiteral("*.png")}, QDir::Files)) {
    bool ok = false;
    const int id = QFileInfo(file).completeBaseName().toInt(&ok);
    QImage image = ReadImageFile(dir.filePath(file));
    if (!ok || image.isNull()) continue;
    registerOne(id, std::move(image));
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
  qrc.close();
  if (!qrc) {
    if (error) *error = "cannot write " + (folder / "art.qrc").string();
    return false;
  }
  return true;
}

int RegisterEmbeddedArt() {
  return RegisterKind(QStringLiteral("bitmaps"), [](int id, QImage image) { RegisterBitmapResource(id, std::move(image)); }) +
         RegisterKind(QStringLiteral("icons"), [](int id, QImage image) {
           RegisterIconResource(id, QIcon(QPixmap::fromImage(image)));
         });
}

}  // namespace platform::ui
