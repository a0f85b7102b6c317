// A conversion job: renders a source as for playback, takes the renderers out while keeping
// the decoder pins that fed them, and connects those pins to writers of the job's kind.
// Outcomes are events in the job's own queue; progress is 0..10000.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "converter/jobs/job_params.h"
#include "converter/filters/writer_progress.h"
#include "engine/interface/player_event_queue.h"
#include "platform/media/core/interfaces.h"
#include "platform/media/core/writer_interfaces.h"

class CConverter {
 public:
  // Shows a failure to configure a compressor's format (text, caption); the program puts up
  // its message box. The default writes to the log.
  using FormatFailureReporter = std::function<void(const char* text, const char* caption)>;

  CConverter() = default;
  virtual ~CConverter();
  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;

  bool SetSource(const char* path);
  bool SetTarget(const char* path);
  bool SetParams(const void* bytes, int size);
  bool SetNotifyWindow(HWND window, UINT message, LPARAM param);
  bool SetStartTime(DWORD ms);
  bool SetEndTime(DWORD ms);
  const char* GetSource() const { return source_.c_str(); }
  const char* GetTarget() const { return target_.c_str(); }
  DWORD GetStartTime() const { return startMs_; }
  DWORD GetEndTime() const { return endMs_; }
  bool IsStarted() const { return started_; }
  void SetFormatFailureReporter(FormatFailureReporter reporter) { reportFormatFailure_ = std::move(reporter); }

  virtual void Start(void* reserved1 = nullptr, void* reserved2 = nullptr);
  virtual void Stop();
  virtual bool GetEvent(int* category, int* code, std::intptr_t* param);
  virtual int GetProgress();

 protected:
  // Connects the kept pins to the kind's writers. 0, or the code of an Error event.
  virtual int BuildOutput() = 0;
  // Current and total in 100 ns units; false without a progress source.
  virtual bool ReadProgress(LONGLONG* current, LONGLONG* total) = 0;
  virtual bool KeepsVideo() const { return false; }
  virtual void ReleaseOutput() {}

  void Post(int category, int code);
  // Logs why the job fails (module "convert", for support: the user sees only that it failed)
  // and gives back the code of its Error event.
  int Failure(int code, const char* cause) const;
  // What the log says of a stream a filter stopped with `hr`.
  static std::string AbortCause(HRESULT hr);
  void ReportFormatFailure(const char* text);
  // Adds a filter made by `create` under `name`; null on failure.
  ComPtr<IBaseFilter> AddFilter(HRESULT (*create)(IBaseFilter**), const char* name);
  ComPtr<IBaseFilter> AddFilter(ComPtr<IBaseFilter> filter, const char* name);
  // Sets a writer's file name; false when the name cannot be used.
  bool SetFileName(IBaseFilter* writer);
  // The first input and output pin of a filter.
  static ComPtr<IPin> FirstPin(IBaseFilter* filter, PIN_DIRECTION dir);
  // Inserts a PCM stage after *pin with the given channels and rate, 16 bits (the MP3 and
  // AVI kinds); *pin becomes its output.
  void InsertPcmStage(ComPtr<IPin>* pin, const WAVEFORMATEX& wanted);
  // Sets a compressor output's format to `format` (a whole wave format) on a fresh copy of
  // its first capability; false when the compressor refuses it.
  static bool ApplyFormat(IPin* output, const std::vector<BYTE>& format);
  const std::vector<BYTE>& Params() const { return params_; }

  ComPtr<IGraphBuilder> graph_;
  ComPtr<IMediaControl> control_;
  ComPtr<IMediaEventEx> events_;
  ComPtr<IPin> audioPin_;
  ComPtr<IPin> videoPin_;

 private:
  void RemoveRenderers();
  void ReleaseGraph();

  CPlayerEventQueue queue_;
  std::string source_;
  std::string target_;
  DWORD startMs_ = 0;
  DWORD endMs_ = 0;
  HWND notifyWindow_ = nullptr;
  UINT notifyMessage_ = 0;
  LPARAM notifyParam_ = 0;
  std::vector<BYTE> params_;
  bool started_ = false;
  FormatFailureReporter reportFormatFailure_;
};

// WAVE output: the wave writer and the file writer, optionally through a PCM stage.
class CWavConverter final : public CConverter {
 public:
  ~CWavConverter() override { Stop(); }

 protected:
  int BuildOutput() override;
  bool ReadProgress(LONGLONG* current, LONGLONG* total) override;
  void ReleaseOutput() override { progress_.Reset(); }

 private:
  ComPtr<IWriterProgress> progress_;
};

// MP3 output: a PCM stage, the chosen MPEG Layer-3 compressor and the raw writer.
class CMp3Converter final : public CConverter {
 public:
  ~CMp3Converter() override { Stop(); }

 protected:
  int BuildOutput() override;
  bool ReadProgress(LONGLONG* current, LONGLONG* total) override;
  void ReleaseOutput() override { progress_.Reset(); }

 private:
  ComPtr<IWriterProgress> progress_;
};

// AVI output (and MPEG-4 output, an AVI job with quality 10000): the chosen compressors, the
// time-stamp filters, the multiplexer and the file writer.
class CAviConverter final : public CConverter {
 public:
  ~CAviConverter() override { Stop(); }

 protected:
  int BuildOutput() override;
  bool ReadProgress(LONGLONG* current, LONGLONG* total) override;
  bool KeepsVideo() const override { return true; }
  void ReleaseOutput() override { muxSeeking_.Reset(); }

 private:
  ComPtr<IMediaSeeking> muxSeeking_;
};
