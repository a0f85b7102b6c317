/*
 * Makes the owner-drawn playlist list box: a Qt widget whose painting, keys, mouse, menu and drops
 * become calls on controller_, which keeps the items, the selection and the scroll model. Painting
 * reads that model to draw the scroll bar and the rows, and asks the controller for media info
 * when a visible row has no length. The controller's worker answers by posting kInfoDoneMessage to
 * the window, whose handler then takes the results. The add, load, save and edit dialogs share
 * LastFolder() as their start folder and update it after a choice.
 */
#include "programs/varnamp/ui/list_box_ex.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QObject>

#include <atomic>
#include <filesystem>
#include <map>

#include "platform/ui/file_dialog.h"
#include "platform/ui/input_messages.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/menu.h"
#include "platform/ui/services.h"
#include "platform/ui/shell.h"
#include "platform/ui/string_table.h"
#include "platform/ui/window_extras.h"
#include "programs/varnamp/ui/item_info_dialog.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/owner_draw_menu.h"
#include "toolkit/ui/system_helpers.h"

namespace fs = std::filesystem;

namespace varnamp {
namespace {

constexpr int kEdge = 2;  // the classic SM_CXEDGE / SM_CYEDGE
constexpr int kArrowBitmap = 136;
constexpr int kPlayImage = 150;
constexpr UINT kGetDialogCode = 0x0087;  // WM_GETDLGCODE
constexpr LRESULT kDialogCodes = 0x89;  // DLGC_WANTARROWS | DLGC_HASSETSEL | DLGC_WANTCHARS

enum ListString : int {
  kStringListFilter = 119,
  kStringLoadFilter = 120,
  kStringAddFilter = 123,
};

// Built-in texts. ListText prefers a string the framework has loaded under the same id, and the
// constructor registers these as defaults.
const std::map<int, std::string>& ListStrings() {
  static const std::map<int, std::string> strings = {
      {kListMessageDataError, "数据操作错误！"},
      {kStringListFilter, "MPEG-1 Audio Layer-3 文件列表 (*.M3U)|*.m3u||"},
      {kStringLoadFilter, "MPEG-1 Audio Layer-3 文件列表 (*.M3U)|*.m3u||"},
      {kListMessageUnplayable, "媒体文件的路径不正确或不存在该文件"},
      {kListMessageDamaged, "媒体文件的信息被损坏，无法读取！"},
      {kStringAddFilter,
       "音频文件 (*.mp3;*.mp2;*.mp1;*.wav;*.mid;*.cda;*.m3u)|*.mp3;*.mp2;*.mp1;*.wav;*.mid;*.cda;*.m3u|"
       "所有文件 (*.*)|*.*||"},
  };
  return strings;
}

std::string ListText(int id) {
  if (std::optional<std::string> text = platform::ui::LoadStringText(id)) return *text;
  const auto found = ListStrings().find(id);
  return found != ListStrings().end() ? found->second : std::string();
}

// Shrinks every side by `by`: Deflated({0,0,10,10}, 1) is {1,1,9,9}.
RECT Deflated(RECT rect, int by) {
  rect.left += by;
  rect.top += by;
  rect.right -= by;
  rect.bottom -= by;
  return rect;
}

RECT Shifted(RECT rect, int dy) {
  rect.top += dy;
  rect.bottom += dy;
  return rect;
}

POINT PointOf(const QPointF& position) {
  return POINT{static_cast<LONG>(position.x()), static_cast<LONG>(position.y())};
}

// The folder of a chosen file, for the next dialog.
std::string FolderOf(const std::string& path) { return fs::path(path).parent_path().string(); }

// Light on a dark scroll colour, dark on a light one.
COLORREF ArrowColour(COLORREF scroll) {
  // Integer luma of the COLORREF's red, green and blue bytes, weighted 299/587/114. RGB(20,20,20)
  // gives 20, so the default scroll colour gets the light arrow.
  const int luma = (299 * (scroll & 0xFF) + 587 * ((scroll >> 8) & 0xFF) + 114 * ((scroll >> 16) & 0xFF)) / 1000;
  return luma < 128 ? RGB(230, 230, 230) : RGB(20, 20, 20);
}

// An arrow drawn by us when the program has no arrow bitmap.
void DrawArrow(CDC& dc, const RECT& box, bool up, COLORREF colour) {
  const int middle = (box.left + box.right) / 2;
  const int height = 4;
  const int top = (box.top + box.bottom) / 2 - height / 2;
  // Draws a four-row triangle centred in the box; each row spans middle-half to middle+half+1,
  // with half running 0..3 downward for an up arrow and 3..0 for a down one.
  for (int row = 0; row < height; ++row) {
    const int half = up ? row : height - 1 - row;
    dc.Line(middle - half, top + row, middle + half + 1, top + row, colour);
  }
}

}  // namespace

// Qt's drag events and keys with their modifiers, which the framework's handlers do not carry.
class CListBoxEx::EventFilter : public QObject {
 public:
  explicit EventFilter(CListBoxEx* list) : list_(list) {}

  // Returning true stops Qt's own handling of the event. A drag that carries no local files is
  // declined here, so the later drag events are not expected.
  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter: {
        auto* e = static_cast<QDragEnterEvent*>(event);
        if (!e->mimeData() || platform::ui::DroppedLocalFiles(*e->mimeData()).empty()) return false;
        e->acceptProposedAction();
        list_->OnDragEnter(PointOf(e->position()));
        return true;
      }
      case QEvent::DragMove: {
        auto* e = static_cast<QDragMoveEvent*>(event);
        // Every position is accepted while moving; the files were already checked on DragEnter.
        e->acceptProposedAction();
        list_->OnDragOver(PointOf(e->position()));
        return true;
      }
      case QEvent::DragLeave:
        list_->OnDragLeave();
        return true;
      case QEvent::Drop: {
        auto* e = static_cast<QDropEvent*>(event);
        // A drop with no mime data still reaches OnDrop, with an empty list of files.
        const std::vector<std::string> files =
            e->mimeData() ? platform::ui::DroppedLocalFiles(*e->mimeData()) : std::vector<std::string>{};
        e->acceptProposedAction();
        list_->OnDrop(files, PointOf(e->position()));
        return true;
      }
      case QEvent::KeyPress: {
        auto* e = static_cast<QKeyEvent*>(event);
        const UINT key = platform::ui::VirtualKeyFromQt(e->key());
        // Keys forwarded by the playlist window carry no modifiers: ask the keyboard too.
        const bool shift = (e->modifiers() & Qt::ShiftModifier) != 0 || GetKeyState(VK_SHIFT) < 0;
        // Only keys HandleKey knows are consumed; others, and keys with no virtual-key mapping, go
        // on to the widget.
        return key != 0 && list_->HandleKey(key, shift);
      }
      default:
        return false;
    }
  }

 private:
  CListBoxEx* list_;
};

CListBoxEx::CListBoxEx()
    : textColour_(RGB(1, 0, 0)),
      backColour_(RGB(156, 211, 247)),
      scrollColour_(RGB(20, 20, 20)),
      frameColour_(RGB(1, 0, 1)) {
  // The control paints everything itself in OnPaint.
  ownerPaints_ = true;
  platform::ui::RegisterDefaultStrings(ListStrings());
}

CListBoxEx::~CListBoxEx() { controller_.StopWorker(); }

bool CListBoxEx::Create(UINT notifyMessage, const RECT& rect, CWnd* parent) {
  RECT placed = rect;  // a skin's rectangle of negative size shows nothing
  // Width and height are clamped to zero instead of failing: left 50, right 40 becomes right 50.
  placed.right = std::max(placed.right, placed.left);
  placed.bottom = std::max(placed.bottom, placed.top);
  if (!CreateWnd(parent, placed, 0, true)) return false;
  notifyMessage_ = notifyMessage;
  // postTarget_ is shared with the callback SetEngine gives the controller, so the worker posts to
  // this window's handle once it is stored here.
  postTarget_->store(GetSafeHwnd());
  QWidget* widget = Widget();
  widget->setFocusPolicy(Qt::StrongFocus);
  widget->setAcceptDrops(true);
  // Kept as a member so the filter lives as long as the widget it is installed on.
  eventFilter_ = std::make_unique<EventFilter>(this);
  widget->installEventFilter(eventFilter_.get());
  RecalcLayout();
  return true;
}

void CListBoxEx::RecalcLayout() {
  // Line height comes from the font, while the row gap and left margin are multiples of kEdge:
  // rows 4 pixels apart, text 8 pixels from the left.
  font_ = platform::ui::FontForFace("宋体", 12);
  ListMetrics metrics;
  metrics.lineHeight = QFontMetrics(font_).height();
  metrics.rowGap = 2 * kEdge;
  metrics.leftMargin = 4 * kEdge;
  controller_.SetMetrics(metrics);
  // Without a widget only the metrics change; the client size then comes from OnSize.
  if (Widget() != nullptr) {
    RECT client;
    GetClientRect(&client);
    controller_.SetClientSize(client.right - client.left, client.bottom - client.top);
  }
  Invalidate();
}

void CListBoxEx::OnSize(UINT, int cx, int cy) {
  controller_.SetClientSize(cx, cy);
  Invalidate();
}

void CListBoxEx::SetTextColor(COLORREF colour) {
  textColour_ = colour;
  Invalidate();
}

void CListBoxEx::SetBackColor(COLORREF colour) {
  backColour_ = colour;
  Invalidate();
}

void CListBoxEx::SetScrollColor(COLORREF colour) {
  scrollColour_ = colour;
  // Each frame channel is the scroll colour's channel plus 30, wrapping at 256: RGB(20,20,20)
  // frames in RGB(50,50,50), and a channel of 240 becomes 14.
  const auto plus30 = [](DWORD part) { return static_cast<BYTE>((part + 30) % 256); };
  frameColour_ = RGB(plus30(colour & 0xFF), plus30((colour >> 8) & 0xFF), plus30((colour >> 16) & 0xFF));
  Invalidate();
}

void CListBoxEx::SetEngine(IVMPlayer* engine) {
  // The callback copies the shared handle instead of capturing this, and reads the handle at post
  // time.
  std::shared_ptr<std::atomic<HWND>> target = postTarget_;
  controller_.SetEngine(engine, [target] { ::PostMessage(target->load(), kInfoDoneMessage, 0, 0); });
}

std::string CListBoxEx::ResolveShortcut(const std::string& path) { return ::ResolveShortcut(path); }

// --- dialogs ---

int CListBoxEx::AddFilesDialog(bool clearFirst) {
  // A reference, so the update after the choice reaches the shared folder.
  std::string& lastFolder = LastFolder();
  CFileDialog dialog(true, "*.*", {}, OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                     ListText(kStringAddFilter), this);
  std::error_code error;
  // The error_code form of is_directory does not throw; a folder that cannot be checked is simply
  // not used.
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  const int result = dialog.DoModal();
  if (result != IDOK) return 0;
  // The list is cleared only after the user confirms, so cancelling keeps it. The files go where
  // InsertAtMarker says, and the folder kept is that of the first chosen file.
  if (clearFirst) controller_.ClearList();
  controller_.AddChosenFiles(dialog.GetPathNames(), controller_.InsertAtMarker());
  if (!dialog.GetPathNames().empty()) lastFolder = FolderOf(dialog.GetPathNames().front());
  return result;
}

bool CListBoxEx::LoadListDialog() {
  std::string& lastFolder = LastFolder();
  CFileDialog dialog(true, "*.*", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ListText(kStringLoadFilter), this);
  std::error_code error;
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return false;
  // Loading replaces the list rather than adding to it.
  controller_.ClearList();
  controller_.LoadM3u(dialog.GetPathName(), -1);
  lastFolder = FolderOf(dialog.GetPathName());
  return true;
}

bool CListBoxEx::SaveListDialog() {
  std::string& lastFolder = LastFolder();
  CFileDialog dialog(false, "m3u", {}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, ListText(kStringListFilter), this);
  std::error_code error;
  if (!lastFolder.empty() && fs::is_directory(lastFolder, error)) dialog.SetInitialFolder(lastFolder);
  if (dialog.DoModal() != IDOK || dialog.GetPathName().empty()) return false;
  // The folder is remembered even when the save then fails.
  lastFolder = FolderOf(dialog.GetPathName());
  if (controller_.SaveM3u(dialog.GetPathName())) return true;
  ShowMessage(kListMessageDataError);  // the old list, if any, is still there
  return false;
}

void CListBoxEx::ShowMessage(int stringId) { ::MessageBox(GetSafeHwnd(), ListText(stringId), "VarnAmp", MB_OK); }

// The parent is told through notifyMessage_, the message given to Create, sent with both
// parameters zero.
void CListBoxEx::NotifyPlay() {
  if (CWnd* parent = GetParent()) parent->SendMessage(notifyMessage_, 0, 0);
}

void CListBoxEx::EditSelected() {
  const std::optional<EditableItem> item = controller_.ItemToEdit();
  // Nothing happens when the controller has no item to edit.
  if (!item) return;
  CItemInfoDialog dialog(this);
  dialog.SetItem(item->title, item->localPath);
  dialog.SetLastFolder(&LastFolder());
  dialog.SetFileFilter(ListText(kStringAddFilter));
  if (dialog.DoModal() != IDOK) return;
  // The edit is applied to the item by its id, not by its row.
  controller_.ApplyEdit(item->id, dialog.GetNewTitle(), dialog.GetNewPath());
}

// --- keys and mouse ---

bool CListBoxEx::HandleKey(UINT virtualKey, bool shift) {
  // Only these seven keys are handled; false lets the caller pass any other key on.
  switch (virtualKey) {
    case VK_RETURN: controller_.PlaySelected(); return true;
    case VK_PRIOR: controller_.PageUp(); return true;
    case VK_NEXT: controller_.PageDown(); return true;
    case VK_END: controller_.ScrollToEnd(); return true;
    case VK_HOME: controller_.ScrollToStart(); return true;
    case VK_UP: controller_.MoveUp(shift); return true;
    case VK_DOWN: controller_.MoveDown(shift); return true;
    default: return false;
  }
}

void CListBoxEx::OnMouseWheel(UINT, short delta, POINT) { controller_.MouseWheel(delta); }

void CListBoxEx::OnLButtonDown(UINT flags, POINT point) {
  SetFocus();
  // Capture is taken only when the press hit something. An arrow press also starts the repeat
  // timer, which drives ArrowTimer until the button comes up.
  const ListPress press = controller_.ButtonDown(point, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0);
  if (press == ListPress::kNone) return;
  if (press == ListPress::kArrow) SetTimer(kArrowTimer, kArrowTimerMs);
  SetCapture();
}

void CListBoxEx::OnMouseMove(UINT, POINT point) { controller_.MouseMove(point); }

void CListBoxEx::OnLButtonUp(UINT, POINT) {
  // The timer is killed and capture released before the controller finishes the press.
  KillTimer(kArrowTimer);
  if (GetCapture() == this) ReleaseCapture();
  controller_.ButtonUp();
}

void CListBoxEx::OnLButtonDblClk(UINT, POINT point) { controller_.DoubleClick(point); }

void CListBoxEx::OnTimer(UINT id) {
  if (id == kArrowTimer) controller_.ArrowTimer();
}

void CListBoxEx::OnContextMenu(CWnd*, POINT screen) {
  POINT point = screen;
  ScreenToClient(&point);
  // PrepareItemMenu can refuse the point, and then no menu shows.
  if (!controller_.PrepareItemMenu(point)) return;
  // With an empty list every item is shown greyed.
  const UINT grey = controller_.GetCount() == 0 ? MF_GRAYED : 0;
  COwnerDrawMenu menu;
  menu.CreatePopupMenu();
  menu.AppendMenu(MF_STRING | grey, CListBoxController::kCmdPlaySelected, "播放选中文件");
  menu.AppendMenu(MF_STRING | grey, CListBoxController::kCmdRemoveSelected, "删除选中的文件");
  menu.AppendMenu(MF_STRING | grey, CListBoxController::kCmdKeepSelected, "只保留选中的文件");
  menu.AppendMenu(MF_STRING | grey, CListBoxController::kCmdEditSelected, "编辑选中的文件...");
  // The image and colours are class-wide COwnerDrawMenu settings, set before ConvertToOwnerDraw.
  COwnerDrawMenu::SetItemImage(CListBoxController::kCmdPlaySelected, kPlayImage);
  COwnerDrawMenu::SetColor(2, RGB(255, 255, 255));
  COwnerDrawMenu::SetMenuColor(RGB(231, 235, 222));
  COwnerDrawMenu::SetGradientColors(RGB(156, 211, 247), RGB(156, 211, 247));
  menu.ConvertToOwnerDraw();
  menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}

BOOL CListBoxEx::OnCommand(WPARAM wParam, LPARAM) {
  // Editing needs the dialog, so it is handled here; every other command goes to the controller,
  // and FALSE means it was not one of its commands.
  if (LOWORD(wParam) == CListBoxController::kCmdEditSelected) {
    EditSelected();
    return TRUE;
  }
  return controller_.RunCommand(LOWORD(wParam)) ? TRUE : FALSE;
}

// --- messages ---

LRESULT CListBoxEx::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Posted by the media-info worker through SetEngine's callback; the results are taken when the
  // message arrives.
  if (message == kInfoDoneMessage) {
    controller_.TakeMediaInfo();
    return 0;
  }
  if (message == kGetDialogCode) return kDialogCodes;
  return CWnd::WindowProc(message, wParam, lParam);
}

void CListBoxEx::DestroyWindow() {
  // The worker is stopped before the window is destroyed; the destructor stops it again.
  controller_.StopWorker();
  CWnd::DestroyWindow();
}

// --- painting ---

BOOL CListBoxEx::OnEraseBkgnd(CDC&) { return TRUE; }

int CListBoxEx::TextWidth(std::string_view text) const { return QFontMetrics(font_).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<int>(text.size()))); }

// Everything is drawn into a memory DC over the client area, and OnEraseBkgnd erases nothing, so
// the area is painted in one pass.
void CListBoxEx::OnPaint(CDC& dc) {
  RECT client;
  GetClientRect(&client);
  CMemoryDC memory(&dc, client);
  memory.FillSolidRect(client, backColour_);
  PaintScrollBar(memory);
  PaintRows(memory);
}

void CListBoxEx::PaintScrollBar(CDC& dc) {
  const CListModel& model = controller_.Model();
  const bool upPressed = controller_.UpPressed(), downPressed = controller_.DownPressed();
  const RECT track = model.Track(), up = model.UpArrow(), down = model.DownArrow();
  dc.FillSolidRect(track, backColour_);
  // Track and both arrow boxes get a frame, then each arrow is filled one pixel inside its frame.
  for (const RECT& box : {track, up, down}) dc.FrameRect(box, frameColour_);
  for (const RECT& arrow : {up, down}) dc.FillSolidRect(Deflated(arrow, 1), scrollColour_);
  // Each arrow is first tried from bitmap kArrowBitmap; a false result leaves it to DrawArrow
  // below, coloured to contrast with scrollColour_.
  const bool upDrawn = DrawResourceBitmapCell(dc, kArrowBitmap, up.left, up.top - (upPressed ? 1 : 0), 2, 0, 2,
                                              upPressed ? 0 : 1);
  const bool downDrawn = DrawResourceBitmapCell(dc, kArrowBitmap, down.left, down.top + (downPressed ? 1 : 0), 2, 1,
                                                2, downPressed ? 0 : 1);
  // Pressed arrows sit one pixel further out, as the bitmap's pressed cells are drawn.
  if (!upDrawn) DrawArrow(dc, Shifted(up, upPressed ? -1 : 0), true, ArrowColour(scrollColour_));
  if (!downDrawn) DrawArrow(dc, Shifted(down, downPressed ? 1 : 0), false, ArrowColour(scrollColour_));
  // An empty list shows no thumb.
  if (model.Count() > 0) dc.FillSolidRect(model.Thumb(), scrollColour_);
}

void CListBoxEx::PaintRows(CDC& dc) {
  const CListModel& model = controller_.Model();
  const RECT area = model.ItemArea();
  const ListMetrics& metrics = model.Metrics();
  RECT row;
  // Rows are walked from the top visible index until ItemRect returns false; selection backgrounds
  // go first, then the drag marker's row over them.
  for (int i = model.TopIndex(); model.ItemRect(i, &row); ++i) {
    if (model.Item(i)->selected) dc.FillSolidRect(row, GetSysColor(COLOR_HIGHLIGHT));
  }
  if (model.Dragging() && model.ItemRect(model.MarkerIndex(), &row)) dc.FillSolidRect(row, GetSysColor(COLOR_INFOBK));

  dc.SelectFont(font_);
  dc.SetBkMode(TRANSPARENT);
  bool lengthMissing = false;
  const int current = model.CurrentIndexRaw();
  for (int i = model.TopIndex(); model.ItemRect(i, &row); ++i) {
    const PlaylistItem& item = *model.Item(i);
    // Text colour goes first to the drag marker's row, then to selected or current rows, and
    // otherwise to the normal colour.
    if (model.Dragging() && i == model.MarkerIndex()) dc.SetTextColor(GetSysColor(COLOR_INFOTEXT));
    else if (item.selected || i == current) dc.SetTextColor(GetSysColor(COLOR_HIGHLIGHTTEXT));
    else dc.SetTextColor(textColour_);
    // A row counts as missing its length only while its info is neither done nor asked, so rows
    // already asked for do not set the flag again.
    if (item.seconds == -1 && !item.infoDone && !item.infoAsked) lengthMissing = true;
    const std::string length = LengthText(item.seconds);
    const int lengthWidth = length.empty() ? 0 : TextWidth(length);
    // The label ends where the length begins (one margin before the area's right edge), so
    // a long title never runs into its length.
    const int lengthLeft = area.right - metrics.leftMargin - lengthWidth;
    // Example: area.right 200, margin 8 and a length 30 wide give lengthLeft 162, so the label,
    // numbered from 1, is fitted to 154 pixels.
    const std::string label = FitText(std::to_string(i + 1) + "." + item.title, lengthLeft - metrics.leftMargin,
                                      [this](std::string_view text) { return TextWidth(text); });
    RECT labelBox{metrics.leftMargin, row.top, lengthLeft, row.bottom};
    dc.DrawText(label, &labelBox, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (!length.empty()) {
      RECT lengthBox{lengthLeft, row.top, area.right - metrics.leftMargin, row.bottom};
      dc.DrawText(length, &lengthBox, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    }
  }
  // At most one request per paint, made after all rows are drawn and only when a visible row lacks
  // its length.
  if (lengthMissing) controller_.RequestMediaInfo();
}

}  // namespace varnamp
