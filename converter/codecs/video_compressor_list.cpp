/*
 * Lists the compressors that the `installed` test accepts and that can actually be created, keeps
 * one open instance for the selected entry, and moves driver state to and from it with
 * ICM_GETSTATE and ICM_SETSTATE through IAMVfwCompressDialogs. Rebuild releases the open one,
 * relists, reselects the entry whose FourCC the saved selection names and hands it the saved
 * state. Select reopens an entry by looking its FourCC up again. GetSelection reads the current
 * state into state_ and returns a pointer to selection_, which stays valid until the next call.
 */
#include "converter/codecs/video_compressor_list.h"

#include "platform/media/codecs/video_compressor.h"

void VideoCompressorList::Rebuild(const VideoCompressorSelection* selection) {
  // The open instance is released before relisting, and selected_ is reset so that the Select
  // below cannot return early.
  open_.Reset();
  selected_ = -1;
  entries_.clear();
  state_.clear();
  int remembered = -1;
  const Installed installed =
      installed_ ? installed_ : [](const VideoCompressorSpec& spec) { return LibavcodecHasEncoder(spec.encoder); };
  for (const VideoCompressorSpec* spec : EnumerateVideoCompressorsWhere(installed)) {
    // The instance created for this test is discarded; only the opened selection is kept.
    if (!CVideoCompressor::Create(*spec)) continue;  // one that does not open is not listed
    // Count() before the push_back is this entry's index, and only the first FourCC match is
    // remembered.
    if (remembered < 0 && selection && SameFourCC(spec->fourcc, selection->fccHandler)) remembered = Count();
    entries_.push_back({MakeCompressorInfo(*spec), spec->fourcc, spec->description});
  }
  // With no match this is Select(-1), which leaves nothing open.
  Select(remembered);
  // State is handed over only when the remembered compressor actually opened and the saved state
  // is non-empty.
  if (open_ && selection && selection->state && selection->stateSize) {
    ComPtr<IAMVfwCompressDialogs> driver = open_.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs);
    if (driver)
      driver->SendDriverMessage(ICM_SETSTATE, reinterpret_cast<std::intptr_t>(selection->state),
                                static_cast<std::intptr_t>(selection->stateSize));
  }
}

void VideoCompressorList::Select(int index) {
  if (index == selected_) return;
  open_.Reset();
  selected_ = -1;
  if (index < 0 || index >= Count()) return;
  const VideoCompressorSpec* spec = FindVideoCompressorSpec(entries_[static_cast<std::size_t>(index)].fourcc);
  // When the spec is gone or creation fails, open_ stays empty and selected_ stays -1.
  open_ = spec ? CVideoCompressor::Create(*spec) : ComPtr<IBaseFilter>();
  if (open_) selected_ = index;
}

bool VideoCompressorList::SelectFourCC(DWORD fourcc) {
  for (int i = 0; i < Count(); ++i)
    if (SameFourCC(entries_[static_cast<std::size_t>(i)].fourcc, fourcc)) {
      Select(i);
      // Select can fail to open the entry, so the result reports whether the selection actually
      // took.
      return selected_ == i;
    }
  Select(-1);
  return false;
}

const VideoCompressorSelection* VideoCompressorList::GetSelection() {
  if (!open_) return nullptr;
  ComPtr<IAMVfwCompressDialogs> driver = open_.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs);
  if (!driver) return nullptr;
  // The first call, with no buffer, asks for the state size, and the second fills state_.
  const LONG size = driver->SendDriverMessage(ICM_GETSTATE, 0, 0);
  // A negative size is treated as no state.
  state_.assign(static_cast<std::size_t>(std::max<LONG>(size, 0)), 0);
  // A failed read leaves the state empty, which is reported as a null pointer with size 0.
  if (size > 0 && driver->SendDriverMessage(ICM_GETSTATE, reinterpret_cast<std::intptr_t>(state_.data()), size) != ICERR_OK)
    state_.clear();
  // open_ is only set together with selected_ in Select, so selected_ is a valid index here.
  selection_ = {entries_[static_cast<std::size_t>(selected_)].fourcc, state_.empty() ? nullptr : state_.data(),
                static_cast<DWORD>(state_.size())};
  return &selection_;
}

bool VideoCompressorList::HasConfigureDialog() {
  ComPtr<IAMVfwCompressDialogs> driver = open_ ? open_.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs) : nullptr;
  // Only an S_OK answer to the call with true and no window counts as having a dialog.
  return driver && driver->ShowDialog(true, nullptr) == S_OK;
}

void VideoCompressorList::Configure(HWND owner) {
  if (ComPtr<IAMVfwCompressDialogs> driver = open_ ? open_.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs) : nullptr)
    driver->ShowDialog(false, owner);
}

bool VideoCompressorList::SupportsQuality() const {
  // The flag comes from the info captured when the list was built.
  return selected_ >= 0 && (entries_[static_cast<std::size_t>(selected_)].info.dwFlags & VIDCF_QUALITY) != 0;
}

const char* VideoCompressorList::Description(int index) const {
  return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)].description.c_str() : nullptr;
}

DWORD VideoCompressorList::FourCC(int index) const {
  return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)].fourcc : 0;
}
