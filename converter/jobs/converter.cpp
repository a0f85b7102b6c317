/*
 * Runs the lifetime of a conversion job. The setters store the source, target, parameters, notify
 * window and time range, but only before Start. Start renders the source as for playback, keeps
 * the decoder pins that fed the first sound renderer and, for kinds that keep video, the first
 * video renderer, and then removes every renderer. It then lets the subclass build its output,
 * drops leftover filters, applies the time range and runs the graph. GetEvent turns graph
 * completion and abort events into events of the job's own queue. GetProgress scales the
 * subclass's reading to 0..10000.
 */
#include "converter/jobs/converter.h"

#include <cstdio>
#include <cstring>

#include "converter/jobs/graph_helpers.h"
#include "engine/graph/remove_unconnected_filters.h"
#include "platform/base/log.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/ffmpeg/standard_filters.h"

CConverter::~CConverter() = default;

bool CConverter::SetSource(const char* path) {
  if (started_ || !path) return false;
  source_ = path;  // no length limit: a cut path could name another file
  return true;
}

bool CConverter::SetTarget(const char* path) {
  if (started_ || !path) return false;
  target_ = path;
  return true;
}

bool CConverter::SetParams(const void* bytes, int size) {
  // Empty or null parameters are refused. The bytes are copied, so the caller's buffer need not
  // outlive the call.
  if (started_ || !bytes || size < 1) return false;
  const auto* p = static_cast<const BYTE*>(bytes);
  params_.assign(p, p + size);
  return true;
}

bool CConverter::SetNotifyWindow(HWND window, UINT message, LPARAM param) {
  if (started_) return false;
  notifyWindow_ = window;
  notifyMessage_ = message;
  notifyParam_ = param;
  queue_.SetNotifyTarget(window, message, param);
  return true;
}

bool CConverter::SetStartTime(DWORD ms) {
  if (started_) return false;
  startMs_ = ms;
  return true;
}

bool CConverter::SetEndTime(DWORD ms) {
  if (started_) return false;
  endMs_ = ms;
  return true;
}

void CConverter::Post(int category, int code) { queue_.Post(category, code, 0, false); }

// Returns the code so that callers can write Post(Error, Failure(...)) in one step.
int CConverter::Failure(int code, const char* cause) const {
  MORVANE_LOG(convert, Error, "\"%s\" -> \"%s\": %s", source_.c_str(), target_.c_str(), cause);
  return code;
}

// Only the writers stop a stream with a system error (their file's write): the cause is the
// system's own text, such as "No space left on device".
std::string CConverter::AbortCause(HRESULT hr) {
  if (const int error = ErrnoOfHResult(hr); error != 0) return std::string("cannot write the target: ") + std::strerror(error);
  char cause[80];
  // Any other code is shown in hex; for example, 0x80004005 reads as "a filter stopped the stream
  // (0x80004005)".
  std::snprintf(cause, sizeof cause, "a filter stopped the stream (0x%08X)", static_cast<unsigned>(hr));
  return cause;
}

void CConverter::ReportFormatFailure(const char* text) {
  // Without a reporter set, the text goes to standard error.
  if (reportFormatFailure_)
    reportFormatFailure_(text, "ERRROR");
  else
    std::fprintf(stderr, "converter: %s\n", text);
}

ComPtr<IBaseFilter> CConverter::AddFilter(HRESULT (*create)(IBaseFilter**), const char* name) {
  ComPtr<IBaseFilter> filter;
  // Null both when the creation fails and when adding the filter to the graph fails.
  if (FAILED(create(filter.Put()))) return {};
  return AddFilter(std::move(filter), name);
}

ComPtr<IBaseFilter> CConverter::AddFilter(ComPtr<IBaseFilter> filter, const char* name) {
  if (!filter || FAILED(graph_->AddFilter(filter.Get(), name))) return {};
  return filter;
}

bool CConverter::SetFileName(IBaseFilter* writer) {
  ComPtr<IFileSinkFilter> sink;
  if (!writer || FAILED(writer->QueryInterface(IID_IFileSinkFilter, sink.PutVoid()))) return false;
  return SUCCEEDED(sink->SetFileName(target_.c_str(), nullptr));
}

ComPtr<IPin> CConverter::FirstPin(IBaseFilter* filter, PIN_DIRECTION dir) {
  // Pins are visited in PinsOf order. An empty ComPtr is returned when no pin has that direction.
  for (auto& pin : PinsOf(filter))
    if (DirectionOf(pin.Get()) == dir) return pin;
  return {};
}

bool CConverter::ApplyFormat(IPin* output, const std::vector<BYTE>& format) {
  ComPtr<IAMStreamConfig> config;
  if (!output || FAILED(output->QueryInterface(IID_IAMStreamConfig, config.PutVoid()))) return false;
  int count = 0, size = 0;
  CMediaType mt;
  // Only capability 0 serves as the base. A count below 1, or a GetStreamCaps result other than
  // S_OK, fails the apply.
  if (FAILED(config->GetNumberOfCapabilities(&count, &size)) || count < 1 || config->GetStreamCaps(0, &mt, nullptr) != S_OK)
    return false;
  // A fresh format block of the whole chosen format, never copied over a smaller one.
  if (!mt.SetWaveFormat(format.data(), format.size())) return false;
  // The capability's codec data is dropped, so SetFormat gets only the new format block.
  mt.codec.reset();
  return SUCCEEDED(config->SetFormat(&mt));
}

void CConverter::InsertPcmStage(ComPtr<IPin>* pin, const WAVEFORMATEX& wanted) {
  ComPtr<IBaseFilter> pcm;
  // When no PCM converter is found or it does not connect, *pin stays unchanged and nothing is
  // reported.
  if (FindAudioCompressor(graph_.Get(), pin->Get(), WAVE_FORMAT_PCM, pcm.Put()) != S_OK) return;
  ComPtr<IPin> in = FirstPin(pcm.Get(), PINDIR_INPUT), out = FirstPin(pcm.Get(), PINDIR_OUTPUT);
  if (!in || !out || FAILED(graph_->Connect(pin->Get(), in.Get()))) return;
  *pin = out;
  WAVEFORMATEX f;
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = wanted.nChannels;
  f.nSamplesPerSec = wanted.nSamplesPerSec;
  f.wBitsPerSample = 16;
  // Two bytes per channel sample. For 2 channels at 44100 Hz, nBlockAlign is 4 and nAvgBytesPerSec
  // is 176400.
  f.nBlockAlign = static_cast<WORD>(f.nChannels * 2);
  f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
  std::vector<BYTE> bytes(sizeof f);
  std::memcpy(bytes.data(), &f, sizeof f);
  if (!ApplyFormat(out.Get(), bytes)) ReportFormatFailure("设置 PCM 格式失败");
}

namespace {
// Where the stream that reaches `output` leaves the source: the place of the pin among the
// pins of the first filter upstream with more than one output (the demultiplexer; its sound
// pins come in stream order, the default stream first). 0 when no filter upstream splits.
int SourcePinPlace(ComPtr<IPin> output) {
  // Walks up at most 16 filters, so a loop in the connections cannot keep the search going.
  for (int depth = 0; output && depth < 16; ++depth) {
    ComPtr<IBaseFilter> filter = FilterOfPin(output.Get());
    if (!filter) return 0;
    const auto pins = PinsOf(filter.Get());
    int outputs = 0;
    for (const auto& pin : pins) outputs += DirectionOf(pin.Get()) == PINDIR_OUTPUT ? 1 : 0;
    if (outputs > 1) {
      // The place counts all of the filter's pins, inputs included. A splitter with one input and
      // two sound outputs gives places 1 and 2, still in stream order.
      for (std::size_t i = 0; i < pins.size(); ++i)
        if (pins[i].Get() == output.Get()) return static_cast<int>(i);
      return 0;
    }
    ComPtr<IPin> upstream;
    // The first connected input leads upstream. With none, upstream stays null, the loop ends and
    // the result is 0.
    for (const auto& pin : pins)
      if (DirectionOf(pin.Get()) == PINDIR_INPUT && SUCCEEDED(pin->ConnectedTo(upstream.Put()))) break;
    output = upstream;
  }
  return 0;
}
}  // namespace

void CConverter::RemoveRenderers() {
  // The renderers, each with the decoder pin that fed it; the first video stream and the
  // first (default) sound stream of the source are kept, whatever order the graph lists them in.
  struct Renderer {
    ComPtr<IBaseFilter> filter;
    ComPtr<IPin> fed;
    bool video;
  };
  std::vector<Renderer> renderers;
  for (auto& filter : FiltersOf(graph_.Get())) {
    // A filter with IVideoWindow counts as a video renderer; otherwise one with IBasicAudio counts
    // as a sound renderer.
    const bool video = static_cast<bool>(filter.As<IUnknown>(IID_IVideoWindow));
    const bool audio = !video && static_cast<bool>(filter.As<IUnknown>(IID_IBasicAudio));
    if (!video && !audio) continue;
    Renderer r{filter, {}, video};
    // A renderer with an unconnected input gets no fed pin, so keep can never choose it.
    if (ComPtr<IPin> in = FirstPin(filter.Get(), PINDIR_INPUT)) in->ConnectedTo(r.fed.Put());
    renderers.push_back(std::move(r));
  }
  const auto keep = [&](bool video, ComPtr<IPin>& kept) {
    int best = -1;
    for (const Renderer& r : renderers) {
      if (r.video != video || !r.fed) continue;
      const int place = SourcePinPlace(r.fed);
      // The lowest place wins, and on a tie the renderer listed first stays.
      if (best < 0 || place < best) {
        best = place;
        kept = r.fed;
      }
    }
  };
  keep(false, audioPin_);
  if (KeepsVideo()) keep(true, videoPin_);
  // Every renderer is removed, kept or not. The kept pins belong to the decoders upstream, so they
  // stay in the graph and are left free for BuildOutput.
  for (const Renderer& r : renderers) graph_->RemoveFilter(r.filter.Get());
}

void CConverter::ReleaseGraph() {
  // The graph stops before any reference goes. ReleaseOutput lets the subclass drop its own
  // references before the graph itself is released.
  if (control_) control_->Stop();
  ReleaseOutput();
  audioPin_.Reset();
  videoPin_.Reset();
  events_.Reset();
  control_.Reset();
  graph_.Reset();
}

void CConverter::Start(void*, void*) {
  if (started_) return;
  graph_ = platform::media::CreateFilterGraph();
  if (!graph_) {
    Post(Error, Failure(GraphNotCreated, "no filter graph"));
    return;
  }
  if (const HRESULT hr = graph_->RenderFile(source_.c_str(), nullptr); FAILED(hr)) {
    ReleaseGraph();
    char cause[64];
    std::snprintf(cause, sizeof cause, "cannot open the source (0x%08X)", static_cast<unsigned>(hr));
    Post(Error, Failure(SourceNotRendered, cause));
    return;
  }
  control_ = graph_.As<IMediaControl>(IID_IMediaControl);
  events_ = graph_.As<IMediaEventEx>(IID_IMediaEventEx);
  // The graph's own events are also announced to the window given to SetNotifyWindow.
  if (events_ && notifyWindow_)
    events_->SetNotifyWindow(reinterpret_cast<OAHWND>(notifyWindow_), static_cast<LONG>(notifyMessage_), notifyParam_);
  RemoveRenderers();
  if (const int failure = BuildOutput(); failure != 0) {
    ReleaseGraph();
    Post(Error, failure);
    return;
  }
  // The pins are needed only by BuildOutput. What they connect to is held by the graph.
  audioPin_.Reset();
  videoPin_.Reset();
  // Removes filters that BuildOutput added but never connected, such as an unused time-stamp or
  // silence stage.
  RemoveUnconnectedFilters(graph_.Get());
  if (startMs_ || endMs_) SetGraphPositions(graph_.Get(), startMs_, endMs_);
  FILTER_STATE state = State_Stopped;
  // Waits up to 5000 ms for the state change. A graph not Running by then posts an Error, yet the
  // job still counts as started, so Stop releases it.
  if (!control_ || FAILED(control_->Run()) || FAILED(control_->GetState(5000, &state)) || state != State_Running)
    Post(Error, Failure(GraphNotRunning, "the graph does not run"));
  started_ = true;
}

void CConverter::Stop() {
  if (!started_) return;
  ReleaseGraph();
  queue_.Clear();
  started_ = false;
}

bool CConverter::GetEvent(int* category, int* code, std::intptr_t* param) {
  if (events_) {
    LONG ec = 0;
    LONG_PTR p1 = 0, p2 = 0;
    // With a wait of 0, all pending graph events are drained. Only completion and error-abort
    // become queue events; other codes are just freed.
    while (SUCCEEDED(events_->GetEvent(&ec, &p1, &p2, 0))) {
      if (ec == EC_COMPLETE)
        Post(Notify, ConversionComplete);
      else if (ec == EC_ERRORABORT)
        Post(Error, Failure(ConversionAborted, AbortCause(static_cast<HRESULT>(p1)).c_str()));
      events_->FreeEventParams(ec, p1, p2);
    }
  }
  int cat = 0, c = 0;
  std::intptr_t p = 0;
  // A wait of 0 means false as soon as the queue is empty. Each out pointer may be null.
  if (FAILED(queue_.Get(&cat, &c, &p, 0))) return false;
  if (category) *category = cat;
  if (code) *code = c;
  if (param) *param = p;
  return true;
}

int CConverter::GetProgress() {
  LONGLONG current = 0, total = 0;
  if (!ReadProgress(&current, &total)) return 0;
  // An end time replaces the duration, and a start time is taken off it. For example, start 10000
  // ms and end 70000 ms give a total of 600000000 units.
  if (endMs_) total = static_cast<LONGLONG>(endMs_) * 10000;
  if (startMs_) total -= static_cast<LONGLONG>(startMs_) * 10000;
  if (total < 0) total = 0;
  if (current < 0) current = 0;
  if (total == 0) return 0;
  // For example, a current of 300000000 out of 600000000 gives 5000, half way.
  return static_cast<int>(current * 10000 / total);
}
