// Registration point of the source players: each has one line in the switch (and its
// header include) and one in the facade's link list.
#include "engine/facade/SourceRegistry.h"

#include "engine/sources/cdaudio/CdAudioPlayer.h"
#include "engine/sources/dshow/DShowPlayer.h"
#include "engine/sources/dvd/DvdPlayer.h"
#include "engine/sources/mp3/Mp3Player.h"
#include "engine/sources/realmedia/RealPlayerSource.h"
#include "engine/sources/vcd/VcdPlayer.h"

SourceFactory FindSourceFactory(SourceKind kind) {
  switch (kind) {
    case SourceKind::Mp3: return &vplayer::CreateMp3Player;
    case SourceKind::DirectShow: return &CreateDShowPlayer;
    case SourceKind::CdAudio: return &CreateCdAudioPlayer;
    case SourceKind::CdaFile: return &CreateCdaFilePlayer;
    case SourceKind::VideoCd: return &CreateVcdPlayer;
    case SourceKind::Dvd: return &CreateDvdPlayer;
    case SourceKind::RealMedia: return &CreateRealPlayerSource;
    default: return nullptr;
  }
}
