/*
 * Picks the built-in source player class for a media address and makes one. ChooseSourceKind sorts
 * "file:" addresses by suffix, with a network check first, sorts "disk:" addresses by the disc
 * type that the injected probe reports, and sends any other address to the filter graph.
 * SelectSourcePlayer runs it with ProbeDiscType, takes the kind's factory from the registry, logs
 * the choice with credentials stripped from the address, and returns the factory's player, which
 * the caller owns with one reference.
 */
#include "engine/facade/source_selection.h"

#include <strings.h>

#include <cstring>
#include <string_view>

#include "engine/facade/disc_type_probe.h"
#include "engine/facade/source_registry.h"
#include "platform/base/log.h"
#include "platform/media/base/network_address.h"

namespace {
bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
  // The size test comes first so the pointer arithmetic stays inside the text; "clip.MP3" against
  // ".mp3" compares the last 4 characters without case and matches.
  return text.size() >= suffix.size() &&
         strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

// `address` follows "file:". A network address goes to the filter graph's network source
// unless it is RealMedia: the MP3 and CD track players read local files only.
SourceKind KindOfFile(std::string_view address) {
  // RealMedia is tested before the network check, so a network address ending in ".rm" still
  // reaches RealMedia.
  for (const char* suffix : {".rm", ".ra", ".rt"})
    if (EndsWithIgnoringCase(address, suffix)) return SourceKind::RealMedia;
  if (IsNetworkAddress(address)) return SourceKind::DirectShow;
  // Only local paths get this far, so ".cda" and the MP3 suffixes never pick a player for a
  // network file.
  if (EndsWithIgnoringCase(address, ".cda")) return SourceKind::CdaFile;
  for (const char* suffix : {".mp3", ".mp2", ".mp1"})
    if (EndsWithIgnoringCase(address, suffix)) return SourceKind::Mp3;
  // Any other suffix, ".wav" for one, falls to the filter graph.
  return SourceKind::DirectShow;
}

// Only used for log text.
const char* NameOf(SourceKind kind) {
  switch (kind) {
    case SourceKind::RealMedia: return "RealMedia";
    case SourceKind::CdaFile: return "CD track file";
    case SourceKind::Mp3: return "MP3";
    case SourceKind::DirectShow: return "filter graph";
    case SourceKind::VideoCd: return "Video CD";
    case SourceKind::Dvd: return "DVD";
    case SourceKind::CdAudio: return "CD audio";
  }
  // Reached only by a value outside the enum's listed cases.
  return "unknown";
}
}  // namespace

std::optional<SourceKind> ChooseSourceKind(const char* address, const DiscTypeProbeFunction& probe) {
  // At least 6 characters are needed for a 5-character scheme plus something after it, so "file:"
  // alone gives nullopt.
  if (address == nullptr || std::strlen(address) < 6) return std::nullopt;
  const std::string_view text(address);
  // The scheme is matched without case, so "FILE:" also works; only the text after it is classed.
  if (strncasecmp(address, "file:", 5) == 0) return KindOfFile(text.substr(5));
  if (strncasecmp(address, "disk:", 5) == 0) {
    int type = 0;
    // The probe gets the text after "disk:", and a failure ends the choice with nothing picked.
    if (const int probed = probe(address + 5, &type); probed != kPlayerOk) {
      MORVANE_LOG(engine, Error, "%s: the disc's type cannot be told (result %d)", platform::log::WithoutCredentials(address).c_str(), probed);
      return std::nullopt;
    }
    if (type == kDiscVideoCd || type == kDiscVideoCdWithSegments) return SourceKind::VideoCd;
    if (type == kDiscDvd) return SourceKind::Dvd;
    // Every other disc type plays as CD audio.
    return SourceKind::CdAudio;
  }
  // Any other scheme goes to the filter graph.
  return SourceKind::DirectShow;
}

IVMPlayer* SelectSourcePlayer(const char* address) {
  const std::optional<SourceKind> kind = ChooseSourceKind(address, &ProbeDiscType);
  if (!kind) return nullptr;
  const SourceFactory factory = FindSourceFactory(*kind);
  // Null when the kind's class is not in the build; this is logged, not just returned.
  if (factory == nullptr) {
    MORVANE_LOG(engine, Error, "%s: no %s source is built in", platform::log::WithoutCredentials(address).c_str(), NameOf(*kind));
    return nullptr;
  }
  MORVANE_LOG(engine, Info, "%s: goes to the %s source", platform::log::WithoutCredentials(address).c_str(), NameOf(*kind));
  return factory();
}
