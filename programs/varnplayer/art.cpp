// The video player's pictures, drawn at build time.
#include "platform/ui/art_catalog.h"
#include "programs/varnplayer/ui/Art.h"
#include "programs/varnplayer/ui/Resources.h"

// Registers only the default picture, the 32-pixel main icon and every menu picture, each under
// its resource id.
void DrawProgramArt(platform::ui::ArtCatalog& art) {
  art.Bitmap(varnplayer::kBitmapDefaultPicture, varnplayer::DrawDefaultPicture());
  art.Icon(varnplayer::kIconMain, varnplayer::DrawProgramIcon(32));
  for (const auto& [id, picture] : varnplayer::DrawMenuPictures()) art.Bitmap(id, picture);
}
