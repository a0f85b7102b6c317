/*
 * Streams a MIDI file as PCM from one output pin. Load unwraps and parses the file up front to get
 * its duration, and keeps its bytes. Pause starts a streaming thread and Stop ends it; Seek ends
 * it with a flush and starts it again at the target. The thread starts the synthesiser at the tick
 * of its start position and renders fixed-size blocks up to the duration, stamping each relative
 * to that position and scaled by the rate. The pin answers seeking through the filter.
 */
#include "platform/media/ffmpeg/midi_source.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include <unistd.h>

namespace {
constexpr const char* kSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
constexpr int kChunkFrames = 4410;  // 100 ms per delivered sample
constexpr REFERENCE_TIME kMidiSourceUnits = 10'000'000;

DWORD ReadLe32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<DWORD>(p[3]) << 24); }

std::string LowerExtension(const std::string& path) {
  const auto dot = path.find_last_of('.');
  if (dot == std::string::npos) return {};
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

const char* SoundFontPath() {
  // When the environment variable is set, it replaces the default sound font path.
  const char* font = std::getenv("MORVANE_SOUNDFONT");
  return font ? font : kSoundFont;
}

}  // namespace

std::optional<std::vector<BYTE>> UnwrapMidiFile(const std::vector<BYTE>& bytes) {
  if (bytes.size() >= 14 && std::memcmp(bytes.data(), "MThd", 4) == 0) return bytes;
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "RMID", 4) != 0)
    return std::nullopt;
  std::size_t offset = 12;
  while (offset + 8 <= bytes.size()) {
    const DWORD size = ReadLe32(bytes.data() + offset + 4);
    const std::size_t body = offset + 8;
    if (size > bytes.size() - body) return std::nullopt;  // a chunk that runs past the end
    if (std::memcmp(bytes.data() + offset, "data", 4) == 0) {
      std::vector<BYTE> smf(bytes.begin() + static_cast<std::ptrdiff_t>(body),
                            bytes.begin() + static_cast<std::ptrdiff_t>(body + size));
      if (smf.size() >= 14 && std::memcmp(smf.data(), "MThd", 4) == 0) return smf;
      return std::nullopt;
    }
    // RIFF chunk bodies are padded to an even length: a 5-byte chunk is followed by one pad byte,
    // so the next header starts 6 bytes after the body.
    offset = body + size + (size & 1);
  }
  return std::nullopt;
}

// Either signature, or else the extension alone, marks a file as a candidate; Load still decides
// by its contents.
bool LooksLikeMidi(const std::string& path, const std::vector<BYTE>& head) {
  if (head.size() >= 4 && std::memcmp(head.data(), "MThd", 4) == 0) return true;
  if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "RMID", 4) == 0)
    return true;
  const std::string ext = LowerExtension(path);
  return ext == "mid" || ext == "midi" || ext == "rmi";
}

// ---- output pin ----

CMidiOutputPin::CMidiOutputPin(CMidiSource* source) : CBaseOutputPin(source, "Output"), source_(source) {}

HRESULT CMidiOutputPin::QueryInterface(REFIID iid, void** out) {
  if (out && iid == IID_IMediaSeeking) {
    *out = static_cast<IMediaSeeking*>(this);
    AddRef();
    return S_OK;
  }
  return CBasePin::QueryInterface(iid, out);
}

HRESULT CMidiOutputPin::CheckMediaType(const CMediaType& mt) {
  return mt == MakePcmType(2, CMidiSource::kRate, 16) ? S_OK : VFW_E_TYPE_NOT_ACCEPTED;
}

HRESULT CMidiOutputPin::GetMediaType(int position, CMediaType* mt) {
  if (position != 0) return S_FALSE;
  *mt = MakePcmType(2, CMidiSource::kRate, 16);
  return S_OK;
}

HRESULT CMidiOutputPin::DecideBufferSize(LONG* count, LONG* size) {
  *count = 0;
  *size = kChunkFrames * 4;
  return S_OK;
}

HRESULT CMidiOutputPin::GetCapabilities(DWORD* c) {
  if (!c) return E_POINTER;
  *c = AM_SEEKING_CanSeekAbsolute | AM_SEEKING_CanGetDuration | AM_SEEKING_CanGetCurrentPos;
  return S_OK;
}
HRESULT CMidiOutputPin::GetDuration(LONGLONG* d) {
  if (!d) return E_POINTER;
  *d = source_->Duration();
  return S_OK;
}
HRESULT CMidiOutputPin::GetCurrentPosition(LONGLONG* p) {
  if (!p) return E_POINTER;
  *p = source_->Position();
  return S_OK;
}
HRESULT CMidiOutputPin::GetStopPosition(LONGLONG* s) { return GetDuration(s); }
HRESULT CMidiOutputPin::SetPositions(LONGLONG* current, DWORD flags, LONGLONG*, DWORD) {
  const DWORD how = flags & AM_SEEKING_PositioningBitsMask;
  if (how == AM_SEEKING_NoPositioning) return S_OK;
  if (!current) return E_POINTER;
  // A relative seek is added to the last seek target, which is what Position reports; the result
  // is clamped, so 2 s minus 5 s lands at 0.
  const REFERENCE_TIME target = how == AM_SEEKING_AbsolutePositioning ? *current : source_->Position() + *current;
  return source_->Seek(std::clamp<REFERENCE_TIME>(target, 0, source_->Duration()));
}
HRESULT CMidiOutputPin::SetRate(double rate) {
  // Written this way so that NaN is refused too. The new rate is only stored: a stream already
  // running keeps the rate it started with until the next seek or start.
  if (!(rate > 0.0)) return E_INVALIDARG;
  source_->SetRateValue(rate);
  return S_OK;
}
HRESULT CMidiOutputPin::GetRate(double* rate) {
  if (!rate) return E_POINTER;
  *rate = source_->Rate();
  return S_OK;
}

// ---- the filter ----

CMidiSource::CMidiSource() : CBaseFilter("MIDI Source", CLSID_MidiSource), output_(std::make_unique<CMidiOutputPin>(this)) {}

CMidiSource::~CMidiSource() { StopStreaming(false); }

HRESULT CMidiSource::QueryOther(REFIID iid, void** out) {
  if (iid == IID_IFileSourceFilter) {
    *out = static_cast<IFileSourceFilter*>(this);
    AddRef();
    return S_OK;
  }
  return CBaseFilter::QueryOther(iid, out);
}

CBasePin* CMidiSource::GetPin(int index) { return index == 0 ? output_.get() : nullptr; }

HRESULT CMidiSource::Load(const char* fileName, const CMediaType*) {
  if (!fileName) return E_POINTER;
  std::ifstream in(fileName, std::ios::binary);
  if (!in) return VFW_E_FILE_NOT_FOUND;
  std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto smf = UnwrapMidiFile(bytes);
  if (!smf) return VFW_E_UNSUPPORTED_STREAM;
  std::optional<MidiSong> song = MidiSong::Parse(*smf);
  if (!song || song->Duration() <= 0 || access(SoundFontPath(), R_OK) != 0) return VFW_E_UNSUPPORTED_STREAM;
  // The members change only after every check has passed, so a failed load leaves the previous
  // file in place.
  CAutoLock lock(&filterLock_);
  smf_ = std::move(*smf);
  song_ = std::move(song);
  path_ = fileName;
  return S_OK;
}

HRESULT CMidiSource::GetCurFile(std::string* fileName, CMediaType* mt) {
  if (!fileName) return E_POINTER;
  *fileName = path_;
  if (mt) *mt = CMediaType(MEDIATYPE_Midi, MEDIASUBTYPE_NULL);
  return S_OK;
}

REFERENCE_TIME CMidiSource::Duration() const { return song_ ? song_->Duration() : 0; }

HRESULT CMidiSource::Pause() {
  // Streaming begins only on leaving Stopped; a pause from Running leaves the thread going.
  const bool starting = CurrentState() == State_Stopped;
  HRESULT hr = CBaseFilter::Pause();
  if (SUCCEEDED(hr) && starting) StartStreaming();
  return hr;
}

HRESULT CMidiSource::Stop() {
  HRESULT hr = CBaseFilter::Stop();
  StopStreaming(false);
  return hr;
}

HRESULT CMidiSource::Seek(REFERENCE_TIME target) {
  // When stopped, only the position is stored, for the next Pause to use; when active, the stream
  // is flushed and joined, then restarted from the target.
  const bool active = CurrentState() != State_Stopped;
  if (active) StopStreaming(true);
  position_ = target;
  if (active) StartStreaming();
  return S_OK;
}

void CMidiSource::StartStreaming() {
  std::lock_guard lock(streamingMutex_);
  if (streaming_ || !output_->IsConnected()) return;
  quit_ = false;
  // Position and rate are copied, so the thread works with the values it started with.
  const REFERENCE_TIME from = position_;
  const double rate = rate_;
  thread_ = std::thread([this, from, rate] { StreamLoop(from, rate); });
  streaming_ = true;
}

void CMidiSource::StopStreaming(bool flush) {
  std::lock_guard lock(streamingMutex_);
  if (!streaming_) return;
  // The flush begins before the join and ends after it, so samples the thread delivers while
  // winding down are dropped downstream.
  if (flush) output_->DeliverBeginFlush();
  quit_ = true;
  if (thread_.joinable()) thread_.join();
  if (flush) output_->DeliverEndFlush();
  streaming_ = false;
}

void CMidiSource::StreamLoop(REFERENCE_TIME from, double rate) {
  output_->DeliverNewSegment(from, Duration(), rate);
  // The song's end in frames, from the 100 ns duration: 12.5 s gives 551,250.
  const std::size_t frames = static_cast<std::size_t>(Duration() * kRate / kMidiSourceUnits);
  std::size_t frame = static_cast<std::size_t>(from * kRate / kMidiSourceUnits);
  if (!synth_) synth_ = NewMidiSynthesiser(kRate, SoundFontPath());
  if (!synth_ || !synth_->StartSong(smf_, song_ ? song_->TickAt(from) : 0)) {
    NotifyEvent(EC_ERRORABORT, VFW_E_UNSUPPORTED_STREAM, 0);
    output_->DeliverEndOfStream();
    return;
  }
  std::vector<std::int16_t> block(static_cast<std::size_t>(kChunkFrames) * 2);
  while (!quit_ && frame < frames) {
    const std::size_t n = std::min<std::size_t>(kChunkFrames, frames - frame);
    synth_->Render(block.data(), static_cast<int>(n));
    // Times are relative to the start position and divided by the rate: frame 88,200 (2 s) after a
    // seek to 1 s at rate 2 starts at 5,000,000 and lasts 4410 frames, 1,000,000 units, halved to
    // 500,000.
    REFERENCE_TIME start = static_cast<REFERENCE_TIME>(
        static_cast<double>(static_cast<REFERENCE_TIME>(frame) * kMidiSourceUnits / kRate - from) / rate);
    REFERENCE_TIME stop = start + static_cast<REFERENCE_TIME>(static_cast<double>(n) * kMidiSourceUnits / kRate / rate);
    const HRESULT hr = output_->DeliverBytes(reinterpret_cast<const BYTE*>(block.data()), static_cast<LONG>(n * 4),
                                             &start, &stop, true);
    if (hr != S_OK) {
      // A failure caused by quitting, a flush or a stop ends the thread quietly, without an end of
      // stream.
      if (quit_ || IsFlushOrStopResult(hr)) return;  // flushing or stopping
      // The filters downstream failed: the graph hears of it, and the stream ends here.
      NotifyEvent(EC_ERRORABORT, hr, 0);
      output_->DeliverEndOfStream();
      return;
    }
    frame += n;
  }
  // A stream cut short by quitting sends no end of stream; one that reached the duration does.
  if (!quit_) output_->DeliverEndOfStream();
}
