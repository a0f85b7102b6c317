/*
 * Registers, at most once per process, the filters that graphs build from: file, network and MIDI
 * sources, the FFmpeg demultiplexer and decoders, renderers, a colour converter, and MPEG-1
 * variants limited to one stream format or a few codecs. Each registration carries a class
 * identifier, name, merit, accepted input major types and a factory; sources also carry a
 * predicate deciding whether they open a given path. CreateFilterGraph makes sure registration has
 * run before it builds a graph.
 */
#include "platform/media/ffmpeg/standard_filters.h"

#include <mutex>

#include "platform/media/base/async_reader.h"
#include "platform/media/base/network_address.h"
#include "platform/media/ffmpeg/audio_decoder.h"
#include "platform/media/ffmpeg/colour_converter.h"
#include "platform/media/ffmpeg/demux_filter.h"
#include "platform/media/ffmpeg/ffmpeg_log.h"
#include "platform/media/ffmpeg/midi_source.h"
#include "platform/media/ffmpeg/video_decoder.h"
#include "platform/media/render/audio_renderer.h"
#include "platform/media/render/video_renderer.h"

namespace platform::media {
namespace {
template <typename Filter>
FilterRegistration Entry(const CLSID& clsid, const char* name, DWORD merit, std::vector<GUID> majors) {
  FilterRegistration r;
  r.clsid = clsid;
  r.name = name;
  r.merit = merit;
  r.inputMajorTypes = std::move(majors);
  r.create = [] { return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(new Filter())); };
  return r;
}
template <typename Filter, typename Restriction>
FilterRegistration Restricted(const CLSID& clsid, const char* name, Restriction restriction) {
  FilterRegistration r;
  r.clsid = clsid;
  r.name = name;
  r.merit = MERIT_DO_NOT_USE;
  // The factory hands the restriction, name and identifier to the filter's constructor, so each
  // instance knows what it is limited to.
  r.create = [clsid, name, restriction] {
    return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(new Filter(name, clsid, restriction)));
  };
  return r;
}

void RegisterMpeg1Filters(CFilterRegistry& reg) {
  // The demultiplexer is limited by a format name string, the decoders by lists of codec
  // identifiers.
  reg.Register(Restricted<CFFmpegDemux>(CLSID_Mpeg1StreamSplitter, "MPEG-1 Stream Splitter", std::string("mpeg")));
  reg.Register(Restricted<CFFmpegVideoDecoder>(CLSID_Mpeg1VideoDecoder, "MPEG-1 Video Decoder",
                                               std::vector<int>{AV_CODEC_ID_MPEG1VIDEO}));
  reg.Register(Restricted<CFFmpegAudioDecoder>(CLSID_Mpeg1AudioDecoder, "MPEG-1 Audio Decoder",
                                               std::vector<int>{AV_CODEC_ID_MP1, AV_CODEC_ID_MP2}));
}
}  // namespace

void RegisterStandardFilters() {
  static std::once_flag once;
  // call_once keeps concurrent or repeated callers from registering twice, and FFmpeg's messages
  // are routed before any filter exists.
  std::call_once(once, [] {
    RouteFfmpegMessages();
    CFilterRegistry& reg = CFilterRegistry::Default();
    FilterRegistration midi = Entry<CMidiSource>(CLSID_MidiSource, "MIDI Source", MERIT_NORMAL, {});
    midi.opensFile = LooksLikeMidi;
    reg.Register(midi);
    FilterRegistration file = Entry<CAsyncFileSource>(CLSID_AsyncFileSource, "File Source", MERIT_UNLIKELY, {});
    // The file source takes every path that is not a network address and the network source every
    // one that is, so each path matches exactly one of the two.
    file.opensFile = [](const std::string& path, const std::vector<BYTE>&) { return !IsNetworkAddress(path); };
    reg.Register(file);
    FilterRegistration network;
    network.clsid = CLSID_NetworkSource;
    network.name = "Network Source";
    network.merit = MERIT_NORMAL;
    // The network source is the demultiplexer built in its NetworkSource mode, registered under
    // its own identifier.
    network.create = [] { return ComPtr<IBaseFilter>(static_cast<IBaseFilter*>(new CFFmpegDemux(CFFmpegDemux::NetworkSource{}))); };
    network.opensFile = [](const std::string& path, const std::vector<BYTE>&) { return IsNetworkAddress(path); };
    reg.Register(network);
    reg.Register(Entry<CFFmpegDemux>(CLSID_FFmpegDemux, "Demultiplexer", MERIT_NORMAL, {MEDIATYPE_Stream}));
    reg.Register(Entry<CFFmpegVideoDecoder>(CLSID_FFmpegVideoDecoder, "Video Decoder", MERIT_NORMAL, {MEDIATYPE_Video}));
    reg.Register(Entry<CFFmpegAudioDecoder>(CLSID_FFmpegAudioDecoder, "Audio Decoder", MERIT_NORMAL, {MEDIATYPE_Audio}));
    reg.Register(Entry<CVideoRenderer>(CLSID_VideoRenderer, "Video Renderer", MERIT_NORMAL, {MEDIATYPE_Video}));
    reg.Register(Entry<CAudioRenderer>(CLSID_AudioRenderer, "Audio Renderer", MERIT_NORMAL, {MEDIATYPE_Audio}));
    RegisterMpeg1Filters(reg);
    reg.Register(Entry<CColourConverter>(CLSID_ColourConverter, "Colour Space Converter", MERIT_UNLIKELY, {MEDIATYPE_Video}));
  });
}

ComPtr<IGraphBuilder> CreateFilterGraph() {
  // After the first call, registration returns at once through call_once.
  RegisterStandardFilters();
  return CFilterGraph::Create();
}
}  // namespace platform::media
