// File associations on a Linux desktop: desktop entries in $XDG_DATA_HOME/applications,
// extension-to-type through shared-mime-info (our own types for extensions the system does
// not know), defaults in $XDG_CONFIG_HOME/mimeapps.list with the previous default kept as
// the undo record, extra verbs as extra desktop entries.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "toolkit/ui/desktop_open_command.h"
#include "toolkit/ui/file_association.h"

namespace toolkit {

// A desktop-style key file (groups of key=value lines); unknown lines are kept as they were.
// Values are read and written as plain text (the file's string escapes are applied here).
class KeyFile {
 public:
  bool Load(const std::filesystem::path& path);  // a missing file loads empty
  bool Save(const std::filesystem::path& path) const;  // temporary file, then rename
  std::optional<std::string> Get(const std::string& group, const std::string& key) const;
  void Set(const std::string& group, const std::string& key, const std::string& value);
  bool Remove(const std::string& group, const std::string& key);
  std::vector<std::pair<std::string, std::string>> Entries(const std::string& group) const;

 private:
  struct Line {
    std::string key;  // empty for comments and blank lines
    std::string text;
  };
  struct Group {
    std::string name;
    std::vector<Line> lines;
  };
  std::vector<Group> groups_;  // the first group has an empty name: lines before any header
};

// How the store maps an extension: the system's MIME type when the extension has it to
// itself; our own type otherwise, so every extension is associated on its own: a sub-class of
// the system's type when that type has other extensions too (".mpg" and ".mpeg" share
// video/mpeg: "video/x-morvane-mpg" and "video/x-morvane-mpeg"), "application/x-morvane-<ext>"
// when the system does not know the extension.
struct ExtensionType {
  std::string type;
  std::string parent;  // the system type ours is a sub-class of (empty when none)
};

class XdgAssociationStore : public IAssociationStore {
 public:
  // The desktop of the environment ($XDG_* variables).
  XdgAssociationStore();
  // Writes into the first configuration and data folders; reads every folder of the path.
  explicit XdgAssociationStore(XdgSearchPath paths);
  // Only these two folders (no system lists).
  XdgAssociationStore(std::filesystem::path dataHome, std::filesystem::path configHome);

  StoreRead ReadExtensionClass(const std::string& ext) override;
  bool CreateExtension(const std::string& ext, const std::string& progId, const char* contentType) override;
  bool WriteExtensionClass(const std::string& ext, const std::string& progId) override;
  StoreRead ReadUndo(const std::string& ext, const std::string& undoName) override;
  bool WriteUndo(const std::string& ext, const std::string& undoName, const std::string& value) override;
  bool DeleteUndo(const std::string& ext, const std::string& undoName) override;
  StoreRead ReadCommand(const std::string& progId, const std::string& verb) override;
  bool CreateClass(const std::string& progId, const std::string& description, const std::string& icon) override;
  bool WriteCommand(const std::string& progId, const std::string& verb, const std::string& command) override;
  bool WriteVerbMenuText(const std::string& progId, const std::string& verb, const std::string& text) override;
  void NotifyChanged() override;

  // The same by MIME type: the desktop's effective default application (desktop id without
  // ".desktop"), the user's default (empty: none), and the undo record "<undo name>/<type>".
  StoreRead ReadTypeDefault(const std::string& mime);
  bool WriteTypeDefault(const std::string& mime, const std::string& progId);
  StoreRead ReadTypeUndo(const std::string& mime, const std::string& undoName);
  bool WriteTypeUndo(const std::string& mime, const std::string& undoName, const std::string& value);

  // The MIME type the store uses for an extension (with its dot).
  std::string MimeTypeFor(const std::string& ext) { return TypeFor(ext).type; }
  ExtensionType TypeFor(const std::string& ext);
  std::filesystem::path DesktopFile(const std::string& progId, const std::string& verb) const;
  std::filesystem::path MimeAppsList() const { return configHome_ / "mimeapps.list"; }
  std::filesystem::path OwnTypesFile() const { return dataHome_ / "mime" / "packages" / "morvanelumora.xml"; }

 private:
  bool EnsureOwnType(const std::string& ext, const ExtensionType& type);
  void LoadOwnTypes();
  // Lists in the class's desktop entry every type it is now the default for.
  bool SyncMimeTypes(const std::string& progId, const std::string& verb);
  bool WriteDesktopEntry(const std::string& progId, const std::string& verb, const std::string& command,
                         const std::string& name);
  XdgSearchPath paths_;
  std::filesystem::path dataHome_;
  std::filesystem::path configHome_;
  std::map<std::string, ExtensionType> ownTypes_;  // extension -> MIME type defined by us
  bool typesChanged_ = false;
};

// Desktop-entry Exec text for a command of the form "\"prog\" args \"%1\"".
std::string ExecLineFor(const std::string& command);
// Desktop-entry Exec text of an argument vector, every word quoted; field codes ("%f",
// "%U"...) are passed through as they are.
std::string ExecLine(const std::vector<std::string>& words);
// Writes a desktop entry file: the given keys of its [Desktop Entry] group, other lines kept.
bool WriteDesktopEntryFile(const std::filesystem::path& path,
                           const std::vector<std::pair<std::string, std::string>>& keys);
}  // namespace toolkit
