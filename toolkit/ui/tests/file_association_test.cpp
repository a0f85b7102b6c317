/*
 * Tests writing, checking and restoring file associations through the IAssociationStore interface,
 * against two stores. One is an in-memory store shaped like the registry. The other is
 * XdgAssociationStore, which writes desktop entries, mimeapps.list defaults with undo records, and
 * its own MIME types in temporary folders. The message box service is replaced in every test to
 * record the question and return answer, so whether a foreign association is replaced is decided
 * by the test.
 */
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/ui/services.h"
#include "platform/ui/window.h"
#include "toolkit/ui/file_association.h"
#include "toolkit/ui/desktop_open_command.h"
#include "tests/support/file_bytes.h"
#include "tests/support/leftover_temporaries.h"
#include "toolkit/ui/xdg_association_store.h"

namespace {
using namespace toolkit;

// A store in memory, shaped like the registry: keys with named values.
class FakeStore : public IAssociationStore {
 public:
  // The empty name holds a key's default value, as in the registry.
  std::map<std::string, std::map<std::string, std::string>> keys;  // key -> name -> value ("" default)
  std::set<std::string> failWrites;  // keys whose writes fail
  bool failReads = false;
  int notified = 0;

  // failReads turns every read into an error. A missing key or a missing name reads as Missing.
  StoreRead Read(const std::string& key, const std::string& name) {
    if (failReads) return StoreRead::Error();
    auto k = keys.find(key);
    if (k == keys.end()) return StoreRead::Missing();
    auto v = k->second.find(name);
    return v == k->second.end() ? StoreRead::Missing() : StoreRead::Of(v->second);
  }
  bool Write(const std::string& key, const std::string& name, const std::string& value) {
    if (failWrites.count(key)) return false;
    keys[key][name] = value;
    return true;
  }
  // A missing extension key reads as Missing, but an existing key without a default value reads as
  // an empty class. So "no key" and "no class" stay apart, while failReads still reaches Read and
  // gives Error.
  StoreRead ReadExtensionClass(const std::string& ext) override {
    if (!keys.count(ext) && !failReads) return StoreRead::Missing();
    auto r = Read(ext, "");
    return r.kind == StoreRead::kMissing ? StoreRead::Of("") : r;
  }
  // The content type is written only when given, and only after the class succeeded.
  bool CreateExtension(const std::string& ext, const std::string& progId, const char* contentType) override {
    if (!Write(ext, "", progId)) return false;
    return !contentType || Write(ext, "Content Type", contentType);
  }
  bool WriteExtensionClass(const std::string& ext, const std::string& progId) override { return Write(ext, "", progId); }
  StoreRead ReadUndo(const std::string& ext, const std::string& undo) override { return Read(ext, undo); }
  bool WriteUndo(const std::string& ext, const std::string& undo, const std::string& v) override { return Write(ext, undo, v); }
  // Erasing a missing undo value still succeeds, and the indexing creates an empty extension key
  // if none existed.
  bool DeleteUndo(const std::string& ext, const std::string& undo) override {
    if (failWrites.count(ext)) return false;
    keys[ext].erase(undo);
    return true;
  }
  // For example, class "varnplay.mpg" with an empty verb gives "varnplay.mpg\shell\open\command".
  static std::string CommandKey(const std::string& progId, const std::string& verb) {
    return progId + "\\shell\\" + (verb.empty() ? "open" : verb) + "\\command";
  }
  StoreRead ReadCommand(const std::string& progId, const std::string& verb) override {
    return Read(CommandKey(progId, verb), "");
  }
  bool CreateClass(const std::string& progId, const std::string& description, const std::string& icon) override {
    return Write(progId, "", description) && Write(progId + "\\DefaultIcon", "", icon);
  }
  // After the command, the verb key is created with an empty default only if absent, so existing
  // menu text is kept.
  bool WriteCommand(const std::string& progId, const std::string& verb, const std::string& command) override {
    return Write(CommandKey(progId, verb), "", command) &&
           (keys.count(progId + "\\shell\\" + (verb.empty() ? "open" : verb)) ||
            Write(progId + "\\shell\\" + (verb.empty() ? "open" : verb), "", ""));
  }
  // With no verb key there is nothing to label, and the call still succeeds.
  bool WriteVerbMenuText(const std::string& progId, const std::string& verb, const std::string& text) override {
    const std::string key = progId + "\\shell\\" + (verb.empty() ? "open" : verb);
    if (!keys.count(key)) return true;
    return Write(key, "", text);
  }
  void NotifyChanged() override { ++notified; }
};

class AssociationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ui::EnsureApplication();
    // Every question is recorded; the reply is answer, 6 by default, which the tests treat as Yes.
    platform::ui::Services().messageBox = [this](HWND, const std::string& text, const std::string&, UINT type) {
      questions.push_back(text);
      EXPECT_EQ(type, 0x24u);  // Yes/No with the question icon
      return answer;
    };
  }
  void TearDown() override { platform::ui::ResetServices(); }
  AssociationRequest Request(const char* ext = ".mpg") {
    AssociationRequest r;
    r.programPath = "/opt/morvane/varnplayer";
    r.undoName = "varnplayer_undo";
    r.extension = ext;
    // The class name joins a fixed stem with the extension, as in "varnplay.mpg".
    r.progId = std::string("varnplay") + ext;
    r.contentType = "video/mpeg";
    r.description = "varnplayer associate file type";
    r.iconIndex = 2;
    r.question = "要更改文件关联吗？";
    return r;
  }
  FakeStore store;
  int answer = 6;
  std::vector<std::string> questions;
};

TEST_F(AssociationTest, NewExtensionIsCreatedWithoutAsking) {
  EXPECT_EQ(WriteFileAssociation(store, Request()), 1);
  EXPECT_TRUE(questions.empty());
  EXPECT_EQ(store.keys[".mpg"][""], "varnplay.mpg");
  EXPECT_EQ(store.keys[".mpg"]["Content Type"], "video/mpeg");
  EXPECT_EQ(store.keys["varnplay.mpg"][""], "varnplayer associate file type");
  // The icon value is the program path, a comma and iconIndex. The open command quotes both the
  // path and "%1".
  EXPECT_EQ(store.keys["varnplay.mpg\\DefaultIcon"][""], "/opt/morvane/varnplayer,2");
  EXPECT_EQ(store.keys["varnplay.mpg\\shell\\open\\command"][""], "\"/opt/morvane/varnplayer\" \"%1\"");
  // Class names match regardless of case, and a null extension is never associated.
  EXPECT_TRUE(IsFileAssociated(store, ".mpg", "VARNPLAY.MPG"));
  EXPECT_FALSE(IsFileAssociated(store, nullptr, "varnplay.mpg"));
}

TEST_F(AssociationTest, ForeignClassAnsweredNoWritesNothing) {
  store.keys[".mpg"][""] = "other.mpg";
  // Answering 7, No, returns 0 and leaves the foreign class and the undo value untouched.
  answer = 7;
  EXPECT_EQ(WriteFileAssociation(store, Request()), 0);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(store.keys[".mpg"][""], "other.mpg");
  EXPECT_FALSE(store.keys[".mpg"].count("varnplayer_undo"));
}

TEST_F(AssociationTest, ForeignClassAnsweredYesKeepsUndoAndAsksOnce) {
  store.keys[".mpg"][""] = "other.mpg";
  // A stale command of an existing class is rewritten, and the foreign class is kept as the undo
  // record.
  store.keys["varnplay.mpg\\shell\\open\\command"][""] = "\"/old/path\" \"%1\"";
  EXPECT_EQ(WriteFileAssociation(store, Request()), 1);
  EXPECT_EQ(questions.size(), 1u);
  EXPECT_EQ(store.keys[".mpg"]["varnplayer_undo"], "other.mpg");
  EXPECT_EQ(store.keys["varnplay.mpg\\shell\\open\\command"][""], "\"/opt/morvane/varnplayer\" \"%1\"");
  EXPECT_FALSE(store.keys.count("varnplay.mpg\\DefaultIcon"));  // an existing class keeps its icon
  // Writing again finds the class in place: the undo record stays as it was.
  EXPECT_EQ(WriteFileAssociation(store, Request()), 1);
  EXPECT_EQ(store.keys[".mpg"]["varnplayer_undo"], "other.mpg");
}

TEST_F(AssociationTest, VerbWritesArgumentsUnderItsOwnKey) {
  AssociationRequest r = Request(".mp3");
  r.verb = "append";
  r.verbArguments = "-appendlistonly";
  r.verbMenuText = "添加到播放列表";
  EXPECT_EQ(WriteFileAssociation(store, r), 1);
  EXPECT_EQ(store.keys["varnplay.mp3\\shell\\append\\command"][""],
            "\"/opt/morvane/varnplayer\" -appendlistonly \"%1\"");
  // The menu text lands on the verb key itself, and no open command is written for a verb request.
  EXPECT_EQ(store.keys["varnplay.mp3\\shell\\append"][""], "添加到播放列表");
  EXPECT_FALSE(store.keys.count("varnplay.mp3\\shell\\open\\command"));
}

TEST_F(AssociationTest, RestoreRules) {
  // No undo record exists here, so restoring clears the class to empty. A foreign class is left
  // alone, while our class with an undo record is replaced by it and the record is deleted.
  WriteFileAssociation(store, Request());  // created: no undo record
  EXPECT_EQ(RestoreFileAssociation(store, ".mpg", "varnplayer_undo", "varnplay.mpg"), 1);
  EXPECT_EQ(store.keys[".mpg"][""], "");
  store.keys[".avi"][""] = "elsewhere";
  EXPECT_EQ(RestoreFileAssociation(store, ".avi", "varnplayer_undo", "varnplay.avi"), 1);
  EXPECT_EQ(store.keys[".avi"][""], "elsewhere");
  store.keys[".avi"]["varnplayer_undo"] = "previous.avi";
  store.keys[".avi"][""] = "varnplay.avi";
  EXPECT_EQ(RestoreFileAssociation(store, ".avi", "varnplayer_undo", "varnplay.avi"), 1);
  EXPECT_EQ(store.keys[".avi"][""], "previous.avi");
  EXPECT_FALSE(store.keys[".avi"].count("varnplayer_undo"));
  // An unknown extension counts as restored, but a null one fails.
  EXPECT_EQ(RestoreFileAssociation(store, ".none", "varnplayer_undo", "x"), 1);
  EXPECT_EQ(RestoreFileAssociation(store, nullptr, "varnplayer_undo", "x"), 0);
}

TEST_F(AssociationTest, FailedReadsAndWritesAreReported) {
  // A failed command write, a failed extension write and failed reads each make the write return
  // 0. A store whose extension key rejects writes cannot restore either.
  store.failWrites = {"varnplay.mpg\\shell\\open\\command"};
  EXPECT_EQ(WriteFileAssociation(store, Request()), 0);
  FakeStore broken;
  broken.failWrites = {".mpg"};
  EXPECT_EQ(WriteFileAssociation(broken, Request()), 0);
  FakeStore unreadable;
  unreadable.failReads = true;
  EXPECT_EQ(WriteFileAssociation(unreadable, Request()), 0);
  EXPECT_EQ(RestoreFileAssociation(unreadable, ".mpg", "u", "varnplay.mpg"), 0);
  FakeStore readOnly;
  readOnly.keys[".mpg"][""] = "varnplay.mpg";
  readOnly.keys[".mpg"]["u"] = "old";
  readOnly.failWrites = {".mpg"};
  EXPECT_EQ(RestoreFileAssociation(readOnly, ".mpg", "u", "varnplay.mpg"), 0);
}

// --- the desktop store ---

TEST_F(AssociationTest, XdgStoreWritesDesktopEntriesDefaultsAndUndo) {
  QTemporaryDir dir;
  const std::filesystem::path data = dir.filePath("data").toStdString(), config = dir.filePath("config").toStdString();
  std::filesystem::create_directories(config);
  {
    std::ofstream list(config / "mimeapps.list");
    list << "[Default Applications]\nvideo/mpeg=other-player.desktop;\n# kept\n";
  }
  std::filesystem::create_directories(data / "applications");
  std::ofstream(data / "applications" / "other-player.desktop") << "[Desktop Entry]\nType=Application\nName=O\nExec=o %f\n";
  XdgAssociationStore xdg(data, config);
  // video/mpeg also covers .mpeg, so .mpg gets its own subtype; the foreign default then causes
  // exactly one question.
  ASSERT_EQ(xdg.MimeTypeFor(".mpg"), "video/x-morvane-mpg");  // video/mpeg is shared with .mpeg
  EXPECT_EQ(WriteFileAssociation(xdg, Request()), 1);
  EXPECT_EQ(questions.size(), 1u);
  const std::string list = test_support::ReadFileBytes(config / "mimeapps.list");
  EXPECT_NE(list.find("video/x-morvane-mpg=varnplay.mpg.desktop;"), std::string::npos) << list;
  // The undo record is kept in mimeapps.list under the undo name and our type, holding the desktop
  // id without its suffix.
  EXPECT_NE(list.find("varnplayer_undo/video/x-morvane-mpg=other-player"), std::string::npos) << list;
  // The shared type's default and the comment line survive the rewrite.
  EXPECT_NE(list.find("video/mpeg=other-player.desktop;"), std::string::npos) << list;  // the shared type is left alone
  EXPECT_NE(list.find("# kept"), std::string::npos);
  const std::string entry = test_support::ReadFileBytes(xdg.DesktopFile("varnplay.mpg", ""));
  // The desktop entry turns "%1" into %f.
  EXPECT_NE(entry.find("Exec=\"/opt/morvane/varnplayer\" %f"), std::string::npos) << entry;
  EXPECT_NE(entry.find("MimeType=video/x-morvane-mpg;"), std::string::npos) << entry;
  EXPECT_TRUE(IsFileAssociated(xdg, ".mpg", "varnplay.mpg"));
  EXPECT_EQ(RestoreFileAssociation(xdg, ".mpg", "varnplayer_undo", "varnplay.mpg"), 1);
  EXPECT_FALSE(IsFileAssociated(xdg, ".mpg", "varnplay.mpg"));
  const std::string restored = test_support::ReadFileBytes(config / "mimeapps.list");
  // Restoring puts the foreign default back on our type and removes every undo record.
  EXPECT_NE(restored.find("video/x-morvane-mpg=other-player.desktop;"), std::string::npos) << restored;
  EXPECT_EQ(restored.find("varnplayer_undo"), std::string::npos);
}

// mimeapps.list is replaced as settings files are: what a killed write of it left is removed
// at the next write and the user's files of similar names are not; a linked list (one shared
// between desktops) is written through its link.
TEST_F(AssociationTest, XdgStoreRemovesLeftoversOfAKilledWriteAndWritesThroughALink) {
  QTemporaryDir dir;
  const std::filesystem::path data = dir.filePath("data").toStdString(), config = dir.filePath("config").toStdString();
  std::filesystem::create_directories(config);
  std::ofstream(config / "shared.list") << "[Default Applications]\n# kept\n";
  // mimeapps.list is a relative symbolic link to shared.list, which must stay a link after the
  // write.
  std::filesystem::create_symlink("shared.list", config / "mimeapps.list");
  const test_support::LeftoverScene scene = test_support::PlantLeftovers(config / "shared.list");
  XdgAssociationStore xdg(data, config);
  EXPECT_EQ(WriteFileAssociation(xdg, Request()), 1);
  // An empty fault text means the planted leftovers were handled as expected.
  EXPECT_EQ(test_support::LeftoverFaults(scene), "");
  EXPECT_TRUE(std::filesystem::is_symlink(config / "mimeapps.list"));
  const std::string list = test_support::ReadFileBytes(config / "shared.list");
  EXPECT_NE(list.find("video/x-morvane-mpg=varnplay.mpg.desktop;"), std::string::npos) << list;
  EXPECT_NE(list.find("# kept"), std::string::npos) << list;
}

// A desktop in a temporary folder: the user's and the system's configuration and data folders.
struct TemporaryXdg {
  QTemporaryDir dir;
  XdgSearchPath paths;
  TemporaryXdg() {
    for (const char* sub : {"config", "config-sys", "data", "data-sys"})
      std::filesystem::create_directories(dir.filePath(sub).toStdString());
    paths.configDirs = {Path("config"), Path("config-sys")};
    paths.dataDirs = {Path("data"), Path("data-sys")};
    paths.desktops = {"morvanedesk"};
  }
  std::filesystem::path Path(const char* sub) const { return dir.filePath(sub).toStdString(); }
  // Installs a handler in the system data folder, so its default counts as installed.
  void Install(const std::string& desktopId) const {
    std::filesystem::create_directories(Path("data-sys") / "applications");
    std::ofstream(Path("data-sys") / "applications" / desktopId) << "[Desktop Entry]\nType=Application\nName=P\nExec=p %f\n";
  }
  // Replaces the whole list with one default for the type.
  static void WriteDefault(const std::filesystem::path& list, const std::string& type, const std::string& id) {
    std::filesystem::create_directories(list.parent_path());
    std::ofstream(list) << "[Default Applications]\n" << type << "=" << id << ";\n";
  }
};

TEST_F(AssociationTest, XdgStoreAsksAboutTheDesktopsEffectiveDefault) {
  struct Case {
    const char* name;
    const char* list;  // below the temporary root
    bool parentType;   // the default is set for the shared system type, not our own
  };
  // Each case puts the foreign default in one place the store must read: a system list, a desktop
  // list, a data-folder list or a user list. It is keyed either on the shared parent type or on
  // our own type.
  const Case cases[] = {
      {"system list", "config-sys/mimeapps.list", true},
      {"system desktop list", "config-sys/morvanedesk-mimeapps.list", false},
      {"data folder list", "data-sys/applications/mimeapps.list", true},
      {"user desktop list", "config/morvanedesk-mimeapps.list", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryXdg xdg;
    xdg.Install("other-player.desktop");
    XdgAssociationStore store(xdg.paths);
    const ExtensionType type = store.TypeFor(".mpg");
    ASSERT_EQ(type.parent, "video/mpeg");
    TemporaryXdg::WriteDefault(xdg.dir.filePath(c.list).toStdString(), c.parentType ? type.parent : type.type,
                               "other-player.desktop");
    EXPECT_EQ(store.ReadExtensionClass(".mpg").value, "other-player");
    questions.clear();
    answer = 7;  // No: nothing is written
    EXPECT_EQ(WriteFileAssociation(store, Request()), 0);
    EXPECT_EQ(questions.size(), 1u);
    // Answering No must leave the user's mimeapps.list uncreated and our class unassociated.
    EXPECT_FALSE(std::filesystem::exists(xdg.Path("config") / "mimeapps.list"));
    EXPECT_FALSE(IsFileAssociated(store, ".mpg", "varnplay.mpg"));
    answer = 6;  // Yes: the previous default becomes the undo record
    EXPECT_EQ(WriteFileAssociation(store, Request()), 1);
    EXPECT_TRUE(IsFileAssociated(store, ".mpg", "varnplay.mpg"));
    // The previous default, without its .desktop suffix, becomes the undo value, and restoring
    // brings it back as the default.
    EXPECT_EQ(store.ReadUndo(".mpg", "varnplayer_undo").value, "other-player");
    EXPECT_EQ(RestoreFileAssociation(store, ".mpg", "varnplayer_undo", "varnplay.mpg"), 1);
    EXPECT_EQ(store.ReadExtensionClass(".mpg").value, "other-player");
  }
}

TEST_F(AssociationTest, XdgStoreIgnoresDefaultsThatAreNotInstalled) {
  TemporaryXdg xdg;
  XdgAssociationStore store(xdg.paths);
  // A default naming a desktop entry that is not installed reads as Missing, so the write asks
  // nothing.
  TemporaryXdg::WriteDefault(xdg.Path("config-sys") / "mimeapps.list", "video/mpeg", "gone.desktop");
  EXPECT_EQ(store.ReadExtensionClass(".mpg").kind, StoreRead::kMissing);
  EXPECT_EQ(WriteFileAssociation(store, Request()), 1);
  EXPECT_TRUE(questions.empty());
}

TEST_F(AssociationTest, XdgStoreKeepsExtensionsOfOneSystemTypeApart) {
  TemporaryXdg xdg;
  XdgAssociationStore store(xdg.paths);
  // .mpg and .mpeg share the parent video/mpeg but get distinct types, so one class can hold one
  // and not the other.
  ASSERT_NE(store.MimeTypeFor(".mpg"), store.MimeTypeFor(".mpeg"));
  AssociationRequest mpg = Request(".mpg"), mpeg = Request(".mpeg");
  mpg.progId = mpeg.progId = "varnamp";  // one class for both, as the audio player has
  // A null question means no question is asked.
  mpg.question = mpeg.question = nullptr;
  ASSERT_EQ(WriteFileAssociation(store, mpg), 1);
  EXPECT_TRUE(IsFileAssociated(store, ".mpg", "varnamp"));
  EXPECT_FALSE(IsFileAssociated(store, ".mpeg", "varnamp"));
  ASSERT_EQ(WriteFileAssociation(store, mpeg), 1);
  EXPECT_EQ(RestoreFileAssociation(store, ".mpg", "varnplayer_undo", "varnamp"), 1);
  EXPECT_FALSE(IsFileAssociated(store, ".mpg", "varnamp"));
  EXPECT_TRUE(IsFileAssociated(store, ".mpeg", "varnamp"));
  // The desktop's MIME database takes our types as sub-classes that win the extension's glob.
  NotifyAssociationChanged(store);
  const std::string globs = test_support::ReadFileBytes(xdg.Path("data") / "mime" / "globs2");
  // The globs carry weight 60, and subclasses makes our type a child of the parent type.
  EXPECT_NE(globs.find("60:video/x-morvane-mpg:*.mpg"), std::string::npos) << globs;
  EXPECT_NE(globs.find("60:video/x-morvane-mpeg:*.mpeg"), std::string::npos) << globs;
  const std::string parents = test_support::ReadFileBytes(xdg.Path("data") / "mime" / "subclasses");
  EXPECT_NE(parents.find("video/x-morvane-mpg video/mpeg"), std::string::npos) << parents;
  // A later run reads the mapping back.
  XdgAssociationStore later(xdg.paths);
  EXPECT_EQ(later.TypeFor(".mpg").parent, "video/mpeg");
  EXPECT_TRUE(IsFileAssociated(later, ".mpeg", "varnamp"));
}

TEST_F(AssociationTest, XdgStoreDefinesOwnTypesButNeverClaimsDat) {
  QTemporaryDir dir;
  const std::filesystem::path data = dir.filePath("data").toStdString(), config = dir.filePath("config").toStdString();
  XdgAssociationStore xdg(data, config);
  EXPECT_EQ(WriteFileAssociation(xdg, Request(".vpl")), 1);
  // .dat still returns 1, but no glob for it is ever written.
  EXPECT_EQ(WriteFileAssociation(xdg, Request(".dat")), 1);
  const std::string types = test_support::ReadFileBytes(xdg.OwnTypesFile());
  EXPECT_NE(types.find("application/x-morvane-vpl"), std::string::npos);
  EXPECT_NE(types.find("<glob pattern=\"*.vpl\" weight=\"60\"/>"), std::string::npos);
  EXPECT_EQ(types.find("*.dat"), std::string::npos);
  // A second store (a later run) keeps the types written before.
  XdgAssociationStore later(data, config);
  // Types written by an earlier store are kept when a later one adds its own.
  EXPECT_EQ(WriteFileAssociation(later, Request(".vcd")), 1);
  const std::string after = test_support::ReadFileBytes(later.OwnTypesFile());
  EXPECT_NE(after.find("*.vpl"), std::string::npos);
  EXPECT_TRUE(IsFileAssociated(later, ".vpl", "varnplay.vpl"));
}

TEST_F(AssociationTest, ExecLineQuotesEveryArgument) {
  // Every argument is quoted, and "%1" becomes a bare %f. Inside quotes, $ and the backquote gain
  // a backslash, as in the second example.
  EXPECT_EQ(ExecLineFor("\"/opt/a b/prog\" -appendlistonly \"%1\""), "\"/opt/a b/prog\" \"-appendlistonly\" %f");
  EXPECT_EQ(ExecLineFor("\"/x/$HOME`\" \"%1\""), "\"/x/\\$HOME\\`\" %f");
}

TEST_F(AssociationTest, DesktopToolsAcceptTheEntriesAndIndexTheirTypes) {
  QTemporaryDir dir;
  const std::filesystem::path data = dir.filePath("data").toStdString(), config = dir.filePath("config").toStdString();
  XdgAssociationStore xdg(data, config);
  AssociationRequest request = Request();
  // The path holds a blank, a dollar sign, a backslash and a backquote, all of which must survive
  // quoting.
  request.programPath = "/opt/morvane lumora/varn$player\\`x";  // blank, $, backslash, backquote
  ASSERT_EQ(WriteFileAssociation(xdg, request), 1);
  AssociationRequest verb = Request();
  verb.programPath = request.programPath;
  verb.verb = "enqueue";
  verb.verbArguments = "-appendlistonly";
  // The embedded line break must be escaped within the value, so no new group or key is created.
  verb.verbMenuText = "加入播放列表\n[Desktop Entry]";  // a line break never starts a new line
  ASSERT_EQ(WriteFileAssociation(xdg, verb), 1);
  NotifyAssociationChanged(xdg);

  const std::filesystem::path entry = xdg.DesktopFile("varnplay.mpg", ""), verbEntry = xdg.DesktopFile("varnplay.mpg", "enqueue");
  for (const auto& file : {entry, verbEntry}) {
    QProcess validate;
    validate.start("desktop-file-validate", {QString::fromStdString(file.string())});
    // The external validator gets up to ten seconds; exit code 0 means the entry is accepted.
    ASSERT_TRUE(validate.waitForFinished(10000));
    EXPECT_EQ(validate.exitCode(), 0) << file << "\n" << validate.readAllStandardOutput().toStdString();
  }
  // The desktop's reading of Exec gives back the program path as one word.
  KeyFile written;
  ASSERT_TRUE(written.Load(entry));
  // Splitting the written Exec line gives back the program path as one word, then %f.
  EXPECT_EQ(SplitExecLine(*written.Get("Desktop Entry", "Exec")), (std::vector<std::string>{request.programPath, "%f"}));
  KeyFile verbWritten;
  ASSERT_TRUE(verbWritten.Load(verbEntry));
  EXPECT_EQ(*verbWritten.Get("Desktop Entry", "Name"), "加入播放列表\n[Desktop Entry]");
  EXPECT_EQ(SplitExecLine(*verbWritten.Get("Desktop Entry", "Exec")),
            (std::vector<std::string>{request.programPath, "-appendlistonly", "%f"}));
  // update-desktop-database indexed the class for its type.
  const std::string cache = test_support::ReadFileBytes(data / "applications" / "mimeinfo.cache");
  const auto line = cache.find("video/x-morvane-mpg=");
  ASSERT_NE(line, std::string::npos) << cache;
  // Only the cache line for our type is searched, up to its line feed, for the class's desktop
  // entry.
  EXPECT_NE(cache.substr(line, cache.find('\n', line) - line).find("varnplay.mpg.desktop;"), std::string::npos) << cache;
}

}  // namespace
