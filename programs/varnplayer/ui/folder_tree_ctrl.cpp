/*
 * Shows folders and files as a tree control whose item texts carry the paths. A top item holds a
 * whole root path, and each child holds one path component, so GetItemPath rebuilds a path by
 * joining texts from the top down. A folder that may hold something gets an empty placeholder
 * child so its expand button shows. OnItemExpanding drops the children and lists the folder again
 * on each opening, then puts the placeholder back on closing. SelectPath walks down to a path
 * through these same expansions.
 */
#include "programs/varnplayer/ui/folder_tree_ctrl.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QPainter>
#include <algorithm>
#include <strings.h>

#include "platform/disc/folder_lister.h"
#include "toolkit/core/path_helpers.h"

namespace {
// Indices into images_, in the order MakeImages adds the icons; the folder and open-folder images
// use the same icon.
enum Image { kFolderImage, kOpenFolderImage, kFileImage, kDriveImage };
constexpr std::uintptr_t kFolderData = 1;  // item data of folder items (files: 0)

// True for "/" and for three-character drive roots such as "C:/"; GetItemPath keeps their trailing
// separator.
bool IsRootText(const std::string& path) { return path == "/" || (path.size() == 3 && path[1] == ':'); }
}  // namespace

CFolderTreeCtrl::CFolderTreeCtrl() = default;

void CFolderTreeCtrl::MakeImages() {
  if (images_.GetImageCount() > 0) return;
  images_.Create(16, 16);
  const QFileIconProvider provider;
  // The order must follow the Image enum, since an image index is a position in this list.
  const QIcon icons[] = {provider.icon(QFileIconProvider::Folder), provider.icon(QFileIconProvider::Folder),
                         provider.icon(QFileIconProvider::File), provider.icon(QFileIconProvider::Drive)};
  for (const QIcon& icon : icons) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    icon.paint(&painter, 0, 0, 16, 16);
    painter.end();
    images_.Add(image);
  }
}

bool CFolderTreeCtrl::DisplayTree(const std::string& root, bool showFiles) {
  // Label editing is turned off because GetItemPath reads paths back from the item texts, so an
  // edited label would change the path.
  ModifyStyle(TVS_EDITLABELS, 0);
  DeleteAllItems();
  MakeImages();
  SetImageList(&images_);
  showFiles_ = showFiles;
  // An empty root clears root_ and shows the root list instead of one folder.
  if (root.empty()) {
    root_.clear();
    return DisplayDrives();
  }
  root_ = root;
  HTREEITEM top = InsertPathItem(root_, TVI_ROOT, true);
  if (!top) return false;
  FillItem(top, root_);
  Expand(top, TVE_EXPAND);
  return true;
}

bool CFolderTreeCtrl::DisplayDrives() {
  const std::vector<std::string> roots = platform::disc::FolderTreeRoots();
  for (const std::string& root : roots) {
    HTREEITEM item = InsertPathItem(root, TVI_ROOT, true);
    // The empty child only makes the expand button appear; OnItemExpanding replaces it with the
    // real contents.
    if (item && HasSubItems(root)) InsertItem("", item);
  }
  return !roots.empty();
}

HTREEITEM CFolderTreeCtrl::InsertPathItem(const std::string& path, HTREEITEM parent, bool isFolder) {
  std::string text = path;
  // Below the top level only the last component is shown; a path with no components gets no item,
  // and nullptr is returned.
  if (parent != TVI_ROOT) {
    const auto components = platform::disc::PathComponents(path);
    if (components.empty()) return nullptr;
    text = components.back();
  }
  // Only a top-level item with a three-character root gets the drive image, and its open image
  // stays the drive image.
  const bool drive = platform::disc::PathRoot(path).size() == 3 && parent == TVI_ROOT;
  const int image = !isFolder ? kFileImage : drive ? kDriveImage : kFolderImage;
  HTREEITEM item = InsertItem(text, image, isFolder && !drive ? kOpenFolderImage : image, parent);
  SetItemData(item, isFolder ? kFolderData : 0);
  return item;
}

bool CFolderTreeCtrl::IsFolderItem(HTREEITEM item) const { return item && GetItemData(item) == kFolderData; }

bool CFolderTreeCtrl::HasSubItems(const std::string& folder) const {
  // Stops at the first entry that would count: any folder, hidden or not, or, with files shown,
  // any file that is not hidden; the extension filter is not applied here.
  for (const auto& entry : platform::disc::ListFolder(folder)) {
    if (entry.isFolder) return true;
    if (showFiles_ && !entry.hidden) return true;
  }
  return false;
}

bool CFolderTreeCtrl::PassesFilter(const std::string& name) const {
  if (!filterOn_) return true;
  const std::string extension = GetPathExtension(name);
  return std::any_of(extensions_.begin(), extensions_.end(),
                     [&](const std::string& e) { return strcasecmp(e.c_str(), extension.c_str()) == 0; });
}

void CFolderTreeCtrl::FillItem(HTREEITEM item, const std::string& folder) {
  std::vector<std::string> folders, files;
  for (const auto& entry : platform::disc::ListFolder(folder)) {
    if (entry.hidden) continue;
    if (entry.isFolder) folders.push_back(entry.name);
    else if (showFiles_ && PassesFilter(entry.name)) files.push_back(entry.name);
  }
  // Folders and files are sorted separately by byte order, so every folder comes before every
  // file.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  QApplication::setOverrideCursor(Qt::WaitCursor);
  SetRedraw(false);
  for (const std::string& name : folders) {
    const std::string path = platform::disc::JoinFolderPath(folder, name);
    HTREEITEM child = InsertPathItem(path, item, true);
    if (child && HasSubItems(path)) InsertItem("", child);
  }
  for (const std::string& name : files) InsertPathItem(platform::disc::JoinFolderPath(folder, name), item, false);
  SetRedraw(true);
  QApplication::restoreOverrideCursor();
}

bool CFolderTreeCtrl::OnItemExpanding(HTREEITEM item, UINT action) {
  while (HTREEITEM child = GetChildItem(item)) DeleteItem(child);
  if (action == TVE_EXPAND) FillItem(item, GetItemPath(item));
  else InsertItem("", item);
  return false;
}

std::string CFolderTreeCtrl::GetItemPath(HTREEITEM item) const {
  std::vector<std::string> texts;
  for (HTREEITEM at = item; at; at = GetParentItem(at)) texts.push_back(GetItemText(at));
  if (texts.empty()) return {};
  std::string path = texts.back();
  // The parts are joined from the top down; for example, a top item "/home/u" with child "Music"
  // gives "/home/u/Music".
  for (auto it = texts.rbegin() + 1; it != texts.rend(); ++it) path = platform::disc::JoinFolderPath(path, *it);
  if (!IsRootText(path) && path.size() > 1 && (path.back() == '/' || path.back() == '\\')) path.pop_back();
  return path;
}

bool CFolderTreeCtrl::SelectPath(const std::string& path) {
  // The top item whose path holds the longest part of `path`.
  const std::vector<std::string> wanted = platform::disc::PathComponents(path);
  const std::string root = platform::disc::PathRoot(path);
  HTREEITEM best = nullptr;
  std::size_t bestDepth = 0;
  for (HTREEITEM top = GetRootItem(); top; top = GetNextSiblingItem(top)) {
    const std::string topPath = GetItemPath(top);
    if (platform::disc::PathRoot(topPath) != root) continue;
    const auto parts = platform::disc::PathComponents(topPath);
    // A top item deeper than the wanted path cannot be its prefix, and one shallower than the best
    // so far is skipped. A later top item of equal depth replaces the earlier one.
    if (parts.size() > wanted.size() || (best && parts.size() < bestDepth)) continue;
    bool prefix = true;
    for (std::size_t i = 0; i < parts.size() && prefix; ++i)
      prefix = platform::disc::SameComponent(path, parts[i], wanted[i]);
    if (prefix) {
      best = top;
      bestDepth = parts.size();
    }
  }
  if (!best || !platform::disc::IsFolderPath(root)) return false;
  // Every item of the walk is opened afresh, so it shows what its folder holds now.
  auto reopen = [this](HTREEITEM item) {
    if (!IsFolderItem(item)) return;
    if (IsExpanded(item)) Expand(item, TVE_COLLAPSE);
    Expand(item, TVE_EXPAND);
  };
  HTREEITEM found = best;
  reopen(found);
  // Walks down one component at a time from the matched depth. A component with no matching child
  // ends the walk, and the deepest item reached is selected.
  for (std::size_t i = bestDepth; i < wanted.size(); ++i) {
    HTREEITEM next = nullptr;
    for (HTREEITEM child = GetChildItem(found); child && !next; child = GetNextSiblingItem(child))
      if (platform::disc::SameComponent(path, GetItemText(child), wanted[i])) next = child;
    if (!next) break;
    found = next;
    reopen(found);
  }
  SelectItem(found);
  return true;
}

void CFolderTreeCtrl::SetFilter(const std::string& path, bool on) {
  if (on == filterOn_) return;
  filterOn_ = on;
  // Rebuilds from the root list rather than root_, then selects the path again so the view returns
  // to it.
  DisplayTree("", showFiles_);
  if (!path.empty()) SelectPath(path);
}
