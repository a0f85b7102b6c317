// The audio player's pictures, drawn at build time.
#include "platform/ui/art_catalog.h"
#include "programs/varnamp/ui/art.h"
#include "programs/varnamp/ui/resource_ids.h"

// Registers the player icon twice, at 32 pixels and at 16 pixels under the tray id, the file-types
// icon at 32 pixels, and every drawn picture under its own id.
void DrawProgramArt(platform::ui::ArtCatalog& art) {
  art.Icon(varnamp::kIconAudioPlayer, varnamp::DrawAudioPlayerIcon(32));
  art.Icon(varnamp::kIconTray, varnamp::DrawAudioPlayerIcon(16));
  art.Icon(varnamp::kIconFileTypes, varnamp::DrawFileTypesIcon(32));
  for (const auto& [id, picture] : varnamp::DrawAudioPlayerPictures()) art.Bitmap(id, picture);
}
