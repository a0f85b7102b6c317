// The skin level of the main window: loads an audio skin package (window pictures, outline,
// the six element lists), paints the active or inactive picture, moves the window with
// snapping, and gives name-based access to the elements. Skin loads happen on the GUI
// thread only; spectrum blocks from the engine's thread go through a sink that outlives them.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <QTimer>

#include "engine/interface/ivm_spectrum_rows.h"
#include "programs/varnamp/core/spectrum.h"
#include "programs/varnamp/ui/player_base_dialog.h"
#include "programs/varnamp/ui/skin_elements.h"
#include "toolkit/skin/ui/skin_package.h"

namespace varnamp {

class CSkinDialog : public CPlayerBaseDialog {
 public:
  // Posted when the spectrum sink has blocks waiting.
  static constexpr UINT kSpectrumMessage = WM_USER + 102;
  static constexpr const char* kSpectrumElement = "DRAWGRAPH_INFO";
  // The spectrum asked of the engine: one row every 50 ms.
  static constexpr int kSpectrumIntervalMs = 50;

  CSkinDialog(DialogTemplate dialogTemplate, CWnd* parent, CAudioSettings settings);
  ~CSkinDialog() override;

  BOOL OnInitDialog() override;
  // The engine forgets the spectrum callback before the window goes.
  void DestroyWindow() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  // Loads a skin file; on failure the previous skin comes back, and without one the program
  // ends (false).
  bool LoadSkin(const std::string& skinFile);
  bool LoadSkinObjects();
  const std::string& SkinFile() const { return skinFile_; }

  // Called by the main dialog around its skin changes.
  virtual void OnBeforeSkinLoad() {}
  virtual void OnAfterSkinLoad() {}
  // Spectrum rows are about to be painted on this wake-up of the GUI thread. True when other
  // areas of the window now wait to be painted with them (in one pass and flush).
  virtual bool OnSpectrumRowsDue() { return false; }

  void SetButtonState(const std::string& name, int state);
  int GetButtonState(const std::string& name, int defaultState) const;
  void EnableButton(const std::string& name, bool enable);
  bool GetButtonRect(const std::string& name, RECT* rect) const;
  void SetButtonTooltip(const std::string& name, const std::string& text);
  bool SetProgressPos(const std::string& name, int value);
  int GetProgressPos(const std::string& name) const;
  void EnableProgress(const std::string& name, bool enable);
  void SetScrollText(const std::string& name, const std::string& text);
  std::string GetScrollText(const std::string& name, const std::string& defaultText) const;
  void SetTimeText(const std::string& name, const std::string& text);
  void SetIndicator(const std::string& name, int frame);
  void DrawFrequency(const std::string& name, std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                     const std::uint8_t* bars);
  // Empties the first frequency display of that name.
  void ClearFrequency(const std::string& name);

  void AddSnapWindow(HWND window) { snapWindows_.push_back(window); }
  void SetSnapEnabled(bool on) { snapOn_ = on; }
  void SetSnapDistance(int pixels) { snapDistance_ = pixels; }

  // The engine's spectrum callback (any thread): context is the dialog.
  static void SpectrumCallback(std::uint8_t kind, std::uint8_t barCount, std::uint8_t maximum,
                               const std::uint8_t* bars, void* context);
  // After the callback is registered for an item: when the engine lets its client take the
  // rows, this thread takes each at its moment on a timer of its own (one wake-up a row, no
  // hand-over from the engine's thread); otherwise the callback hands them over.
  void StartSpectrumRows();
  // Before the callback is forgotten: the engine delivers its rows again, the timer stops.
  void StopSpectrumRows();
  bool SpectrumRowsPaced() const { return static_cast<bool>(spectrumRows_); }

  bool IsActiveLook() const { return active_; }
  // Buttons, bars, time displays and indicators (the shared element objects).
  const skin::CSkinPackage& Package() const { return package_; }
  const std::vector<std::unique_ptr<CSkinFrequencyObject>>& Frequencies() const { return frequencies_; }

  void OnSkinButtonClicked(int index) override;
  void OnSkinProgressNotify(int index) override;

 protected:
  void OnPaint(CDC& dc) override;
  BOOL OnEraseBkgnd(CDC&) override { return TRUE; }
  void OnActivate(UINT state, CWnd* other, BOOL minimized) override;
  void OnLButtonDown(UINT flags, POINT point) override;
  void OnLButtonUp(UINT flags, POINT point) override;
  void OnMouseMove(UINT flags, POINT point) override;

 private:
  void DeleteSkinObjects();
  // The audio additions: the active picture and the scrolling-text and spectrum elements.
  void LoadAudioParts();
  void MoveWithSnapping(POINT point);
  // The engine's notice that paced rows wait (any thread): context is the dialog.
  static void SpectrumRowsWaiting(void* context);
  // A row's wake-up: the second's tick when due, the rows heard by now, the next row's timer.
  void OnSpectrumRows();

  std::string skinFile_;
  skin::CSkinPackage package_;
  CBitmap activePicture_, panel_;
  bool active_ = false;
  std::vector<std::unique_ptr<CSkinScrollInfoObject>> scrollTexts_;
  std::vector<std::unique_ptr<CSkinFrequencyObject>> frequencies_;

  bool dragging_ = false;
  POINT dragStart_{};
  std::vector<HWND> snapWindows_;
  bool snapOn_ = true;
  int snapDistance_ = 10;
  CSpectrumSink spectrumSink_;
  ComPtr<IVMSpectrumRows> spectrumRows_;  // set while the rows are taken here
  std::atomic<bool> takingRows_{false};  // the callback runs inside TakeSpectrumRows on this thread
  QTimer rowTimer_;
};

}  // namespace varnamp
