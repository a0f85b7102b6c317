// The audio player's registrations with the desktop: its file types (through the association
// store) and its audio-CD handler.
//
// The audio-CD handler is the desktop's default application of x-content/audio-cdda: a desktop
// entry "<program>.audiocd.desktop" whose Exec is
//     "<program path>" %U
// The desktop hands the disc over as a URI such as "cdda://sr0/" (some desktops give the
// device path "/dev/sr0"); the audio player's command line maps either to the drive's letter
// through the drive table.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "toolkit/ui/file_association.h"

namespace toolkit {
class XdgAssociationStore;

constexpr const char* kAudioCdType = "x-content/audio-cdda";

// The icon index of an audio file extension (with its dot, any case).
int AudioFileIconIndex(const std::string& extension);
// The audio player's file types: each ticked extension registered for the open verb and the
// "Add to VarAmp FileList" verb, each unticked one restored; then the desktop is told.
// False when any step failed.
bool ApplyAudioFileTypes(IAssociationStore& store, const std::string& programPath,
                         const std::vector<std::pair<std::string, bool>>& extensions);
// Makes the program the audio-CD handler, keeping the previous handler as the undo record.
// False when a step failed.
bool RegisterAudioCdAutoPlay(XdgAssociationStore& store, const std::string& programPath, const std::string& undoName);
}  // namespace toolkit

// The association writer's steps; false for no extension, a No answer or a failed step.
bool RegisterFileType(toolkit::IAssociationStore& store, const toolkit::AssociationRequest& request);
bool RegisterAudioCdAutoPlay(const std::string& programPath, const std::string& undoName);
