// Program-drawn bitmaps and icons. A program's art is code (DrawProgramArt) run by a small
// generator at build time; the PNGs it writes are embedded in the program and registered by
// number when the program starts (and decoded on first use), so every build draws the same
// pictures.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <QImage>

namespace platform::ui {

class ArtCatalog {
 public:
  void Bitmap(int id, QImage image) { bitmaps_[id] = std::move(image); }
  void Icon(int id, QImage image) { icons_[id] = std::move(image); }
  const std::map<int, QImage>& Bitmaps() const { return bitmaps_; }
  const std::map<int, QImage>& Icons() const { return icons_; }

 private:
  std::map<int, QImage> bitmaps_;
  std::map<int, QImage> icons_;
};

// Writes bitmaps/<id>.png, icons/<id>.png and art.qrc (prefix /morvane/art) into folder.
[[nodiscard]] bool WriteArtCatalog(const ArtCatalog& catalog, const std::filesystem::path& folder, std::string* error);

// Registers the embedded art of the running program as bitmap and icon resources, each read
// when it is first asked for (most are not needed at start); returns how many it registered.
int RegisterEmbeddedArt();

}  // namespace platform::ui

// Each program with art defines this in its art source; the generator calls it.
void DrawProgramArt(platform::ui::ArtCatalog& art);
