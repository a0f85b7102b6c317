// Associating media file extensions with a program, over a store of associations.
#pragma once

#include <optional>
#include <string>

namespace toolkit {

// The result of reading one value of the store.
struct StoreRead {
  enum Kind { kMissing, kValue, kError } kind = kMissing;
  std::string value;
  static StoreRead Missing() { return {kMissing, {}}; }
  static StoreRead Error() { return {kError, {}}; }
  static StoreRead Of(std::string v) { return {kValue, std::move(v)}; }
};

// Where associations live: the extension's class with its undo record, and each class's
// description, icon and verb commands. Every write answers whether it succeeded.
class IAssociationStore {
 public:
  virtual ~IAssociationStore() = default;
  // The class an extension points to (kMissing when the extension has no entry).
  virtual StoreRead ReadExtensionClass(const std::string& ext) = 0;
  virtual bool CreateExtension(const std::string& ext, const std::string& progId, const char* contentType) = 0;
  virtual bool WriteExtensionClass(const std::string& ext, const std::string& progId) = 0;
  virtual StoreRead ReadUndo(const std::string& ext, const std::string& undoName) = 0;
  virtual bool WriteUndo(const std::string& ext, const std::string& undoName, const std::string& value) = 0;
  virtual bool DeleteUndo(const std::string& ext, const std::string& undoName) = 0;
  // The command of a verb ("" for open); kMissing when the command entry does not exist.
  virtual StoreRead ReadCommand(const std::string& progId, const std::string& verb) = 0;
  virtual bool CreateClass(const std::string& progId, const std::string& description, const std::string& icon) = 0;
  virtual bool WriteCommand(const std::string& progId, const std::string& verb, const std::string& command) = 0;
  // Writes the menu text when the verb entry exists (nothing to do otherwise); false only
  // when a write failed.
  virtual bool WriteVerbMenuText(const std::string& progId, const std::string& verb, const std::string& text) = 0;
  virtual void NotifyChanged() = 0;
};

struct AssociationRequest {
  std::string programPath;
  std::string undoName;
  const char* extension = nullptr;  // with its dot
  std::string progId;
  const char* contentType = nullptr;
  std::string description;
  int iconIndex = 0;
  const char* verb = nullptr;
  std::string verbArguments;
  const char* verbMenuText = nullptr;
  const char* question = nullptr;  // asked before somebody else's value is changed
};

// The commands as written: "\"prog\" \"%1\"" or "\"prog\" args \"%1\"".
std::string AssociationCommand(const std::string& programPath, const char* verb, const std::string& verbArguments);

// 1 when written; 0 for a null extension, a No answer, or a failed write.
int WriteFileAssociation(IAssociationStore& store, const AssociationRequest& request);
// 0 for a null extension, an unreadable value or a failed write; otherwise 1.
int RestoreFileAssociation(IAssociationStore& store, const char* extension, const std::string& undoName,
                           const std::string& progId);
bool IsFileAssociated(IAssociationStore& store, const char* extension, const std::string& progId);
void NotifyAssociationChanged(IAssociationStore& store);

bool EqualNoCase(const std::string& a, const std::string& b);

}  // namespace toolkit
