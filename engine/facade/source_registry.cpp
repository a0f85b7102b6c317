// Registration point of the source players: each has one line in the switch (and its
// header include) and one in the facade's link list.
#include "engine/facade/source_registry.h"

#include "engine/sources/cdaudio/cd_audio_player.h"
#include "engine/sources/dshow/dshow_player.h"
#include "engine/sources/dvd/dvd_player.h"
#include "engine/sources/mp3/mp3_player.h"
#include "engine/sources/realmedia/real_player_source.h"
#include "engine/sources/vcd/vcd_player.h"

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
