/*
 * Writes, restores and checks a file extension's association through an IAssociationStore.
 * WriteFileAssociation first points the extension at the request's class, saving a different
 * existing class as the undo record. It then makes sure the class's verb command matches.
 * Replacing existing data asks the user through Permission, at most once per write.
 * RestoreFileAssociation puts the undo record back only while the extension still names the given
 * class. The int results are 1 for success and 0 for any failure or refusal.
 */
#include "toolkit/ui/file_association.h"

#include <QString>

#include "platform/ui/services.h"

namespace toolkit {

bool EqualNoCase(const std::string& a, const std::string& b) {
  // The comparison goes through QString, so ".MP3" equals ".mp3".
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string AssociationCommand(const std::string& programPath, const char* verb, const std::string& verbArguments) {
  // With a verb, path /usr/bin/p and arguments "-add" give "\"/usr/bin/p\" -add \"%1\"". The
  // verb's own text never enters the command; it only decides whether the arguments are included.
  if (verb) return "\"" + programPath + "\" " + verbArguments + " \"%1\"";
  return "\"" + programPath + "\" \"%1\"";
}

namespace {
// Asks at most once per call; true when changes are allowed.
class Permission {
 public:
  // A null question means no asking: changes are allowed from the start.
  explicit Permission(const char* question) : question_(question), allowed_(question == nullptr) {}
  bool Ask() {
    if (allowed_) return true;
    const int answer = platform::ui::Services().messageBox(nullptr, question_, "", 0x04 /*MB_YESNO*/ | 0x20);
    // Only IDYES (6) allows. A Yes is remembered, so the command step after a replaced class does
    // not ask again.
    allowed_ = answer == 6;  // IDYES
    return allowed_;
  }

 private:
  const char* question_;
  bool allowed_;
};
}  // namespace

int WriteFileAssociation(IAssociationStore& store, const AssociationRequest& r) {
  if (!r.extension) return 0;
  const std::string ext = r.extension;
  const std::string verb = r.verb ? r.verb : "";
  const std::string command = AssociationCommand(r.programPath, r.verb, r.verbArguments);
  Permission permission(r.question);

  const StoreRead current = store.ReadExtensionClass(ext);
  // A missing extension is created without asking, and a class that already matches in any case is
  // left alone.
  if (current.kind == StoreRead::kMissing) {
    if (!store.CreateExtension(ext, r.progId, r.contentType)) return 0;
  } else if (current.kind == StoreRead::kValue && !EqualNoCase(current.value, r.progId)) {
    if (!permission.Ask()) return 0;
    // The old class is saved as the undo record before it is overwritten, so
    // RestoreFileAssociation can put it back.
    if (!store.WriteUndo(ext, r.undoName, current.value)) return 0;
    if (!store.WriteExtensionClass(ext, r.progId)) return 0;
  } else if (current.kind == StoreRead::kError) {
    return 0;
  }

  const StoreRead existing = store.ReadCommand(r.progId, verb);
  if (existing.kind == StoreRead::kMissing) {
    // A new class gets its icon as "path,index", e.g. "/usr/bin/p,3".
    if (!store.CreateClass(r.progId, r.description, r.programPath + "," + std::to_string(r.iconIndex))) return 0;
    if (!store.WriteCommand(r.progId, verb, command)) return 0;
  } else if (existing.kind == StoreRead::kValue && !EqualNoCase(existing.value, command)) {
    if (!permission.Ask()) return 0;
    if (!store.WriteCommand(r.progId, verb, command)) return 0;
  } else if (existing.kind == StoreRead::kError) {
    return 0;
  }

  // When menu text is given it is written on every call, even when nothing else changed.
  if (r.verbMenuText && !store.WriteVerbMenuText(r.progId, verb, r.verbMenuText)) return 0;
  return 1;
}

int RestoreFileAssociation(IAssociationStore& store, const char* extension, const std::string& undoName,
                           const std::string& progId) {
  if (!extension) return 0;
  const std::string ext = extension;
  const StoreRead current = store.ReadExtensionClass(ext);
  // A missing extension, or one that names another class, counts as already restored.
  if (current.kind == StoreRead::kMissing) return 1;
  if (current.kind == StoreRead::kError) return 0;
  if (!EqualNoCase(current.value, progId)) return 1;
  const StoreRead undo = store.ReadUndo(ext, undoName);
  if (undo.kind == StoreRead::kError) return 0;
  if (undo.kind == StoreRead::kValue) {
    if (!store.WriteExtensionClass(ext, undo.value)) return 0;
    if (!store.DeleteUndo(ext, undoName)) return 0;
  } else if (!store.WriteExtensionClass(ext, "")) {
    return 0;
  }
  return 1;
}

bool IsFileAssociated(IAssociationStore& store, const char* extension, const std::string& progId) {
  if (!extension) return false;
  const StoreRead current = store.ReadExtensionClass(extension);
  return current.kind == StoreRead::kValue && EqualNoCase(current.value, progId);
}

void NotifyAssociationChanged(IAssociationStore& store) { store.NotifyChanged(); }

}  // namespace toolkit
