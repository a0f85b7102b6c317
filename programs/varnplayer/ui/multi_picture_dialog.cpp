/*
 * Builds the preview dialog from a template made in code and fills its icon list one picture per
 * posted message. GrabThumbnails lays out framed placeholders, raises the generation and posts the
 * first request; each GrabNext grabs one frame from the engine and posts the next request.
 * Messages that carry an older generation are dropped, so starting a new fill cuts off the earlier
 * one. A click on a cell seeks the engine to that picture's time and sends the end-preview
 * command.
 */
#include "programs/varnplayer/ui/multi_picture_dialog.h"

#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "platform/ui/gdi.h"

namespace {
DialogTemplate PreviewTemplate() {
  DialogTemplate t{CMultiPictureDialog::kTemplateId, "", 320, 220, {}, DS_NOCAPTION};
  // The band frame stays hidden; OnSize uses only its height for the bottom strip.
  t.controls = {
      {ControlKind::ListView, CMultiPictureDialog::kList, "", 0, 0, 320, 198},
      {ControlKind::Frame, CMultiPictureDialog::kBand, "", 0, 198, 320, 22, CS_HIDDEN},
      {ControlKind::Text, CMultiPictureDialog::kHint, "请用鼠标点击子画面，选择所需播放的段落。", 4, 206, 240, 10},
      {ControlKind::PushButton, CMultiPictureDialog::kClose, "关闭", 266, 202, 50, 14},
  };
  return t;
}

std::string Caption(int index) {
  char text[32];
  // The number is padded to two digits: index 0 gives 01, and index 11 gives 12.
  std::snprintf(text, sizeof text, "第%2.2d预览图", index + 1);
  return text;
}
}  // namespace

CMultiPictureDialog::CMultiPictureDialog(IVMPlayer* engine) : CDialog(PreviewTemplate()), engine_(engine) {
  BindControl(kList, list_);
}

int CMultiPictureDialog::PictureCountForSetting(int subPicPlayNum) {
  // Setting 1 and every unknown value give nine pictures.
  switch (subPicPlayNum) {
    case 0: return 4;
    case 2: return 12;
    case 3: return 24;
    default: return 9;
  }
}

BOOL CMultiPictureDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  images_.Create(kThumbnailSize, kThumbnailSize);
  list_.ModifyStyle(LVS_TYPEMASK, LVS_ICON | LVS_SINGLESEL);
  list_.SetImageList(&images_, LVSIL_NORMAL);
  list_.SetBkColor(RGB(0, 0, 0));
  list_.SetTextBkColor(RGB(0, 0, 0));
  list_.SetTextColor(RGB(255, 255, 255));
  list_.SetExtendedStyle(LVS_EX_ONECLICKACTIVATE | LVS_EX_TRACKSELECT);
  GrabThumbnails();
  return TRUE;
}

int CMultiPictureDialog::MediumLength() const {
  int length = 0;
  // No engine or a failed query counts as length 0, and a negative length is clamped to 0, so
  // every picture is then taken at time 0.
  if (engine_ == nullptr || engine_->GetDuration(&length) != kPlayerOk) return 0;
  return std::max(length, 0);
}

void CMultiPictureDialog::GrabThumbnails() {
  list_.SetRedraw(false);
  list_.DeleteAllItems();
  images_.RemoveAll();
  images_.SetImageCount(count_);
  length_ = MediumLength();
  for (int i = 0; i < count_; ++i) {
    QImage cell(kThumbnailSize, kThumbnailSize, QImage::Format_RGB32);
    cell.fill(Qt::black);
    {
      QPainter painter(&cell);
      CDC dc(&painter);
      // Each cell starts as a black square with an etched frame, and it stays that way if its
      // frame cannot be grabbed.
      dc.DrawEdge(RECT{0, 0, kThumbnailSize, kThumbnailSize}, EDGE_ETCHED, BF_RECT);
    }
    images_.Replace(i, cell);
    list_.InsertItem(i, Caption(i), i);
  }
  list_.SetRedraw(true);
  chosen_ = -1;
  next_ = 0;
  filling_ = true;
  // The new generation makes WindowProc ignore messages still queued from an earlier fill.
  ++generation_;
  PostMessage(kGrabNextMessage, static_cast<WPARAM>(generation_));
}

void CMultiPictureDialog::GrabNext() {
  // A hidden preview ends its fill: nobody sees its pictures, and the fill begun when the
  // dialog was made would otherwise go on grabbing (far seeks in the engine's second graph)
  // once a medium opens. Every opening shows the dialog and fills it anew.
  if (!filling_ || next_ >= count_ || !IsWindowVisible()) {
    filling_ = false;
    return;
  }
  const int index = next_++;
  IVMFrame* frame = nullptr;
  // PictureTime divides before it multiplies: a 100000 ms medium with 9 pictures gives steps of
  // 11111 ms, so picture 8 is at 88888 ms.
  if (engine_ != nullptr && engine_->GrabFrame(0, PictureTime(length_, count_, index), &frame) == kPlayerOk && frame) {
    QImage cell = images_.Image(index);
    {
      QPainter painter(&cell);
      // The frame is drawn 4 pixels inside the cell, so the etched border stays visible.
      frame->Draw(reinterpret_cast<HDC>(&painter), 4, 4, kThumbnailSize - 8, kThumbnailSize - 8);
    }
    frame->Release();
    images_.Replace(index, cell);
    list_.SetItemImage(index, index);
  }
  // A failed grab has still advanced next_, so one bad frame does not stall the fill.
  if (next_ < count_) PostMessage(kGrabNextMessage, static_cast<WPARAM>(generation_));
  else filling_ = false;
}

void CMultiPictureDialog::Choose(int index) {
  // A click on no item (-1) and a click on the picture already chosen are both ignored.
  if (index < 0 || index >= list_.GetItemCount() || index == chosen_) return;
  chosen_ = index;
  filling_ = false;  // the rest of the pictures are not needed any more
  // The seek time comes from a freshly read length rather than length_, which was read when the
  // fill began.
  if (engine_ != nullptr) engine_->SetPosition(0, PictureTime(MediumLength(), count_, index));
  EndPreview();
}

void CMultiPictureDialog::EndPreview() {
  filling_ = false;
  // The command is sent rather than posted, so the receiver handles the end of the preview before
  // this returns.
  if (CWnd* target = notify_ ? notify_ : GetParent()) target->SendMessage(WM_COMMAND, kEndPreviewCommand, 0);
}

LRESULT CMultiPictureDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kGrabNextMessage) {
    if (static_cast<int>(wParam) == generation_) GrabNext();
    return 0;
  }
  if (message == WM_NOTIFY) {
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    // Only clicks in the picture list are handled; the hit test at the click point gives the item
    // index, or -1 when the point is over no item.
    if (static_cast<int>(header->idFrom) == kList && header->code == NM_CLICK) {
      const auto* click = reinterpret_cast<const NMLISTVIEW*>(lParam);
      LVHITTESTINFO hit;
      hit.pt = click->ptAction;
      Choose(list_.SubItemHitTest(&hit));
      return 0;
    }
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

BOOL CMultiPictureDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (LOWORD(wParam) == kClose) {
    EndPreview();
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

bool CMultiPictureDialog::OnDialogKey(int, QWidget*) { return true; }  // Esc and Enter are swallowed

void CMultiPictureDialog::OnSize(UINT type, int cx, int cy) {
  CDialog::OnSize(type, cx, cy);
  CWnd* band = GetDlgItem(kBand);
  CWnd* close = GetDlgItem(kClose);
  CWnd* hint = GetDlgItem(kHint);
  // Sizing can arrive before the controls exist, and then nothing is moved.
  if (!band || !close || !hint || !list_.Widget()) return;
  RECT r{};
  band->GetWindowRect(&r);
  const int bandHeight = r.bottom - r.top;
  // The band keeps its height across the bottom, and the list takes all the space above it. The
  // close button and the hint keep their sizes, 4 pixels in from the bottom-right and bottom-left
  // corners.
  band->MoveWindow(0, cy - bandHeight, cx, bandHeight);
  list_.MoveWindow(0, 0, cx, cy - bandHeight, false);
  close->GetWindowRect(&r);
  const int closeWidth = r.right - r.left, closeHeight = r.bottom - r.top;
  close->MoveWindow(cx - closeWidth - 4, cy - closeHeight - 4, closeWidth, closeHeight);
  hint->GetWindowRect(&r);
  const int hintWidth = r.right - r.left, hintHeight = r.bottom - r.top;
  hint->MoveWindow(4, cy - hintHeight - 4, hintWidth, hintHeight);
}
