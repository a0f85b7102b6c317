/*
 * Builds the MP3 branch of a conversion graph: a writer for the target, a PCM stage after the
 * source's sound pin, and a system compressor whose tag matches the chosen MPEG Layer-3 format.
 * BuildOutput reports each missing piece through Failure and returns 0 once the sound renders
 * through that compressor. ReadProgress reads the writer's progress interface, queried during the
 * build.
 */
#include <cstring>

#include "converter/filters/mp3_dest_filter.h"
#include "converter/jobs/converter.h"
#include "platform/media/base/base_filter.h"
#include "converter/jobs/graph_helpers.h"

int CMp3Converter::BuildOutput() {
  ComPtr<IBaseFilter> dest = AddFilter(CreateMp3DestFilter, "VP Mp3 Dest");
  if (!dest) return Failure(GraphNotCreated, "no MP3 writer");
  // The result is ignored: without the interface progress_ stays null and ReadProgress returns
  // false.
  dest->QueryInterface(IID_IWriterProgress, progress_.PutVoid());
  // The target is opened before the sound check, so an unwritable target reports GraphNotRunning
  // even for a silent source.
  if (!SetFileName(dest.Get())) return Failure(GraphNotRunning, "cannot create the target");
  if (!audioPin_) return Failure(SourceNotRendered, "the source has no sound stream");
  Mp3JobParams params;
  // Params shorter than the record leave the format null, which fails below.
  if (Params().size() >= sizeof params) std::memcpy(&params, Params().data(), sizeof params);
  const std::vector<BYTE> format =
      params.format ? CopyWaveFormat(params.format, sizeof(WAVEFORMATEX) + params.format->cbSize) : std::vector<BYTE>();
  // Without an encoder the file would hold raw PCM under an .mp3 name.
  if (format.empty()) return Failure(SourceNotRendered, "no MP3 format chosen");
  ComPtr<IPin> pin = audioPin_;
  InsertPcmStage(&pin, *params.format);
  ComPtr<IBaseFilter> compressor;
  // The matched compressor stays in the graph, disconnected. The check on its output pin below
  // confirms that Render went through it.
  if (FindAudioCompressor(graph_.Get(), pin.Get(), params.format->wFormatTag, compressor.Put()) != S_OK)
    return Failure(SourceNotRendered, "no encoder takes the source's sound");
  if (FAILED(graph_->Render(pin.Get()))) return Failure(SourceNotRendered, "the sound does not reach the writer");
  ComPtr<IPin> out = FirstPin(compressor.Get(), PINDIR_OUTPUT);
  ComPtr<IPin> peer;
  if (!out || FAILED(out->ConnectedTo(peer.Put()))) return Failure(SourceNotRendered, "the encoder refused the sound");
  // A format that cannot be applied is only reported; the build still returns 0.
  if (!ApplyFormat(out.Get(), format)) ReportFormatFailure("设置 MP3 格式失败");
  return 0;
}

bool CMp3Converter::ReadProgress(LONGLONG* current, LONGLONG* total) {
  return progress_ && SUCCEEDED(progress_->GetProgress(current, total));
}
