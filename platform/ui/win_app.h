// The application object every program is built on. A program derives from CWinApp, makes
// one instance in main() and returns its Main(argc, argv):
//
//   Main:  Qt application (xcb with a display; offscreen when QT_QPA_PLATFORM says so or
//          there is no display) -> RegisterResources -> InitInstance -> Run (only when
//          InitInstance answered TRUE: the message loop until the main window is gone)
//          -> remaining windows destroyed -> ExitInstance -> ReleaseEngine -> Qt ends.
//
// SIGTERM, SIGINT, SIGHUP and the desktop session's end all go through EndSession: the
// program's OnEndSession writes its settings and playlists, then every modal dialog and
// the main window close without the program's own questions (IsEndingSession() is true
// while they close; a program's close handler asks nothing then). From then on no dialog
// waits for the user: a CDialog's DoModal answers IDCANCEL at once, a message box its most
// careful answer, a file, folder, colour or font dialog nothing.
//
// Key presses pass PreTranslateMessage before they reach a window: the default offers them
// to the accelerator table registered for the key's top-level window (SetWindowAccelerators).
//
// `--screenshots <folder>` (first two arguments) runs the program offscreen on a copy of the
// settings folder (read as it is, never changed); once the main window exists, Screenshots writes PNGs into the folder and
// the program ends as at a session's end (exit code 1 when no picture was written).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/ui/accelerators.h"
#include "platform/ui/dialog.h"
#include "platform/ui/instance_registry.h"
#include "platform/ui/window.h"


// Writes one screenshot: name without extension; false when the file could not be written.
using ScreenshotWriter = std::function<bool(const QImage& image, const std::string& name)>;

// What the single-instance step found.
enum class InstanceStart {
  First,       // this process is the running instance (it holds the mutex)
  HandedOver,  // a running instance answered; the program hands over and ends
  Failed,      // the mutex could not be made, or a hung instance could not be ended
};

struct SingleInstanceRequest {
  std::string mutexName;
  std::string caption;     // the main window's caption the running instance listens under
  int searchRounds = 100;  // a missing window is looked for again this many times...
  int searchIntervalMs = 100;  // ...this far apart; 0 rounds: not looked for again
  int probeTimeoutMs = 2000;
  // What a start does when no window answers to the caption after the search: go on as the
  // only instance (true) or give up (false: Failed). Without a caption the mutex alone
  // decides and a second start is refused (Failed) without a search.
  bool goOnWithoutWindow = true;
  // Called when the running instance answers the probe (hand over, raise).
  std::function<void(const platform::ui::InstancePeer& peer)> onRunning;
};

class CWinApp {
 public:
  // appName: the application title (also string 57344 unless the program registers one).
  explicit CWinApp(std::string appName);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // The program's life (see the top of this file); returns the process's exit code.
  int Main(int argc, char** argv);

  // Registers the program's resources: the default registers the embedded art; a program
  // adds its tables (platform::ui::RegisterProgramResources) and calls the base.
  virtual void RegisterResources();
  // FALSE ends the program after ExitInstance; TRUE runs the message loop.
  virtual BOOL InitInstance() { return FALSE; }
  // The message loop: runs until the main window is destroyed (or Quit). Returns the exit code.
  virtual int Run();
  // Runs after every InitInstance, once the windows are gone; its result is the exit code.
  virtual int ExitInstance() { return exitCode_; }
  // Releases the engine once the windows are gone (after ExitInstance, before Qt ends).
  virtual void ReleaseEngine() {}
  // A key message before dispatch; TRUE when it was handled (translated to a command).
  virtual BOOL PreTranslateMessage(MSG* msg);
  // The session ends (signal or desktop logout): write settings and playlists now. The
  // default sends WM_ENDSESSION (wParam TRUE) to the main window.
  virtual void OnEndSession();
  // Screenshot mode: the default writes the main window as "main" and every other visible
  // top-level window by its object name (or "window-N").
  virtual void Screenshots(const ScreenshotWriter& save);
  // For Screenshots: runs a dialog modally, writes it once it shows, and cancels it (without
  // its OnCancel). False when the dialog could not be made or written.
  static bool ShootModal(CDialog& dialog, const ScreenshotWriter& save, const std::string& name);

  // The single-instance step shared by the programs: takes the named mutex (kept until the
  // application object ends); when another instance holds it, finds that instance's window
  // by caption, probes it and calls onRunning when it answers, or ends it when it does not.
  InstanceStart SingleInstanceStep(const SingleInstanceRequest& request);
  // Hands a command line to the running instance as WM_COPYDATA (dwData 0, the text with
  // its NUL) when it is not empty, then raises that instance's window.
  static void HandOverCommandLine(const platform::ui::InstancePeer& peer, const std::string& commandLine,
                                  int timeoutMs = 2000);

  // Closes modal dialogs and the main window as at a session's end (from any thread).
  void EndSession();
  bool IsEndingSession() const { return endingSession_; }
  // Ends Run's message loop (when it runs) with an exit code.
  void Quit(int exitCode = 0);

  const std::string& AppName() const { return appName_; }
  // The command line after the program name, words joined by blanks (quoted when they hold
  // a blank), as the classic m_lpCmdLine.
  const std::string& CommandLine() const { return m_lpCmdLine; }
  const std::vector<std::string>& Arguments() const { return arguments_; }
  const std::string& FullCommandLine() const { return fullCommandLine_; }
  // The read-only program folder and the writable settings folder.
  std::filesystem::path ProgramFolder() const;
  std::filesystem::path SettingsFolder() const;
  bool IsScreenshotMode() const { return screenshotFolder_.has_value(); }

  // Accelerator tables translated for a top-level window (null table: none).
  static void SetWindowAccelerators(CWnd* window, HACCEL table);

  static CWinApp* Current();

  CWnd* m_pMainWnd = nullptr;
  std::string m_lpCmdLine;

 private:
  struct Impl;
  void ReadArguments(int argc, char** argv);
  void StartQt(int& argc, char** argv);
  void StopQt();
  void StartSignalWatch();
  void StartScreenshots();
  void DestroyRemainingWindows();
  int RunScreenshots();

  std::string appName_;
  std::vector<std::string> arguments_;  // after the program name (screenshot words removed)
  std::string fullCommandLine_;
  std::optional<std::filesystem::path> screenshotFolder_;
  std::unique_ptr<platform::ui::NamedMutex> instanceMutex_;
  std::unique_ptr<Impl> impl_;
  bool endingSession_ = false;
  bool running_ = false;  // Run's message loop runs
  int exitCode_ = 0;
  int screenshotsWritten_ = 0;
  bool screenshotFailed_ = false;
};

// The whole command line: the program's path, then m_lpCmdLine (empty before Main).
const char* GetCommandLineA();
CWnd* AfxGetMainWnd();
// True once the application's session is ending (see EndSession).
bool IsSessionEnding();
// The title of the framework's message boxes: string 57344, else the application's name.
std::string AfxGetAppTitle();
// A message box titled with the application title.
int AfxMessageBox(const std::string& text, UINT type = MB_OK);
int AfxMessageBox(UINT stringId, UINT type = MB_OK);
