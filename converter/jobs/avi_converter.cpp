/*
 * Builds the AVI job's output. An AVI multiplexer feeds a file writer given the target name. The
 * kept sound pin then goes through a leading-silence stage, a PCM stage and the chosen audio
 * compressor, and the kept video pin goes through the chosen video compressor. Each path ends in
 * Render toward the multiplexer. The chosen formats come as an AviJobParams image at the front of
 * the job's parameter bytes, and progress is read from the multiplexer's IMediaSeeking.
 */
#include <cstring>

#include "converter/filters/leading_silence_filter.h"
#include "converter/filters/timer_revise_filter.h"
#include "converter/jobs/converter.h"
#include "converter/jobs/graph_helpers.h"
#include "platform/media/base/base_filter.h"
#include "platform/media/codecs/compressor_category.h"

int CAviConverter::BuildOutput() {
  ComPtr<IBaseFilter> mux = AddFilter(CreateWriterFilter(CLSID_AviDest), "Avi Mux");
  if (!mux) return Failure(GraphNotCreated, "no AVI multiplexer");
  // muxSeeking_ may stay null, and ReadProgress then reports no progress source.
  mux->QueryInterface(IID_IMediaSeeking, muxSeeking_.PutVoid());
  ComPtr<IBaseFilter> writer = AddFilter(CreateWriterFilter(CLSID_FileWriter), "File Writer");
  if (!writer) return Failure(GraphNotCreated, "no file writer");
  if (!SetFileName(writer.Get())) return Failure(GraphNotRunning, "cannot create the target");
  // The multiplexer's output goes to the file writer.
  ComPtr<IPin> muxOut = FirstPin(mux.Get(), PINDIR_OUTPUT), writerIn = FirstPin(writer.Get(), PINDIR_INPUT);
  if (!muxOut || !writerIn || FAILED(graph_->ConnectDirect(muxOut.Get(), writerIn.Get(), nullptr)))
    return Failure(GraphNotCreated, "the multiplexer does not reach the file writer");
  // Checked only after the multiplexer and writer are in place, so the log names the first thing
  // that failed.
  if (!audioPin_ && !videoPin_) return Failure(SourceNotRendered, "the source has neither picture nor sound");

  AviJobParams params;
  // The parameter bytes are copied only when they cover the whole struct.
  if (Params().size() >= sizeof params) std::memcpy(&params, Params().data(), sizeof params);
  // Every stream the source has must reach the file: one left out is a failed conversion.
  bool rendered = true;
  if (ComPtr<IPin> pin = audioPin_) {
    // The file keeps no times for its sound: sound that starts after the picture gets silence
    // before it.
    if (ComPtr<IBaseFilter> silence = AddFilter(CreateLeadingSilenceFilter, "VP LeadingSilence Filter")) {
      ComPtr<IPin> in = FirstPin(silence.Get(), PINDIR_INPUT), out = FirstPin(silence.Get(), PINDIR_OUTPUT);
      // If the silence stage does not connect, the sound pin stays as it was. The unconnected
      // stage is then removed later by Start.
      if (in && out && SUCCEEDED(graph_->ConnectDirect(pin.Get(), in.Get(), nullptr))) pin = out;
    }
    // The copy includes the cbSize extra bytes. For example, a cbSize of 12 copies
    // sizeof(WAVEFORMATEX) + 12 bytes.
    const std::vector<BYTE> format =
        params.audio ? CopyWaveFormat(params.audio, sizeof(WAVEFORMATEX) + params.audio->cbSize) : std::vector<BYTE>();
    if (!format.empty()) {
      // The compressor is fed 16-bit PCM at the target's channels and rate.
      InsertPcmStage(&pin, *params.audio);
      ComPtr<IBaseFilter> compressor;
      // A compressor that is not found, or does not connect, leaves the pin as it is, and Render
      // connects it however it can.
      if (FindAudioCompressor(graph_.Get(), pin.Get(), params.audio->wFormatTag, compressor.Put()) == S_OK) {
        ComPtr<IPin> in = FirstPin(compressor.Get(), PINDIR_INPUT), out = FirstPin(compressor.Get(), PINDIR_OUTPUT);
        if (in && out && SUCCEEDED(graph_->Connect(pin.Get(), in.Get()))) {
          pin = out;
          if (!ApplyFormat(out.Get(), format)) ReportFormatFailure("设置 YINPIN 格式失败");
        }
      }
    }
    // Added to the graph unconnected, before Render. If Render leaves it unused,
    // RemoveUnconnectedFilters in Start takes it away.
    AddFilter(CreateTimerReviseFilter, "VP TimerRevise Filter");
    // Evaluating Render first means it runs even after an earlier failure, and && rendered keeps
    // that failure.
    rendered = SUCCEEDED(graph_->Render(pin.Get())) && rendered;
  }
  if (ComPtr<IPin> pin = videoPin_) {
    if (params.video) {
      ComPtr<IBaseFilter> compressor;
      if (FindVideoCompressor(graph_.Get(), params.video->fccHandler, compressor.Put()) == S_OK) {
        ComPtr<IPin> in = FirstPin(compressor.Get(), PINDIR_INPUT), out = FirstPin(compressor.Get(), PINDIR_OUTPUT);
        if (in && out && SUCCEEDED(graph_->Connect(pin.Get(), in.Get()))) {
          pin = out;
          ComPtr<IAMVfwCompressDialogs> driver = compressor.As<IAMVfwCompressDialogs>(IID_IAMVfwCompressDialogs);
          // The driver state is sent only when both its pointer and its size are set.
          if (driver && params.video->state && params.video->stateSize)
            driver->SendDriverMessage(ICM_SETSTATE, reinterpret_cast<std::intptr_t>(params.video->state),
                                      static_cast<std::intptr_t>(params.video->stateSize));
          if (ComPtr<IAMVideoCompression> compression = out.As<IAMVideoCompression>(IID_IAMVideoCompression))
            compression->put_Quality(params.quality * 0.0001);
          // The settings change the encoder's parameters: the output is connected anew later.
        }
      }
    }
    AddFilter(CreateTimerReviseFilter, "VP TimerRevise Filter");
    rendered = SUCCEEDED(graph_->Render(pin.Get())) && rendered;
  }
  return rendered ? 0 : Failure(SourceNotRendered, "a stream of the source does not reach the multiplexer");
}

bool CAviConverter::ReadProgress(LONGLONG* current, LONGLONG* total) {
  if (!muxSeeking_) return false;
  // A failed duration gives total 0. GetProgress then reports 0 unless an end time is set.
  muxSeeking_->GetCurrentPosition(current);
  if (FAILED(muxSeeking_->GetDuration(total))) *total = 0;
  return true;
}
