/*
 * Stores file associations in the form freedesktop desktops read. Each class and verb gets a
 * hidden desktop entry under the data home's applications folder. Type defaults and undo values go
 * in the list MimeAppsList names, and the program's own MIME types go in an XML file. KeyFile
 * keeps a key file's groups and lines in order, so each change loads a file, edits entries and
 * saves it whole, leaving other lines as they were. Extensions map to types through TypeFor, which
 * makes a type of the program's own when the system's type is missing or shared. NotifyChanged
 * refreshes the desktop's caches.
 */
#include "toolkit/ui/xdg_association_store.h"

#include <fstream>
#include <sstream>

#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include "platform/base/file_rewrite.h"

namespace toolkit {
namespace {
constexpr const char* kDefaults = "Default Applications";
constexpr const char* kAdded = "Added Associations";
// Undo values live in a group of their own in the same list, keyed by undo name and type.
constexpr const char* kUndo = "X-Morvane Undo";
constexpr const char* kEntry = "Desktop Entry";

std::filesystem::path FromEnv(const char* name, const char* fallbackBelowHome) {
  // A set, non-empty variable wins. Otherwise the fallback goes below HOME, or below /tmp when
  // HOME is unset; for example, XDG_DATA_HOME unset and HOME=/home/a give /home/a/.local/share.
  if (const char* v = std::getenv(name); v && *v) return v;
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home ? home : "/tmp") / fallbackBelowHome;
}

std::string Lower(std::string s) {
  // The cast to unsigned char is needed because std::tolower is undefined for negative values
  // other than EOF.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Desktop file ids: letters, digits, '.', '-' and '_' only.
std::string SafeId(const std::string& text) {
  std::string out;
  // Each other byte becomes '_', one per byte: "My App" gives "My_App", and a two-byte UTF-8
  // character gives "__".
  for (unsigned char c : text) out.push_back(std::isalnum(c) || c == '.' || c == '-' || c == '_' ? static_cast<char>(c) : '_');
  return out;
}

// Replaced whole, as settings files are: a link (a shared mimeapps.list) is written through.
bool WriteFileAtomically(const std::filesystem::path& path, const std::string& content) {
  std::error_code error;
  // The folders are created first. Their error is not checked here; the result is the write's.
  std::filesystem::create_directories(path.parent_path(), error);
  return platform::WriteFileWhole(path, content);
}

// Quotes one Exec argument as desktop entries require.
std::string QuoteExecArgument(const std::string& argument) {
  std::string out = "\"";
  for (char c : argument) {
    // Inside the quotes, " ` $ and backslash take a backslash, and % is doubled so it is not read
    // as a field code; for example, a$%b becomes "a\$%%b".
    if (c == '"' || c == '`' || c == '$' || c == '\\') out.push_back('\\');
    if (c == '%') out.push_back('%');
    out.push_back(c);
  }
  return out + "\"";
}
}  // namespace

// --- key files ------------------------------------------------------------------------------

namespace {
// Values are strings with the escapes \s \n \t \r and \\; a line break never reaches the file.
std::string EscapeValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    switch (const char c = value[i]) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      // Only a leading space is written as \s, so it is not lost as space after the '='.
      case ' ': out += i == 0 ? "\\s" : " "; break;
      default: out.push_back(c); break;
    }
  }
  return out;
}

std::string UnescapeValue(const std::string& value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // A backslash at the very end has nothing to escape and is kept.
    if (value[i] != '\\' || i + 1 >= value.size()) {
      out.push_back(value[i]);
      continue;
    }
    switch (const char c = value[++i]) {
      case 's': out.push_back(' '); break;
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'r': out.push_back('\r'); break;
      case '\\': out.push_back('\\'); break;
      // An unknown escape keeps both characters, so \x reads back as \x.
      default: out.push_back('\\'); out.push_back(c); break;
    }
  }
  return out;
}
}  // namespace

bool KeyFile::Load(const std::filesystem::path& path) {
  // An unnamed first group holds the lines before any [header]; Save writes it with no header.
  groups_.assign(1, Group{});
  std::ifstream in(path);
  // A file that doesn't exist loads as empty and succeeds, so a first write can create it. A file
  // that exists but won't open fails.
  if (!in) return !std::filesystem::exists(path);
  std::string line;
  while (std::getline(in, line)) {
    // The trailing \r of CRLF lines is dropped, so headers and keys compare cleanly.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
      groups_.push_back(Group{line.substr(1, line.size() - 2), {}});
      continue;
    }
    const auto equals = line.find('=');
    // Only lines that hold '=' and don't start with '#' get a key. The key is everything before
    // the first '=', spaces included. Other lines keep an empty key and are written back as they
    // were.
    const bool entry = equals != std::string::npos && !line.empty() && line[0] != '#';
    groups_.back().lines.push_back(Line{entry ? line.substr(0, equals) : std::string(), line});
  }
  // Reaching the end of the file sets failbit, so only bad() counts as a read error.
  return !in.bad();
}

bool KeyFile::Save(const std::filesystem::path& path) const {
  std::ostringstream out;
  bool first = true;
  for (const Group& g : groups_) {
    if (!g.name.empty()) {
      // A blank line separates each header from what comes before it.
      if (!first) out << "\n";
      out << "[" << g.name << "]\n";
    }
    for (const Line& l : g.lines)
      if (!l.text.empty()) out << l.text << "\n";
    first = false;
  }
  return WriteFileAtomically(path, out.str());
}

std::optional<std::string> KeyFile::Get(const std::string& group, const std::string& key) const {
  for (const Group& g : groups_)
    if (g.name == group)
      for (const Line& l : g.lines)
        if (l.key == key) return UnescapeValue(l.text.substr(key.size() + 1));
  return std::nullopt;
}

void KeyFile::Set(const std::string& group, const std::string& key, const std::string& plain) {
  const std::string value = EscapeValue(plain);
  // A KeyFile that was never loaded gets the unnamed group, keeping the shape Load gives.
  if (groups_.empty()) groups_.push_back(Group{});
  for (Group& g : groups_)
    if (g.name == group) {
      for (Line& l : g.lines)
        if (l.key == key) {
          // An existing key is rewritten in place, keeping its position among the other lines.
          l.text = key + "=" + value;
          return;
        }
      g.lines.push_back(Line{key, key + "=" + value});
      return;
    }
  // With no such group yet, one is appended at the end holding just this line.
  groups_.push_back(Group{group, {Line{key, key + "=" + value}}});
}

std::vector<std::pair<std::string, std::string>> KeyFile::Entries(const std::string& group) const {
  std::vector<std::pair<std::string, std::string>> out;
  for (const Group& g : groups_)
    if (g.name == group)
      for (const Line& l : g.lines)
        if (!l.key.empty()) out.emplace_back(l.key, UnescapeValue(l.text.substr(l.key.size() + 1)));
  return out;
}

bool KeyFile::Remove(const std::string& group, const std::string& key) {
  for (Group& g : groups_)
    if (g.name == group)
      for (auto it = g.lines.begin(); it != g.lines.end(); ++it)
        if (it->key == key) {
          // Only the first match is removed. False means nothing was there, which lets callers
          // skip a save.
          g.lines.erase(it);
          return true;
        }
  return false;
}

// --- the store ------------------------------------------------------------------------------

std::string ExecLineFor(const std::string& command) {
  // The command is "\"program\" args... \"%1\"" as written by the association writer.
  std::size_t at = 0;
  std::vector<std::string> words;
  // Splits on spaces. A word that opens with a quote runs to the next quote, with no escapes, and
  // an unclosed quote takes the rest. For example, "/opt/p" -v "%1" gives /opt/p, -v and %1.
  while (at < command.size()) {
    while (at < command.size() && command[at] == ' ') ++at;
    if (at >= command.size()) break;
    std::string word;
    if (command[at] == '"') {
      const auto close = command.find('"', at + 1);
      word = command.substr(at + 1, close == std::string::npos ? std::string::npos : close - at - 1);
      at = close == std::string::npos ? command.size() : close + 1;
    } else {
      const auto space = command.find(' ', at);
      word = command.substr(at, space == std::string::npos ? std::string::npos : space - at);
      at = space == std::string::npos ? command.size() : space;
    }
    words.push_back(word);
  }
  for (std::string& w : words)
    if (w == "%1") w = "%f";
  return ExecLine(words);
}

std::string ExecLine(const std::vector<std::string>& words) {
  std::string exec;
  for (const std::string& w : words) {
    if (!exec.empty()) exec += ' ';
    // Field codes stay bare so the launcher expands them; every other word is quoted, even one
    // without spaces.
    const bool fieldCode = w == "%f" || w == "%F" || w == "%u" || w == "%U";
    exec += fieldCode ? w : QuoteExecArgument(w);
  }
  return exec;
}

bool WriteDesktopEntryFile(const std::filesystem::path& path,
                           const std::vector<std::pair<std::string, std::string>>& keys) {
  KeyFile entry;
  // Loading first keeps every key the call doesn't name.
  if (!entry.Load(path)) return false;
  for (const auto& [key, value] : keys) entry.Set(kEntry, key, value);
  return entry.Save(path);
}

XdgAssociationStore::XdgAssociationStore() : XdgAssociationStore(XdgSearchPath::FromEnvironment()) {}

XdgAssociationStore::XdgAssociationStore(XdgSearchPath paths)
    : paths_(std::move(paths)),
      dataHome_(paths_.dataDirs.empty() ? FromEnv("XDG_DATA_HOME", ".local/share") : paths_.dataDirs.front()),
      configHome_(paths_.configDirs.empty() ? FromEnv("XDG_CONFIG_HOME", ".config") : paths_.configDirs.front()) {
  // When a list is empty, the home from the environment becomes its only entry, so both lists
  // always hold at least one directory. Otherwise the first entry is taken as the home.
  if (paths_.dataDirs.empty()) paths_.dataDirs.push_back(dataHome_);
  if (paths_.configDirs.empty()) paths_.configDirs.push_back(configHome_);
  // Own types are read once here; EnsureOwnType then keeps ownTypes_ and the file in step.
  LoadOwnTypes();
}

XdgAssociationStore::XdgAssociationStore(std::filesystem::path dataHome, std::filesystem::path configHome)
    : XdgAssociationStore(XdgSearchPath{{std::move(configHome)}, {std::move(dataHome)}, {}}) {}

void XdgAssociationStore::LoadOwnTypes() {
  std::ifstream in(OwnTypesFile());
  std::string line;
  ExtensionType current;
  std::string ext;
  // Reads the file EnsureOwnType writes, one tag per line. An attribute's value runs from its
  // opening text to the next quote.
  const auto attribute = [&line](const std::string& open) -> std::optional<std::string> {
    const auto at = line.find(open);
    if (at == std::string::npos) return std::nullopt;
    const auto start = at + open.size();
    return line.substr(start, line.find('"', start) - start);
  };
  while (std::getline(in, line)) {
    if (auto type = attribute("<mime-type type=\"")) {
      // Each <mime-type> starts a new record. The parent and the extension (kept in <comment>)
      // fill it in, and </mime-type> stores it under that extension.
      current = ExtensionType{*type, {}};
      ext.clear();
    } else if (auto parent = attribute("<sub-class-of type=\"")) {
      current.parent = *parent;
    } else if (auto c = line.find("<comment>"); c != std::string::npos && !current.type.empty()) {
      // 9 is the length of "<comment>".
      const auto start = c + 9;
      ext = line.substr(start, line.find('<', start) - start);
    } else if (line.find("</mime-type>") != std::string::npos && !ext.empty()) {
      // A record with no extension is not kept. A missing file reads nothing and adds nothing.
      ownTypes_[ext] = current;
    }
  }
}

bool XdgAssociationStore::SyncMimeTypes(const std::string& progId, const std::string& verb) {
  const auto path = DesktopFile(progId, verb);
  // With no entry there is nothing to update, and that counts as success.
  if (!std::filesystem::exists(path)) return true;
  KeyFile list;
  if (!list.Load(MimeAppsList())) return false;
  const std::string id = SafeId(progId) + ".desktop";
  std::string types;
  for (const auto& [mime, apps] : list.Entries(kDefaults))
    if (apps.substr(0, apps.find(';')) == id) types += mime + ";";
  KeyFile entry;
  if (!entry.Load(path)) return false;
  // MimeType is rebuilt from the list, so a type whose default moved elsewhere drops out. No types
  // give an empty value.
  entry.Set(kEntry, "MimeType", types);
  return entry.Save(path);
}

ExtensionType XdgAssociationStore::TypeFor(const std::string& ext) {
  const std::string lower = Lower(ext);
  // A type already made for the extension wins, so it stays the same across runs.
  if (auto it = ownTypes_.find(lower); it != ownTypes_.end()) return it->second;
  // The map key keeps the leading dot, while the type name and the query use the bare extension;
  // for example, ".Foo" gives "foo".
  const std::string bare = lower.size() > 1 && lower[0] == '.' ? lower.substr(1) : lower;
  const std::string own = "x-morvane-" + SafeId(bare);
  // ".dat" is never claimed by a glob: the type stays ours alone.
  if (bare == "dat") return {"application/" + own, {}};
  QMimeDatabase db;
  const QString fileName = QString::fromStdString("x." + bare);
  // The name "x.<ext>" makes Qt's database match by extension only.
  const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
  // With no known type, or only the default one, the extension gets a type of its own with no
  // parent.
  if (!type.isValid() || type.isDefault()) return {"application/" + own, {}};
  // A type that other extensions share (or an extension that several types claim) would tie
  // this extension's association to theirs.
  bool shared = db.mimeTypesForFileName(fileName).size() > 1;
  // The type is also shared when any of its globs differs from this extension's; for example,
  // globs *.foo and *.fo for ".foo".
  for (const QString& glob : type.globPatterns())
    shared = shared || glob.compare(QStringLiteral("*.") + QString::fromStdString(bare), Qt::CaseInsensitive) != 0;
  const std::string name = type.name().toStdString();
  // An exclusive system type is used directly.
  if (!shared) return {name, {}};
  // Otherwise a subtype of our own is made under the same top-level type, with the system type as
  // its parent, so ReadExtensionClass can fall back to the parent's default; for example, image/y
  // with parent image/y.
  return {name.substr(0, name.find('/')) + "/" + own, name};
}

bool XdgAssociationStore::EnsureOwnType(const std::string& ext, const ExtensionType& type) {
  // System types need no declaration.
  if (type.type.find("/x-morvane-") == std::string::npos) return true;
  const std::string lower = Lower(ext);
  // A type already declared, by LoadOwnTypes or an earlier call, does not cause a rewrite.
  if (ownTypes_.count(lower)) return true;
  ownTypes_[lower] = type;
  std::ostringstream xml;
  xml << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
  // The whole file is regenerated from ownTypes_, with each extension in <comment> so LoadOwnTypes
  // can read it back.
  for (const auto& [e, own] : ownTypes_) {
    xml << "  <mime-type type=\"" << own.type << "\">\n    <comment>" << e << "</comment>\n";
    if (!own.parent.empty()) xml << "    <sub-class-of type=\"" << own.parent << "\"/>\n";
    // Above the system's weight (50), so files of the extension take our type.
    if (Lower(e) != ".dat") xml << "    <glob pattern=\"*" << SafeId(e) << "\" weight=\"60\"/>\n";
    xml << "  </mime-type>\n";
  }
  xml << "</mime-info>\n";
  // This marks the MIME database for NotifyChanged even when the write below fails.
  typesChanged_ = true;
  return WriteFileAtomically(OwnTypesFile(), xml.str());
}

std::filesystem::path XdgAssociationStore::DesktopFile(const std::string& progId, const std::string& verb) const {
  // A verb's entry is named class-verb: class a.b with verb open gives a.b-open.desktop. An empty
  // verb names the class's own entry.
  const std::string id = SafeId(verb.empty() ? progId : progId + "-" + verb);
  return dataHome_ / "applications" / (id + ".desktop");
}

StoreRead XdgAssociationStore::ReadTypeDefault(const std::string& mime) {
  // The default is looked up over the whole search path in paths_, not only the user's list.
  const DefaultApplication found = EffectiveDefaultApplication(mime, paths_);
  if (found.kind == DefaultApplication::kUnreadable) return StoreRead::Error();
  if (found.kind == DefaultApplication::kNone) return StoreRead::Missing();
  std::string id = found.desktopId;
  // The ".desktop" suffix is stripped so the result compares with progIds; a bare ".desktop" is
  // left whole.
  if (id.size() > 8 && id.compare(id.size() - 8, 8, ".desktop") == 0) id.resize(id.size() - 8);
  return StoreRead::Of(id);
}

bool XdgAssociationStore::WriteTypeDefault(const std::string& mime, const std::string& progId) {
  // The user's desktop-specific lists come first: they must not hide the user's choice.
  for (const std::string& desktop : paths_.desktops) {
    const auto path = configHome_ / (desktop + "-mimeapps.list");
    if (!std::filesystem::exists(path)) continue;
    KeyFile specific;
    if (!specific.Load(path)) return false;
    // Remove reports whether the entry was there, so an untouched file is not saved.
    if (specific.Remove(kDefaults, mime) && !specific.Save(path)) return false;
  }
  KeyFile list;
  if (!list.Load(MimeAppsList())) return false;
  if (progId.empty()) {
    // An empty progId only removes the user's default for the type.
    list.Remove(kDefaults, mime);
  } else {
    const std::string id = SafeId(progId) + ".desktop";
    // The default is written as "id;", a one-element list.
    list.Set(kDefaults, mime, id + ";");
    const std::string added = list.Get(kAdded, mime).value_or("");
    // The id also goes first in Added Associations unless it is already there; for example,
    // b.desktop; becomes a.desktop;b.desktop;.
    if (added.find(id) == std::string::npos) list.Set(kAdded, mime, id + ";" + added);
  }
  return list.Save(MimeAppsList());
}

StoreRead XdgAssociationStore::ReadTypeUndo(const std::string& mime, const std::string& undoName) {
  KeyFile list;
  if (!list.Load(MimeAppsList())) return StoreRead::Error();
  // Undo entries are keyed undoName/mime, so several undo names can hold values for one type.
  const auto value = list.Get(kUndo, undoName + "/" + mime);
  return value ? StoreRead::Of(*value) : StoreRead::Missing();
}

bool XdgAssociationStore::WriteTypeUndo(const std::string& mime, const std::string& undoName, const std::string& value) {
  KeyFile list;
  if (!list.Load(MimeAppsList())) return false;
  list.Set(kUndo, undoName + "/" + mime, value);
  return list.Save(MimeAppsList());
}

StoreRead XdgAssociationStore::ReadExtensionClass(const std::string& ext) {
  // What the desktop would open the extension with: our type's default, else its parent's.
  const ExtensionType type = TypeFor(ext);
  StoreRead found = ReadTypeDefault(type.type);
  // Only a missing default falls back to the parent; a read error is returned as it is.
  if (found.kind == StoreRead::kMissing && !type.parent.empty()) found = ReadTypeDefault(type.parent);
  return found;
}

bool XdgAssociationStore::CreateExtension(const std::string& ext, const std::string& progId, const char*) {
  // The third argument is not used; creating an extension writes its class.
  return WriteExtensionClass(ext, progId);
}

bool XdgAssociationStore::WriteExtensionClass(const std::string& ext, const std::string& progId) {
  const ExtensionType type = TypeFor(ext);
  // The type is declared before it gets a default. If the declaration fails, no default is
  // written.
  return EnsureOwnType(ext, type) && WriteTypeDefault(type.type, progId);
}

StoreRead XdgAssociationStore::ReadUndo(const std::string& ext, const std::string& undoName) {
  return ReadTypeUndo(MimeTypeFor(ext), undoName);
}

bool XdgAssociationStore::WriteUndo(const std::string& ext, const std::string& undoName, const std::string& value) {
  return WriteTypeUndo(MimeTypeFor(ext), undoName, value);
}

bool XdgAssociationStore::DeleteUndo(const std::string& ext, const std::string& undoName) {
  KeyFile list;
  if (!list.Load(MimeAppsList())) return false;
  // Removing an absent entry is not an error, and the list is saved either way.
  list.Remove(kUndo, undoName + "/" + MimeTypeFor(ext));
  return list.Save(MimeAppsList());
}

StoreRead XdgAssociationStore::ReadCommand(const std::string& progId, const std::string& verb) {
  const auto path = DesktopFile(progId, verb);
  if (!std::filesystem::exists(path)) return StoreRead::Missing();
  KeyFile entry;
  if (!entry.Load(path)) return StoreRead::Error();
  // The command is read back from its own key rather than from Exec, so it returns exactly what
  // was written, %1 included.
  const auto command = entry.Get(kEntry, "X-Morvane-Command");
  return command ? StoreRead::Of(*command) : StoreRead::Missing();
}

bool XdgAssociationStore::CreateClass(const std::string& progId, const std::string& description,
                                      const std::string& icon) {
  const auto path = DesktopFile(progId, "");
  KeyFile entry;
  if (!entry.Load(path)) return false;
  entry.Set(kEntry, "Type", "Application");
  entry.Set(kEntry, "Name", description);
  // NoDisplay keeps the entry out of menus while it still serves as a handler.
  entry.Set(kEntry, "NoDisplay", "true");
  entry.Set(kEntry, "X-Morvane-Icon", icon);
  // An existing Exec, such as one WriteDesktopEntry set, is never replaced here.
  if (!entry.Get(kEntry, "Exec")) entry.Set(kEntry, "Exec", "true");
  return entry.Save(path);
}

bool XdgAssociationStore::WriteDesktopEntry(const std::string& progId, const std::string& verb,
                                            const std::string& command, const std::string& name) {
  const auto path = DesktopFile(progId, verb);
  KeyFile entry;
  if (!entry.Load(path)) return false;
  entry.Set(kEntry, "Type", "Application");
  // A Name already set, by CreateClass or WriteVerbMenuText, is kept; name only fills in a missing
  // one.
  if (!entry.Get(kEntry, "Name")) entry.Set(kEntry, "Name", name);
  entry.Set(kEntry, "NoDisplay", "true");
  entry.Set(kEntry, "Exec", ExecLineFor(command));
  entry.Set(kEntry, "X-Morvane-Command", command);
  // Once the entry is saved, SyncMimeTypes writes in the types whose default is this class.
  return entry.Save(path) && SyncMimeTypes(progId, verb);
}

bool XdgAssociationStore::WriteCommand(const std::string& progId, const std::string& verb, const std::string& command) {
  // The fallback name is the verb, or the class when there is no verb.
  return WriteDesktopEntry(progId, verb, command, verb.empty() ? progId : verb);
}

bool XdgAssociationStore::WriteVerbMenuText(const std::string& progId, const std::string& verb,
                                            const std::string& text) {
  const auto path = DesktopFile(progId, verb);
  // A verb with no entry has no menu text to set, so it succeeds without writing.
  if (!std::filesystem::exists(path)) return true;
  KeyFile entry;
  if (!entry.Load(path)) return false;
  entry.Set(kEntry, "Name", text);
  return entry.Save(path);
}

void XdgAssociationStore::NotifyChanged() {
  // Refresh the desktop's caches; each tool is optional and started with an argument vector.
  const QString desktopDb = QStandardPaths::findExecutable(QStringLiteral("update-desktop-database"));
  // Each tool runs only when it is found on PATH. execute waits for it, and its result is not
  // checked.
  if (!desktopDb.isEmpty())
    QProcess::execute(desktopDb, {QString::fromStdString((dataHome_ / "applications").string())});
  const QString mimeDb = QStandardPaths::findExecutable(QStringLiteral("update-mime-database"));
  // The MIME database is rebuilt only when own types changed since the last call or an own-types
  // file exists.
  if (!mimeDb.isEmpty() && (typesChanged_ || std::filesystem::exists(OwnTypesFile())))
    QProcess::execute(mimeDb, {QString::fromStdString((dataHome_ / "mime").string())});
  // The flag is reset even when a tool was missing.
  typesChanged_ = false;
}

}  // namespace toolkit
