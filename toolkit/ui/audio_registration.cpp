/*
 * Registers the player with an association store as handler for audio file extensions and for
 * audio CDs. ApplyAudioFileTypes walks a list of extensions with ticks: a ticked one is registered
 * twice, once plain with an icon picked by extension and once with an extra list-append verb; an
 * unticked one is restored under the shared undo name. RegisterAudioCdAutoPlay writes a hidden
 * desktop entry for the program and makes it the audio CD type's default, saving the earlier
 * default under the undo name. The functions outside the namespace wrap these for other callers.
 */
#include "toolkit/ui/audio_registration.h"

#include <filesystem>
#include <map>

#include "toolkit/ui/desktop_open_command.h"
#include "toolkit/ui/xdg_association_store.h"

namespace toolkit {

int AudioFileIconIndex(const std::string& extension) {
  static const std::map<std::string, int> kIcons = {
      {".mp3", 2},   {".m3u", 4},  {".mpa", 6},  {".mp2", 7},  {".mp1", 8},   {".cda", 9},   {".wav", 10}, {".wma", 11},
      {".rmi", 12},  {".midi", 13}, {".mid", 14}, {".au", 15},  {".aiff", 16}, {".aif", 17}, {".snd", 18}};
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const auto found = kIcons.find(lower);
  // Matching ignores case and needs the leading dot: ".MP3" gives 2, while "mp3" or an unlisted
  // extension gives 19.
  return found == kIcons.end() ? 19 : found->second;
}

bool ApplyAudioFileTypes(IAssociationStore& store, const std::string& programPath,
                         const std::vector<std::pair<std::string, bool>>& extensions) {
  // Each call comes before && allDone, so every step still runs after a failure and the result
  // only tells whether all succeeded.
  bool allDone = true;
  for (const auto& [extension, ticked] : extensions) {
    const std::string progId = "varnamp" + extension;
    if (!ticked) {
      // Only a return of 1 counts as a restored association.
      allDone = RestoreFileAssociation(store, extension.c_str(), "varnamp_undo", progId) == 1 && allDone;
      continue;
    }
    AssociationRequest request;
    request.programPath = programPath;
    request.undoName = "varnamp_undo";
    request.extension = extension.c_str();
    request.progId = progId;
    request.description = "varnamp associate file type";
    request.iconIndex = AudioFileIconIndex(extension);
    allDone = RegisterFileType(store, request) && allDone;
    // The same request is reused: the first call registers with no verb, the second adds the verb
    // with its arguments and menu text.
    request.verb = "Add to VarAmp FileList";
    request.verbArguments = "-appendlistonly";
    request.verbMenuText = "添加到Morvane音频播放器的文件列表中...";
    allDone = RegisterFileType(store, request) && allDone;
  }
  // Sent once after all changes, even when some of them failed.
  NotifyAssociationChanged(store);
  return allDone;
}

bool RegisterAudioCdAutoPlay(XdgAssociationStore& store, const std::string& programPath, const std::string& undoName) {
  if (programPath.empty()) return false;
  // The id comes from the program's file name without its extension, so /usr/bin/player gives
  // "player.audiocd".
  const std::string progId = std::filesystem::path(programPath).stem().string() + ".audiocd";
  const std::string exec = ExecLine({programPath, "%U"});
  const auto entryPath = store.DesktopFile(progId, "");
  KeyFile entry;
  // The entry is rewritten only when it can't be loaded or its Exec or MimeType line differs.
  const bool current = entry.Load(entryPath) && entry.Get("Desktop Entry", "Exec") == exec &&
                       entry.Get("Desktop Entry", "MimeType") == std::string(kAudioCdType) + ";";
  if (!current && !WriteDesktopEntryFile(entryPath, {{"Type", "Application"},
                                                     {"Name", std::filesystem::path(programPath).stem().string()},
                                                     {"NoDisplay", "true"},
                                                     {"Exec", exec},
                                                     {"MimeType", std::string(kAudioCdType) + ";"}}))
    return false;
  const StoreRead previous = store.ReadTypeDefault(kAudioCdType);
  if (previous.kind == StoreRead::kError) return false;
  // Already the default: nothing is written, so a saved undo value from an earlier run is not
  // replaced by this program's own id.
  if (previous.kind == StoreRead::kValue && EqualNoCase(previous.value, progId)) return true;
  // A previous default is saved before it is replaced; with none, no undo value is written.
  if (previous.kind == StoreRead::kValue && !store.WriteTypeUndo(kAudioCdType, undoName, previous.value)) return false;
  return store.WriteTypeDefault(kAudioCdType, progId);
}

}  // namespace toolkit

bool RegisterFileType(toolkit::IAssociationStore& store, const toolkit::AssociationRequest& request) {
  // Only a return of 1 from WriteFileAssociation counts as success.
  return toolkit::WriteFileAssociation(store, request) == 1;
}

bool RegisterAudioCdAutoPlay(const std::string& programPath, const std::string& undoName) {
  // The store is default-constructed for each call.
  toolkit::XdgAssociationStore store;
  return toolkit::RegisterAudioCdAutoPlay(store, programPath, undoName);
}
