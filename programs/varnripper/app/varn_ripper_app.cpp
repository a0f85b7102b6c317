/*
 * Runs VarnRipper as one instance per desktop session: InitInstance checks a named mutex, copies
 * the settings and preset files from the program folder into the settings folder when they are
 * absent, then runs the main form modally. m_pMainWnd points at that stack form only while DoModal
 * runs. Screenshots uses the form to show its three pages, the bit-rate menu, a sample progress
 * form and the about box, and passes each grabbed image to the writer under a name.
 */
#include "programs/varnripper/app/varn_ripper_app.h"

#include <QMenu>

#include "platform/base/folders.h"
#include "platform/ui/menu.h"
#include "platform/ui/program_resources.h"
#include "platform/ui/services.h"
#include "platform/ui/win_defs.h"
#include "programs/varnripper/ui/resource_ids.h"
#include "programs/varnripper/ui/resources.h"
#include "programs/varnripper/core/ripper_settings.h"
#include "programs/varnripper/ui/about_form.h"
#include "programs/varnripper/ui/main_form.h"
#include "programs/varnripper/ui/progress_form.h"

namespace varnripper {
namespace {
constexpr const char* kMutexName = "VarnRipperAppMutex";
constexpr const char* kCaption = "MorvaneLumoraIII音频转换器";

// The progress form as a rip of a CD's second track to MP3 shows it.
class SampleProgressForm : public TProgressForm {
 public:
  using TProgressForm::TProgressForm;
  // ripPos equals ripMax while encoding is set with encodeNow at 4100 of 9652, so the sample shows
  // a rip that has reached its end and an encode under way.
  BOOL OnInitDialog() override {
    TProgressForm::OnInitDialog();
    RipProgress sample;
    sample.listIndex = 1;
    sample.lengthText = "04:12";
    sample.sizeMB = 42.41;
    sample.waveName = "/home/user/Music/AudioCD305419896/曲目 2.wav";
    sample.mp3Name = "/home/user/Music/AudioCD305419896/曲目 2.mp3";
    sample.ripMax = 701;
    sample.ripPos = 701;
    sample.encodeAll = 9652;
    sample.encodeNow = 4100;
    sample.encoding = true;
    Show(sample);
    ToggleDetail();
    return TRUE;
  }
};
}  // namespace

CVarnRipperApp::CVarnRipperApp() : CWinApp(kCaption) {}

void CVarnRipperApp::RegisterResources() {
  // The base resources are registered first and the program's own are added after them.
  CWinApp::RegisterResources();
  platform::ui::RegisterProgramResources(Resources());
}

BOOL CVarnRipperApp::InitInstance() {
  SingleInstanceRequest request;
  request.mutexName = kMutexName;  // the mutex alone decides: no window is looked for
  // Only the mutex decides. Any result other than First shows the error box and ends the run.
  if (SingleInstanceStep(request) != InstanceStart::First) {
    ::MessageBox(nullptr, "VarnRipper已经运行!", "MorvaneLumora", MB_OK | MB_ICONERROR);
    return FALSE;
  }
  // The settings live in the settings folder, first copied from the program folder.
  const auto settingsFolder = platform::SettingsFolder();
  const auto programFolder = platform::ProgramFolder();
  // Each seed copies only when the target is missing, so an existing settings file is kept.
  SeedSettingsFile(programFolder, settingsFolder, kSettingsFileName);
  SeedSettingsFile(programFolder, settingsFolder, kPresetFileName);
  TfrmMain form({settingsFolder / kSettingsFileName, settingsFolder / kPresetFileName, programFolder});
  m_pMainWnd = &form;
  // Returns FALSE on every path, because the whole run takes place inside DoModal.
  form.DoModal();
  // Cleared so that Screenshots never casts a pointer to a form that no longer exists.
  m_pMainWnd = nullptr;
  return FALSE;
}

void CVarnRipperApp::Screenshots(const ScreenshotWriter& save) {
  auto* form = dynamic_cast<TfrmMain*>(m_pMainWnd);
  // Without a main form, the base class takes the screenshots.
  if (!form) return CWinApp::Screenshots(save);
  // Checks the first and third tracks and selects the first, so the list shows both states.
  if (form->Tracks().GetItemCount() > 1) {
    form->Tracks().SetCheck(0, true);
    form->Tracks().SetCheck(2, true);
    form->Tracks().SetSelected(0);
  }
  const char* names[] = {"main", "converter", "options"};
  for (int page = 0; page < 3; ++page) {
    form->ShowPage(page);
    save(form->Widget()->grab().toImage(), names[page]);
  }
  // The bit-rate button's radio menu as it opens.
  form->ShowPage(2);
  // The hook takes the place of the menu's tracking: it sizes and grabs the menu, then returns 0
  // instead of a chosen item id. It is set before the click and cleared after it, so menus opened
  // later track normally.
  CMenu::SetTrackHook([&save](QMenu& menu) -> UINT {
    menu.adjustSize();
    save(menu.grab().toImage(), "bitrate-menu");
    return 0;
  });
  form->SendMessage(WM_COMMAND, MAKELONG(IDC_CONST_BITRATE, BN_CLICKED), 0);
  CMenu::SetTrackHook(nullptr);
  form->ShowPage(0);
  // Both dialogs are modal children of the form and are shot through ShootModal.
  SampleProgressForm progress(form);
  ShootModal(progress, save, "progress");
  TfrmAbout about(form);
  ShootModal(about, save, "about");
}

}  // namespace varnripper
