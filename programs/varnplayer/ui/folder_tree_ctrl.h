// A folder tree over POSIX paths and the drives of the drive table: folders first, then
// the files whose extension passes the filter; folders are read when they open and
// forgotten when they close, so every opening shows the folder as it is now.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/controls.h"

class CFolderTreeCtrl : public CTreeCtrl {
 public:
  CFolderTreeCtrl();

  void AddExtension(const std::string& extension) { extensions_.push_back(extension); }
  // An empty root shows the roots ("/", the home folder, the drives holding a disc).
  bool DisplayTree(const std::string& root, bool showFiles);
  bool DisplayDrives();
  // Opens the tree down to the path and selects the deepest item found; true when one was.
  bool SelectPath(const std::string& path);
  // Filter on: only files with a listed extension. Changing it rebuilds the tree from the
  // roots and selects `path` again when given.
  void SetFilter(const std::string& path, bool on);
  std::string GetItemPath(HTREEITEM item) const;
  bool IsFolderItem(HTREEITEM item) const;

 protected:
  bool OnItemExpanding(HTREEITEM item, UINT action) override;

 private:
  HTREEITEM InsertPathItem(const std::string& path, HTREEITEM parent, bool isFolder);
  bool HasSubItems(const std::string& folder) const;
  void FillItem(HTREEITEM item, const std::string& folder);
  bool PassesFilter(const std::string& name) const;
  void MakeImages();

  std::vector<std::string> extensions_;
  bool filterOn_ = true;
  bool showFiles_ = false;
  std::string root_;
  CImageList images_;
};
