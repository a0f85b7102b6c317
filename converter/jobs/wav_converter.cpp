/*
 * Builds the WAVE branch of a conversion graph: a wave writer followed by a file writer that holds
 * the target name. With advanced options it places a system PCM compressor after the sound pin,
 * renders, and then sets the PCM format from the options on the compressor's output pins.
 * ReadProgress reads the wave writer's progress interface queried during the build.
 */
#include <cstring>

#include "converter/filters/wave_dest_filter.h"
#include "converter/jobs/converter.h"
#include "platform/media/base/base_filter.h"
#include "converter/jobs/graph_helpers.h"
#include "platform/media/codecs/compressor_category.h"

int CWavConverter::BuildOutput() {
  ComPtr<IBaseFilter> dest = AddFilter(CreateWaveDestFilter, "VP Wave Dest");
  if (!dest) return Failure(GraphNotCreated, "no WAVE writer");
  dest->QueryInterface(IID_IWriterProgress, progress_.PutVoid());
  // The wave writer formats the data, and the separate file writer takes the file name.
  ComPtr<IBaseFilter> writer = AddFilter(CreateWriterFilter(CLSID_FileWriter), "File Writer");
  if (!writer) return Failure(GraphNotCreated, "no file writer");
  if (!SetFileName(writer.Get())) return Failure(GraphNotRunning, "cannot create the target");
  // Without sound there is nothing to write.
  if (!audioPin_) return Failure(SourceNotRendered, "the source has no sound stream");
  WavOptions options;
  // The comma expression copies the options only when the params are large enough; otherwise
  // advanced stays false and the defaults remain.
  const bool advanced = Params().size() >= sizeof options && (std::memcpy(&options, Params().data(), sizeof options), options.useAdvanced != 0);
  ComPtr<IBaseFilter> pcm;
  // The result is ignored: with no PCM compressor, pcm stays null and the sound keeps the
  // decoder's format.
  if (advanced) FindAudioCompressor(graph_.Get(), audioPin_.Get(), WAVE_FORMAT_PCM, pcm.Put());
  if (FAILED(graph_->Render(audioPin_.Get()))) return Failure(SourceNotRendered, "the sound does not reach the writer");
  if (pcm) {
    WAVEFORMATEX f;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = static_cast<WORD>(options.channels);
    f.nSamplesPerSec = options.samplesPerSec;
    f.wBitsPerSample = static_cast<WORD>(options.bitsPerSample);
    // The defaults (2 channels, 16 bits, 44100 Hz) give nBlockAlign 4 and nAvgBytesPerSec 176400;
    // {1, 1, 8000, 8} gives 1 and 8000.
    f.nBlockAlign = static_cast<WORD>(f.nChannels * f.wBitsPerSample / 8);
    f.nAvgBytesPerSec = f.nBlockAlign * f.nSamplesPerSec;
    std::vector<BYTE> bytes(sizeof f);
    std::memcpy(bytes.data(), &f, sizeof f);
    for (auto& pin : PinsOf(pcm.Get()))
      if (DirectionOf(pin.Get()) == PINDIR_OUTPUT && !ApplyFormat(pin.Get(), bytes)) ReportFormatFailure("设置 PCM 格式失败");
  }
  return 0;
}

bool CWavConverter::ReadProgress(LONGLONG* current, LONGLONG* total) {
  return progress_ && SUCCEEDED(progress_->GetProgress(current, total));
}
