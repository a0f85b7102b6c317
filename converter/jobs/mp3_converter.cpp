#include <cstring>

#include "converter/filters/mp3_dest_filter.h"
#include "converter/jobs/converter.h"
#include "platform/media/base/base_filter.h"
#include "converter/jobs/graph_helpers.h"

int CMp3Converter::BuildOutput() {
  ComPtr<IBaseFilter> dest = AddFilter(CreateMp3DestFilter, "VP Mp3 Dest");
  if (!dest) return GraphNotCreated;
  dest->QueryInterface(IID_IWriterProgress, progress_.PutVoid());
  if (!SetFileName(dest.Get())) return GraphNotRunning;
  if (!audioPin_) return SourceNotRendered;
  Mp3JobParams params;
  if (Params().size() >= sizeof params) std::memcpy(&params, Params().data(), sizeof params);
  const std::vector<BYTE> format =
      params.format ? CopyWaveFormat(params.format, sizeof(WAVEFORMATEX) + params.format->cbSize) : std::vector<BYTE>();
  // Without an encoder the file would hold raw PCM under an .mp3 name.
  if (format.empty()) return SourceNotRendered;
  ComPtr<IPin> pin = audioPin_;
  InsertPcmStage(&pin, *params.format);
  ComPtr<IBaseFilter> compressor;
  if (FindAudioCompressor(graph_.Get(), pin.Get(), params.format->wFormatTag, compressor.Put()) != S_OK)
    return SourceNotRendered;
  if (FAILED(graph_->Render(pin.Get()))) return SourceNotRendered;
  ComPtr<IPin> out = FirstPin(compressor.Get(), PINDIR_OUTPUT);
  ComPtr<IPin> peer;
  if (!out || FAILED(out->ConnectedTo(peer.Put()))) return SourceNotRendered;
  if (!ApplyFormat(out.Get(), format)) ReportFormatFailure("设置 MP3 格式失败");
  return 0;
}

bool CMp3Converter::ReadProgress(LONGLONG* current, LONGLONG* total) {
  return progress_ && SUCCEEDED(progress_->GetProgress(current, total));
}
