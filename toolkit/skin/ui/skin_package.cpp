/*
 * Loads a skin described by an ini file onto a window and owns everything it creates. Load
 * destroys the previous skin, parses the ini, loads the whole-window pictures, sizes and shapes
 * the window from the mask, then has a Builder create each element kind as child windows clipped
 * to that size. A whole-window picture that fails stops the load with its own dialog, while
 * element files that fail are gathered by the Builder and shown in one dialog at the end. Paint,
 * the Find methods and the tooltip switch then work on the stored pictures and element vectors.
 */
#include "toolkit/skin/ui/skin_package.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <QCursor>
#include <QPixmap>
#include <QWidget>

#include "platform/ui/controls.h"
#include "platform/ui/cursor_file.h"
#include "platform/ui/string_table.h"
#include "toolkit/skin/skin_files.h"
#include "toolkit/ui/bitmap_helpers.h"
#include "toolkit/ui/error_dialog.h"
#include "toolkit/ui/toolkit_strings.h"

namespace skin {
namespace {
namespace fs = std::filesystem;

// Cap on files read through ReadSmallFile (1 MiB); it applies to the ini and to cursor files.
constexpr std::uintmax_t kMaxIniBytes = 1 << 20;

std::string ReadSmallFile(const fs::path& path) {
  std::error_code ec;
  const auto size = fs::file_size(path, ec);
  // A file whose size can't be read, or that is over the cap, yields an empty string rather than
  // partial content.
  if (ec || size > kMaxIniBytes) return {};
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileErrorDetail(const std::string& path) {
  toolkit::RegisterToolkitStrings();
  // If the string is missing, the fallback "%s" makes the detail just the path; only the first
  // "%s" is replaced.
  std::string detail = platform::ui::LoadStringText(toolkit::IDS_FILE_READ_ERROR).value_or("%s");
  if (auto at = detail.find("%s"); at != std::string::npos) detail.replace(at, 2, path);
  return detail;
}

// The pixels of the mask picture's rectangle that equal the colour, relative to the
// rectangle's corner, within the element's size.
QRegion MaskRegion(const CBitmap& picture, const SkinMask& mask, int elementWidth, int elementHeight) {
  // Converting to RGB32 lets each scan line be read as QRgb values; the 0xFFFFFF masks ignore the
  // alpha byte in every comparison.
  const QImage image = picture.Image().convertToFormat(QImage::Format_RGB32);
  const QRgb wanted = qRgb(GetRValue(mask.color), GetGValue(mask.color), GetBValue(mask.color)) & 0xFFFFFF;
  const long long x0 = std::max<long long>(mask.rect.left, 0);
  const long long y0 = std::max<long long>(mask.rect.top, 0);
  // The scan covers the mask rectangle cut to the image and to the element's size from the
  // rectangle's corner; long long keeps left + width from overflowing. Example: left 10, right
  // 200, image width 120, element width 50 gives x from 10 to min(200, 120, 60) = 60.
  const long long x1 = std::min<long long>({mask.rect.right, image.width(), static_cast<long long>(mask.rect.left) + elementWidth});
  const long long y1 = std::min<long long>({mask.rect.bottom, image.height(), static_cast<long long>(mask.rect.top) + elementHeight});
  std::vector<QRect> runs;
  for (long long y = y0; y < y1; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(static_cast<int>(y)));
    long long x = x0;
    while (x < x1) {
      if ((row[x] & 0xFFFFFF) != wanted) { ++x; continue; }
      const long long start = x;
      while (x < x1 && (row[x] & 0xFFFFFF) == wanted) ++x;
      // Each horizontal run of matching pixels becomes a rectangle one pixel high, shifted into
      // element coordinates: pixels 15–19 of row 12 with the corner at (10, 10) become QRect(5, 2,
      // 5, 1).
      runs.emplace_back(static_cast<int>(start - mask.rect.left), static_cast<int>(y - mask.rect.top),
                        static_cast<int>(x - start), 1);
    }
  }
  QRegion region;
  // With no matching pixel the region stays empty.
  if (!runs.empty()) region.setRects(runs.data(), static_cast<int>(runs.size()));
  return region;
}

}  // namespace

// One load: resolves names in the folder and collects the element files that are missing.
class CSkinPackage::Builder {
 public:
  // Holds references into the package and the window, so it must not outlive either; Load creates
  // it and drops it when it returns.
  Builder(CSkinPackage& package, CWnd& window) : p_(package), window_(window) {}

  // Whole-window pictures: a missing one shows its error at once.
  bool LoadPicture(const std::string& name, CBitmap* target) {
    if (auto path = ResolveSkinFile(p_.folder_, name)) return LoadBitmapFile(path->string(), target, nullptr);
    // The error names folder/name even when resolving failed, so the user sees where the file was
    // expected.
    ShowErrorDialog(toolkit::IDS_FILE_ERROR, MB_ICONINFORMATION, FileErrorDetail((p_.folder_ / name).string()).c_str());
    return false;
  }

  // Element pictures: a missing one is noted and reported with the others at the end.
  CBitmap ElementPicture(const std::string& name) {
    CBitmap picture;
    auto path = ResolveSkinFile(p_.folder_, name);
    // A file that resolves but won't load is recorded too; the returned picture is then null and
    // the element is still created.
    if (!path || !picture.LoadFile(path->string())) missing_.insert((p_.folder_ / name).string());
    return picture;
  }

  void ReportMissing() const {
    if (missing_.empty()) return;
    std::string detail;
    for (const std::string& path : missing_) detail += FileErrorDetail(path) + "\n";
    ShowErrorDialog(toolkit::IDS_FILE_ERROR, MB_ICONINFORMATION, detail.c_str());
  }

  // Clips against width_ and height_, so SetWindowSize must come before any element is built; an
  // element whose rectangle gives no placement is skipped.
  std::optional<RECT> Place(const RECT& rect) const { return ClipToWindow(rect, width_, height_); }
  void SetWindowSize(int w, int h) { width_ = w, height_ = h; }

  void SetCursor(CWnd& element, const std::string& name) {
    if (name.empty()) return;
    auto path = ResolveSkinFile(p_.folder_, name);
    // An unreadable, oversize or unparsable cursor file is treated the same as a missing one.
    const auto cursor = path ? platform::ui::ParseCursorFile(ReadSmallFile(*path)) : std::nullopt;
    if (!cursor) {
      missing_.insert((p_.folder_ / name).string());
      return;
    }
    element.Widget()->setCursor(QCursor(QPixmap::fromImage(cursor->image), cursor->hotspotX, cursor->hotspotY));
  }

  void SetMask(CWnd& element, const std::optional<SkinMask>& mask, const RECT& rect) {
    if (!mask) return;
    const CBitmap picture = ElementPicture(mask->file);
    if (picture.IsNull()) return;
    // The region comes from the mask picture cut to the element's own width and height.
    const CRgn region(MaskRegion(picture, *mask, rect.right - rect.left, rect.bottom - rect.top));
    // A rejected region shows its dialog at once instead of joining the missing-file list.
    if (!element.SetWindowRgn(region, true)) {
      toolkit::RegisterToolkitStrings();
      ShowErrorDialog(toolkit::IDS_DATA_ERROR, MB_ICONINFORMATION, nullptr);
    }
  }

  void AddTooltip(CWnd& element, const std::string& text) {
    // Keeps a raw pointer to the element; Destroy clears this list before it destroys the
    // elements.
    if (!text.empty()) p_.tooltips_.emplace_back(&element, text);
  }

  void Buttons() {
    for (const SkinButtonLine& line : p_.ini_.buttons) {
      const auto rect = Place(line.rect);
      if (!rect) continue;
      auto button = std::make_unique<CSkinButtonObject>();
      if (!button->Create("", &window_, *rect, 0)) continue;
      // Every button first draws from the shared whole-window pictures; SetupFromFiles runs
      // afterwards, so a line's four state files take over from those pictures.
      button->SetupFromSkin(*rect, p_.main_, p_.over_, p_.down_, p_.disabled_);
      button->SetTFlag(line.toggleFlag);
      SetCursor(*button, line.cursor);
      SetMask(*button, line.mask, *rect);
      if (line.stateFiles) {
        const auto& f = *line.stateFiles;
        button->SetupFromFiles(ElementPicture(f[0]), ElementPicture(f[1]), ElementPicture(f[2]), ElementPicture(f[3]));
      }
      // The index is the button's position in buttons_, so skipped lines use up no index and
      // indices stay contiguous from 0.
      button->SetIdentity(line.name, static_cast<int>(p_.buttons_.size()));
      AddTooltip(*button, line.tooltip);
      p_.buttons_.push_back(std::move(button));
    }
  }

  void Trackbars() {
    for (const SkinTrackbarLine& line : p_.ini_.trackbars) {
      const auto rect = Place(line.rect);
      if (!rect) continue;
      auto bar = std::make_unique<CSkinTrackbarObject>();
      if (!bar->Create(&window_, *rect, 0, !line.horizontal)) continue;
      // The range is fixed at 0..100, the same range the host is told positions come in; it is set
      // before SetPos.
      bar->SetRange(0, 100);
      bar->SetPos(line.position);
      bar->SetPageSize(1);
      bar->Setup(*rect, p_.main_, p_.over_, p_.disabled_, ElementPicture(line.thumbFile));
      bar->SetIdentity(line.name, static_cast<int>(p_.trackbars_.size()));
      p_.trackbars_.push_back(std::move(bar));
    }
  }

  void ProgressBars() {
    for (const SkinProgressLine& line : p_.ini_.progressBars) {
      CBitmap thumb1, thumb2;
      RECT wanted = line.rect;
      if (!line.thumbFile1.empty()) {
        thumb1 = ElementPicture(line.thumbFile1);
        thumb2 = ElementPicture(line.thumbFile2);
        // The rectangle is widened only for a first thumb that loaded; the second thumb's size is
        // never considered.
        if (!thumb1.IsNull()) wanted = WidenForThumb(wanted, line.orientation, thumb1.Width(), thumb1.Height());
      }
      const auto rect = Place(wanted);
      if (!rect) continue;
      auto bar = std::make_unique<CSkinSliderObject>();
      if (!bar->Create("", &window_, *rect, 0)) continue;
      bar->ExchangeSetting(line.horizontal ? 1 : 0);
      bar->SetOffsetMode(line.zeroMode);
      // Without thumb files the bar is drawn from the main and down pictures alone.
      if (line.thumbFile1.empty())
        bar->Setup(*rect, p_.main_, p_.down_);
      else
        bar->Setup(*rect, p_.main_, p_.down_, std::move(thumb1), std::move(thumb2));
      bar->SetPos(line.value);
      SetCursor(*bar, line.cursor);
      SetMask(*bar, line.mask, *rect);
      bar->SetIdentity(line.name, static_cast<int>(p_.progressBars_.size()));
      AddTooltip(*bar, line.tooltip);
      p_.progressBars_.push_back(std::move(bar));
    }
  }

  void Knobs() {
    for (const SkinKnobLine& line : p_.ini_.knobs) {
      const auto rect = Place(line.rect);
      if (!rect) continue;
      auto knob = std::make_unique<CSkinRoundSliderObject>();
      if (!knob->Create("", &window_, *rect, 0)) continue;
      knob->Setup(ElementPicture(line.stripFile));
      SetCursor(*knob, line.cursor);
      SetMask(*knob, line.mask, *rect);
      knob->SetIdentity(line.name, static_cast<int>(p_.knobs_.size()));
      AddTooltip(*knob, line.tooltip);
      p_.knobs_.push_back(std::move(knob));
    }
  }

  void Timers() {
    for (const SkinTimerLine& line : p_.ini_.timers) {
      const auto rect = Place(line.rect);
      if (!rect) continue;
      auto timer = std::make_unique<CSkinTimerObject>();
      // Timers and indicators get no cursor, mask or tooltip.
      if (!timer->CreateWnd(&window_, *rect, 0)) continue;
      timer->Setup(*rect, p_.main_, ElementPicture(line.digitFile));
      timer->SetMetrics(line.cellWidth, line.number1);
      if (line.renderStyle) timer->SetRenderMode(*line.renderStyle);
      timer->SetIdentity(line.name, static_cast<int>(p_.timers_.size()));
      p_.timers_.push_back(std::move(timer));
    }
  }

  void Indicators() {
    for (const SkinIndicatorLine& line : p_.ini_.indicators) {
      const auto rect = Place(line.rect);
      if (!rect) continue;
      auto indicator = std::make_unique<CSkinImageInfoObject>();
      if (!indicator->CreateWnd(&window_, *rect, 0)) continue;
      std::vector<CBitmap> frames;
      // List makes one frame per file; Strip makes one picture cut by frameWidth; any other form
      // passes no frames to Setup.
      if (line.form == SkinIndicatorLine::Form::List) {
        for (const std::string& file : line.files) frames.push_back(ElementPicture(file));
      } else if (line.form == SkinIndicatorLine::Form::Strip) {
        frames.push_back(ElementPicture(line.stripFile));
        indicator->SetFrameWidth(line.frameWidth);
        indicator->SetListMode(0);
      }
      indicator->Setup(std::move(frames));
      indicator->SetIdentity(line.name, static_cast<int>(p_.indicators_.size()));
      p_.indicators_.push_back(std::move(indicator));
    }
  }

 private:
  CSkinPackage& p_;
  CWnd& window_;
  // Sorted and free of duplicates, so a file used by several elements appears once in the report,
  // in path order.
  std::set<std::string> missing_;
  int width_ = 0, height_ = 0;
};

CSkinPackage::~CSkinPackage() { Destroy(); }

// Tooltips are cleared before the elements are destroyed so no tooltip entry points at a destroyed
// window.
void CSkinPackage::Destroy() {
  main_.DeleteObject();
  over_.DeleteObject();
  down_.DeleteObject();
  disabled_.DeleteObject();
  tooltips_.clear();
  auto destroyAll = [](auto& elements) {
    for (auto& element : elements) element->DestroyWindow();
    elements.clear();
  };
  destroyAll(buttons_);
  destroyAll(trackbars_);
  destroyAll(progressBars_);
  destroyAll(knobs_);
  destroyAll(timers_);
  destroyAll(indicators_);
  hasPanel_ = false;
  panel_.DeleteObject();
}

SkinLoadResult CSkinPackage::Load(CWnd& window, const fs::path& iniPath, bool tooltips, bool rectangleWithoutRegion) {
  // Destroying first means a failed load leaves the window with no elements at all, not the old
  // skin.
  Destroy();
  regionFailed_ = false;
  folder_ = iniPath.parent_path();
  ini_ = ParseSkinIni(ReadSmallFile(iniPath));
  // Returned before any picture is tried, so this case shows no dialog.
  if (ini_.mainBmp.empty()) return SkinLoadResult::NoMainPicture;

  Builder build(*this, window);
  CBitmap mask;
  // The evaluation order stops at the first failure, so at most one dialog is shown; the mask
  // lives only in this call and is deleted once the size and outline are taken.
  if (!build.LoadPicture(ini_.mainBmp, &main_) || !build.LoadPicture(ini_.maskBmp, &mask)) return SkinLoadResult::PictureMissing;
  if (window.IsWindowVisible()) window.BringWindowToTop();
  if (!build.LoadPicture(ini_.overBmp, &over_) || !build.LoadPicture(ini_.downBmp, &down_) ||
      !build.LoadPicture(ini_.disabledBmp, &disabled_))
    return SkinLoadResult::PictureMissing;

  // The window takes the mask's size, and the outline is built from the mask with white as the
  // colour given.
  window.Widget()->resize(mask.Width(), mask.Height());
  const CRgn outline = RegionFromBitmap(mask, RGB(255, 255, 255), true);
  // An invalid region, an empty one or one the window rejects all count as failure; with
  // rectangleWithoutRegion the mask is cleared and the window stays rectangular.
  if (!outline.IsValid() || outline.Region().isEmpty() || !window.SetWindowRgn(outline, true)) {
    if (!rectangleWithoutRegion) return SkinLoadResult::NoRegion;
    regionFailed_ = true;
    window.Widget()->clearMask();
  }
  build.SetWindowSize(mask.Width(), mask.Height());
  mask.DeleteObject();

  if (ini_.panel) {
    // A panel picture that fails shows its dialog but doesn't stop the load; Paint then skips the
    // panel.
    hasPanel_ = build.LoadPicture(ini_.panel->file, &panel_);
  }
  // This call order fixes the order of the element vectors and of child creation.
  build.Buttons();
  build.Trackbars();
  build.ProgressBars();
  build.Knobs();
  build.Timers();
  build.Indicators();
  // Runs after every element has been built, since the builders fill tooltips_.
  EnableTooltips(tooltips);
  build.ReportMissing();
  window.Invalidate();
  return SkinLoadResult::Loaded;
}

void CSkinPackage::Paint(CDC& dc, const RECT& client) const {
  BlitBitmap(dc, main_, 0, 0, client.right, client.bottom, true, 0, 0);
  if (!hasPanel_ || panel_.IsNull() || !ini_.panel) return;
  const int w = panel_.Width(), h = panel_.Height();
  const int percent = std::clamp(ini_.panel->percent, 0, 100);
  // The panel is drawn at full height from row sourceY of its picture; with h = 80 and percent 25,
  // sourceY = 80 - 20 = 60, while 100 gives 0 and 0 gives h.
  const int sourceY = h - percent * h / 100;
  BlitBitmap(dc, panel_, ini_.panel->x, ini_.panel->y, ini_.panel->x + w, ini_.panel->y + h, false, 0, sourceY);
}

void CSkinPackage::InvalidateElements() {
  auto invalidate = [](auto& elements) {
    for (auto& element : elements) element->Invalidate();
  };
  invalidate(buttons_);
  invalidate(trackbars_);
  invalidate(progressBars_);
  invalidate(knobs_);
  invalidate(timers_);
  invalidate(indicators_);
}

void CSkinPackage::EnableTooltips(bool on) {
  // Switching off registers an empty text for each element rather than removing its entry, so
  // switching on again works.
  for (auto& [window, text] : tooltips_) CToolTipCtrl::AddTool(*window, on ? text : std::string());
}

namespace {
template <typename T>
T* FirstNamed(const std::vector<std::unique_ptr<T>>& elements, const std::string& name) {
  // Linear scan; with duplicate names the earliest created element wins.
  for (const auto& e : elements)
    if (e->Name() == name) return e.get();
  return nullptr;
}
}  // namespace

CSkinButtonObject* CSkinPackage::FindButton(const std::string& name) const { return FirstNamed(buttons_, name); }
CSkinButtonObject* CSkinPackage::FindLastButton(const std::string& name) const {
  // Scans backwards so, of buttons sharing a name, the one created last is found.
  for (auto it = buttons_.rbegin(); it != buttons_.rend(); ++it)
    if ((*it)->Name() == name) return it->get();
  return nullptr;
}
CSkinSliderObject* CSkinPackage::FindProgress(const std::string& name) const { return FirstNamed(progressBars_, name); }
CSkinRoundSliderObject* CSkinPackage::FindKnob(const std::string& name) const { return FirstNamed(knobs_, name); }
CSkinTimerObject* CSkinPackage::FindTimer(const std::string& name) const { return FirstNamed(timers_, name); }
CSkinImageInfoObject* CSkinPackage::FindIndicator(const std::string& name) const { return FirstNamed(indicators_, name); }

}  // namespace skin
