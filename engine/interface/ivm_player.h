// The engine interface. The order of the virtual functions is the binary interface:
// clients call through the slot table, so never reorder, insert or remove a slot.
#pragma once

#include <cstdint>

#include "engine/interface/ivm_frame.h"
#include "engine/interface/player_types.h"
#include "platform/base/com.h"

// Every slot except the IUnknown ones returns a PlayerResult code, not an HRESULT. The trailing
// number on each declaration is that function's slot index.
struct IVMPlayer : IUnknown {
  // Slots 0-2 come from IUnknown.
  virtual int Open(const char* address) = 0;                                   // 3
  virtual int Play(int q) = 0;                                                 // 4
  virtual int Pause(int q) = 0;                                                // 5
  virtual int Close(int q) = 0;                                                // 6
  virtual int StepFrame(int q) = 0;                                            // 7
  virtual int Previous(int q) = 0;                                             // 8
  virtual int Next(int q) = 0;                                                 // 9
  // SeekBackward and SeekForward move by whole seconds, while durations and positions elsewhere
  // are in milliseconds.
  virtual int SeekBackward(int q, int seconds) = 0;                            // 10
  virtual int SeekForward(int q, int seconds) = 0;                             // 11
  // Getters write through their pointer arguments; the int result only reports whether the call
  // worked.
  virtual int GetDuration(int* ms) = 0;                                        // 12
  virtual int GetPosition(int* ms) = 0;                                        // 13
  virtual int SetPosition(int q, int ms) = 0;                                  // 14
  virtual int SetVideoOwner(HWND owner) = 0;                                   // 15
  virtual int SetVideoRect(int x, int y, int width, int height) = 0;           // 16
  virtual int ShowVideo(int visible) = 0;                                      // 17
  virtual int GetVideoSize(int* width, int* height) = 0;                       // 18
  virtual int HideCursor(int hide) = 0;                                        // 19
  virtual int GetState(int* state) = 0;                                        // 20
  // SetRate and GetRate exchange RateCode values. kRatePaused (5) sits between the backward speeds
  // (1-4) and the forward ones (6-12), with kRateNormal at 9.
  virtual int SetRate(int q, int rateCode) = 0;                                // 21
  virtual int GetRate(int* rateCode) = 0;                                      // 22
  // Reserved slots stay declared only to hold the indexes of the later slots. Dropping one would
  // shift every slot after it.
  virtual int Reserved23(int a, int b) = 0;                                    // 23
  virtual int Reserved24(int a) = 0;                                           // 24
  virtual int SetVolume(int q, int volume) = 0;                                // 25
  virtual int GetVolume(int* volume) = 0;                                      // 26
  virtual int HasVideo(int* yes) = 0;                                          // 27
  virtual int HasAudio(int* yes) = 0;                                          // 28
  virtual int GetFileTypeCounts(int* typeCount, int* categoryCount) = 0;       // 29
  // Each text comes back in a caller buffer with its capacity (extSize, descSize) and the length
  // written (extLen, descLen). The category is one of the FileTypeCategory values.
  virtual int GetFileTypeInfo(int index, int* category, char* ext, int extSize, int* extLen,
                              char* desc, int descSize, int* descLen) = 0;     // 30
  // Fills buf up to bufSize bytes and reports the bytes used in *bytes and the drive count in
  // *count.
  virtual int EnumCdDrives(int* count, char* buf, int bufSize, int* bytes) = 0;  // 31
  virtual int IsFullScreen(int* on) = 0;                                       // 32
  virtual int SetFullScreen(int on) = 0;                                       // 33
  virtual int GetTitleInfo(int* count, int* current) = 0;                      // 34
  virtual int GetChapterInfo(int title, int* count, int* current) = 0;         // 35
  virtual int PlayChapter(int q, int title, int number) = 0;                   // 36
  // Takes a drive name and writes a DiscType value, from kDiscEmpty (1) to kDiscAudioCd (6).
  virtual int GetDiscType(const char* drive, int* type) = 0;                   // 37
  // The mode is a ChannelMode: stereo, one side copied to both, or both mixed to both.
  virtual int SetChannelMode(int q, int mode) = 0;                             // 38
  virtual int GetChannelMode(int* mode) = 0;                                   // 39
  // The callback gets kind 1 for one row or kind 2 for alternating left/right rows, with barCount
  // bars up to maxHeight. An engine thread calls it unless the client paces the rows through
  // IVMSpectrumRows.
  virtual int SetSpectrumCallback(int q, int windowMs, int intervalMs, int kind, int barCount,
                                  int maxHeight, SpectrumCallback callback, void* user) = 0;  // 40
  virtual int SetEqualizer(int q, int preamp, const int* bands, int count) = 0;  // 41
  // MediaInfo is a fixed 264-byte record, so author and title are limited to 128 bytes each, and
  // durationMs is -1 when unknown.
  virtual int GetMediaInfo(const char* address, MediaInfo* info) = 0;          // 42
  // category and code take PlayerEventCategory and PlayerEventCode values; param is a
  // pointer-sized value.
  virtual int GetEvent(int* category, int* code, std::intptr_t* param, int timeoutMs) = 0;  // 43
  virtual int SetNotifyWindow(HWND hwnd, UINT message, LPARAM lParam) = 0;     // 44
  virtual int Reserved45(int a) = 0;                                           // 45
  // The returned IVMFrame has a protected destructor, so its holder cannot delete it through the
  // interface and must release it as an IUnknown.
  virtual int GrabFrame(int q, int ms, IVMFrame** frame) = 0;                  // 46
  // The mode is a DiscPlayMode value.
  virtual int SetPlayMode(int mode) = 0;                                       // 47
  virtual int SelectAtPosition(int x, int y) = 0;                              // 48
  virtual int ActivateAtPosition(int x, int y) = 0;                            // 49
  virtual int SelectRelativeButton(int q, int direction) = 0;                  // 50
  virtual int ActivateButton(int q) = 0;                                       // 51
  // Subpicture, audio stream and angle each pair a count/current getter with a select call. The
  // language getters fill an lcid and a name buffer of nameSize bytes.
  virtual int GetSubpictureInfo(int* count, int* current, int* on) = 0;        // 52
  virtual int SelectSubpicture(int q, int stream, int on) = 0;                 // 53
  virtual int GetSubpictureLanguage(int stream, int* lcid, char* name, int nameSize) = 0;  // 54
  virtual int GetAudioStreamInfo(int* count, int* current) = 0;                // 55
  virtual int SelectAudioStream(int q, int stream) = 0;                        // 56
  virtual int GetAudioStreamLanguage(int stream, int* lcid, char* name, int nameSize) = 0;  // 57
  virtual int GetAngleInfo(int* count, int* current) = 0;                      // 58
  virtual int SelectAngle(int q, int angle) = 0;                               // 59
  virtual int Reserved60(int a, int b) = 0;                                    // 60
  virtual int Reserved61(int a) = 0;                                           // 61
  virtual int Reserved62(int a, int b, int c, int d) = 0;                      // 62
  virtual int SetClosedCaptions(int q, int on) = 0;                            // 63
  virtual int GetClosedCaptions(int* on) = 0;                                  // 64
  virtual int MenuCommand(int q, int command) = 0;                             // 65
  // 66: the destructor, run by Release at count 0. On this ABI it fills two table
  // entries (complete-object and deleting destructor); clients never call it.
  virtual ~IVMPlayer() = default;
};

// The library's one export: the process-wide engine object.
extern "C" HRESULT CreateVMPlayer(IVMPlayer** out);
