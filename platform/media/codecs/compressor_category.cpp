/*
 * Builds the entries of the audio and video compressor categories, and creates the two writer
 * filters by identifier. Each entry copies what identifies its filter, so every call to bind makes
 * a new filter. Audio entries come one per format tag of each listed driver, and video entries one
 * per compressor the lookup accepts.
 */
#include "platform/media/codecs/compressor_category.h"

#include "platform/media/codecs/audio_codecs.h"
#include "platform/media/codecs/audio_compressor.h"
#include "platform/media/codecs/video_codecs.h"
#include "platform/media/codecs/video_compressor.h"
#include "platform/media/writers/avi_mux.h"
#include "platform/media/writers/file_writer.h"

std::vector<CategoryMoniker> EnumerateCategory(const CLSID& category, const EncoderLookup& has) {
  std::vector<CategoryMoniker> out;
  if (category == CLSID_AudioCompressorCategory) {
    for (const AudioDriverEntry& driver : EnumerateAudioDrivers(has))
      for (const AudioFormatTagEntry& tag : driver.tags) {
        const WORD id = tag.tag;
        std::string name = tag.name;
        // The tag and name are captured by value, so the entry stays usable after the driver list
        // is gone.
        out.push_back({name, [id, name] { return CAudioCompressor::Create(id, name); }});
      }
  } else if (category == CLSID_VideoCompressorCategory) {
    for (const VideoCompressorSpec* spec : EnumerateVideoCompressors(has))
      out.push_back({spec->description, [spec] { return CVideoCompressor::Create(*spec); }});
  }
  return out;
}

ComPtr<IBaseFilter> CreateWriterFilter(const CLSID& clsid) {
  if (clsid == CLSID_FileWriter) return CFileWriter::Create();
  if (clsid == CLSID_AviDest) return CAviMux::Create();
  return {};
}
