// The video player's pictures, drawn at build time.
#include "platform/ui/art_catalog.h"
#include "programs/varnplayer/ui/art.h"
#include "programs/varnplayer/ui/resource_ids.h"
#include "toolkit/ui/preview_art.h"

// Each call stores one drawn picture in the catalog under its id; the numbers passed to the icon
// drawers (32 and 16) are the pixel sizes the icons are drawn at.
void DrawProgramArt(platform::ui::ArtCatalog& art) {
  art.Bitmap(varnplayer::kBitmapDefaultPicture, varnplayer::DrawDefaultPicture());
  art.Bitmap(varnplayer::kBitmapAbout,
             varnplayer::DrawAboutPicture(varnplayer::kAboutPictureWidth, varnplayer::kAboutPictureHeight));
  art.Bitmap(varnplayer::kBitmapNoPreview, toolkit::DrawNoPreviewPicture(140, 100));
  art.Icon(varnplayer::kIconMain, varnplayer::DrawProgramIcon(32));
  // Menu pictures come as id and picture pairs, each stored as a bitmap.
  for (const auto& [id, picture] : varnplayer::DrawMenuPictures()) art.Bitmap(id, picture);
  art.Bitmap(141, varnplayer::DrawSourceFileBitmap());
  art.Bitmap(140, varnplayer::DrawSourceDiscBitmap());
  art.Icon(158, varnplayer::DrawPlayIcon(16));
}
