/*
 * Holds the fixed table of video compressors, built once on first use, and the lookups over it.
 * The two enumerations filter the table, one by encoder name and one by a predicate per spec. Both
 * keep table order and return pointers into the static table, which stay valid for the whole
 * process. FourCC lookups ignore ASCII letter case. MakeCompressorInfo and DefaultOptionValues
 * derive an information block and a set of starting option values from one entry.
 */
#include "platform/media/codecs/video_codecs.h"

#include <array>

namespace {

// Rate mode is 0..1 and starts at 0, meaning quality. Data rate is 16..50000 kbit/s and starts at
// the given value. Key interval is 0..1000 frames.
std::vector<CodecOptionSpec> RateOptions(int dataRate, int keyInterval) {
  return {
      {kOptionRateMode, "码率控制方式", 0, 1, 0, {"画质优先", "固定码率"}},
      {kOptionDataRate, "码率 (kbit/s)", 16, 50000, dataRate},
      {kOptionKeyInterval, "关键帧间隔 (帧)", 0, 1000, keyInterval},
  };
}

const std::vector<VideoCompressorSpec>& Table() {
  // A function-local static is initialized once, even when called from several threads.
  static const std::vector<VideoCompressorSpec> table = [] {
    const DWORD temporal = VIDCF_QUALITY | VIDCF_TEMPORAL | VIDCF_CRUNCH;
    std::vector<VideoCompressorSpec> t;
    // DIV3 and DIV4 write the same bitstream; DIV3 favours quality, DIV4 fast motion.
    t.push_back({MakeFourCC('D', 'I', 'V', '3'), "msmpeg4", "DIV3", "MPEG-4 V3 (DIV3)", temporal, QualityScale::QScale,
                 RateOptions(3000, 100)});
    t.push_back({MakeFourCC('D', 'I', 'V', '4'), "msmpeg4", "DIV4", "MPEG-4 V3 (DIV4)", temporal, QualityScale::QScale,
                 RateOptions(1800, 250)});
    t.push_back({MakeFourCC('M', 'P', '4', '2'), "msmpeg4v2", "MP42", "MPEG-4 V2 (MP42)", temporal, QualityScale::QScale,
                 RateOptions(1800, 250)});
    t.push_back({MakeFourCC('X', 'V', 'I', 'D'), "mpeg4", "XVID", "MPEG-4 Part 2 (XVID)", temporal, QualityScale::QScale,
                 RateOptions(1800, 250)});
    auto h264 = RateOptions(2000, 250);
    // The preset indices 0..8 name the same presets, in the same order, as the array OpenEncoderAt
    // indexes, and the default 5 is "medium".
    h264.push_back({kOptionPreset, "编码速度", 0, 8, 5,
                    {"ultrafast", "superfast", "veryfast", "faster", "fast", "medium", "slow", "slower", "veryslow"}});
    t.push_back({MakeFourCC('H', '2', '6', '4'), "libx264", "H264", "H.264 (H264)", temporal, QualityScale::Crf, h264});
    // MJPG and HFYU have no options, so ShowDialog reports no dialog for them and SetKeyFrameRate
    // returns E_NOTIMPL.
    t.push_back({MakeFourCC('M', 'J', 'P', 'G'), "mjpeg", "MJPG", "Motion JPEG (MJPG)", VIDCF_QUALITY, QualityScale::QScale,
                 {}});
    // MSVC and cvid offer only the key interval, starting at 15 frames.
    t.push_back({MakeFourCC('M', 'S', 'V', 'C'), "msvideo1", "MSVC", "Video 1 (MSVC)", VIDCF_TEMPORAL, QualityScale::None,
                 {{kOptionKeyInterval, "关键帧间隔 (帧)", 0, 1000, 15}}});
    t.push_back({MakeFourCC('c', 'v', 'i', 'd'), "cinepak", "cvid", "Cinepak (cvid)", VIDCF_TEMPORAL, QualityScale::None,
                 {{kOptionKeyInterval, "关键帧间隔 (帧)", 0, 1000, 15}}});
    t.push_back({MakeFourCC('H', 'F', 'Y', 'U'), "huffyuv", "HFYU", "Huffyuv (HFYU)", 0, QualityScale::None, {}});
    return t;
  }();
  return table;
}

// Folds only the ASCII capitals; every other byte is left as it is.
BYTE Lower(BYTE c) { return c >= 'A' && c <= 'Z' ? static_cast<BYTE>(c - 'A' + 'a') : c; }

// Each byte is widened to one UTF-16 unit without decoding, so only ASCII text comes through
// unchanged. The text is cut at capacity - 1 units and always terminated. For example, 20
// characters into 16 units leave 15 characters and a 0.
void CopyText(char16_t* out, std::size_t capacity, const char* text) {
  std::size_t i = 0;
  for (; text[i] && i + 1 < capacity; ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(text[i]));
  out[i] = 0;
}

}  // namespace

std::span<const VideoCompressorSpec> KnownVideoCompressors() { return Table(); }

std::vector<const VideoCompressorSpec*> EnumerateVideoCompressors(const EncoderLookup& has) {
  std::vector<const VideoCompressorSpec*> out;
  for (const auto& spec : Table())
    if (has && has(spec.encoder)) out.push_back(&spec);
  return out;
}

std::vector<const VideoCompressorSpec*> EnumerateVideoCompressorsWhere(
    const std::function<bool(const VideoCompressorSpec&)>& installed) {
  std::vector<const VideoCompressorSpec*> out;
  for (const auto& spec : Table())
    if (installed && installed(spec)) out.push_back(&spec);
  return out;
}

// Compares each of the four bytes after case folding, so 'cvid' equals 'CVID'.
bool SameFourCC(DWORD a, DWORD b) {
  for (int i = 0; i < 4; ++i)
    if (Lower(static_cast<BYTE>(a >> (8 * i))) != Lower(static_cast<BYTE>(b >> (8 * i)))) return false;
  return true;
}

const VideoCompressorSpec* FindVideoCompressorSpec(DWORD fourcc) {
  for (const auto& spec : Table())
    if (SameFourCC(spec.fourcc, fourcc)) return &spec;
  return nullptr;
}

ICINFO MakeCompressorInfo(const VideoCompressorSpec& spec) {
  ICINFO info;
  info.fccHandler = spec.fourcc;
  info.dwFlags = spec.flags;
  // The version is fixed at 1; the names are copied as ASCII through CopyText.
  info.dwVersion = 1;
  CopyText(info.szName, std::size(info.szName), spec.name);
  CopyText(info.szDescription, std::size(info.szDescription), spec.description);
  CopyText(info.szDriver, std::size(info.szDriver), spec.encoder);
  return info;
}

// Each option starts at its fallback value. A spec with no options gives an empty map.
CodecOptionValues DefaultOptionValues(const VideoCompressorSpec& spec) {
  CodecOptionValues values;
  for (const auto& o : spec.options) values[o.key] = o.fallback;
  return values;
}
