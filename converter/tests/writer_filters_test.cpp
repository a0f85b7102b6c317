// The converter's writer filters and the file writer, driven directly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "converter/filters/mp3_dest_filter.h"
#include "converter/filters/timer_revise_filter.h"
#include "platform/base/tests/temp_folder.h"
#include "platform/media/codecs/compressor_category.h"

namespace {

// This hands out media samples from one committed memory allocator. Committing in the constructor
// is needed before GetBuffer can return buffers.
class Samples {
 public:
  Samples() : allocator_(CMemAllocator::Create()) {
    allocator_->SetProperties(0, 64);
    allocator_->Commit();
  }
  // The bytes are copied into a fresh buffer, the data length is set and the times are applied. A
  // null start or stop pointer is passed straight to SetTime. The bytes must fit the allocator's
  // buffer.
  ComPtr<IMediaSample> Make(const std::string& bytes, const REFERENCE_TIME* start, const REFERENCE_TIME* stop) {
    ComPtr<IMediaSample> s;
    allocator_->GetBuffer(s.Put());
    BYTE* p = nullptr;
    s->GetPointer(&p);
    std::copy(bytes.begin(), bytes.end(), p);
    s->SetActualDataLength(static_cast<LONG>(bytes.size()));
    s->SetTime(start, stop);
    return s;
  }

 private:
  // The allocator lives as long as the helper, so the buffers of the samples it hands out stay
  // valid.
  ComPtr<CMemAllocator> allocator_;
};

// Reads the whole file in binary mode. A file that cannot be opened yields an empty string.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Transform returns S_FALSE, meaning drop, for a timed sample whose stop is not greater than the
// last stop passed. A sample without times always passes.
TEST(TimerRevise, DropsSamplesWhoseStopDoesNotGrow) {
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(S_OK, CreateTimerReviseFilter(filter.Put()));
  // The cast goes down through CBaseFilter and CTransInPlaceFilter to reach the revise filter's
  // Transform and state calls.
  auto* revise = static_cast<CTimerReviseFilter*>(static_cast<CTransInPlaceFilter*>(static_cast<CBaseFilter*>(filter.Get())));
  Samples samples;
  struct Step {
    bool timed;
    REFERENCE_TIME start, stop;
    HRESULT expected;
  };
  const Step steps[] = {
      {true, 0, 400, S_OK},      // the first always passes
      {true, 400, 800, S_OK},    // grows
      {true, 500, 800, S_FALSE}, // same stop
      {true, 100, 700, S_FALSE}, // goes back
      {false, 0, 0, S_OK},       // no times: passes and changes nothing
      {true, 800, 1200, S_OK},   // grows again
  };
  for (const Step& s : steps) {
    ComPtr<IMediaSample> sample = samples.Make("x", s.timed ? &s.start : nullptr, s.timed ? &s.stop : nullptr);
    EXPECT_EQ(s.expected, revise->Transform(sample.Get())) << s.start << ".." << s.stop;
  }
  // A new streaming start forgets the last stop.
  revise->Pause();
  revise->Stop();
  // Pause after Stop begins a new streaming run, so a sample ending at 400 passes even though 1200
  // was the last stop.
  revise->Pause();
  const REFERENCE_TIME a = 0, b = 400;
  EXPECT_EQ(S_OK, revise->Transform(samples.Make("x", &a, &b).Get()));
}

// With no file name set, the filter still pauses, runs and accepts samples, but it creates no file
// in the folder.
TEST(Mp3Dest, WithoutANameStreamsAndDropsEverything) {
  TempFolder folder;
  ComPtr<IBaseFilter> filter;
  ASSERT_EQ(S_OK, CreateMp3DestFilter(filter.Put()));
  auto* dest = static_cast<CMp3DestFilter*>(static_cast<CBaseFilter*>(filter.Get()));
  EXPECT_EQ(S_OK, dest->Pause());
  EXPECT_EQ(S_OK, dest->Run(0));
  Samples samples;
  const REFERENCE_TIME t = 5;
  EXPECT_EQ(S_OK, dest->WriteSample(samples.Make("abc", &t, &t).Get()));
  EXPECT_EQ(S_OK, dest->Stop());
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(Mp3Dest, WritesSamplesRawInOrderAndReportsTheLastStart) {
  TempFolder folder;
  const auto path = folder.path() / "x.mp3";
  ComPtr<IBaseFilter> filter;
  CreateMp3DestFilter(filter.Put());
  auto* dest = static_cast<CMp3DestFilter*>(static_cast<CBaseFilter*>(filter.Get()));
  // SetFileName opens the file at once, which is why it already exists while empty.
  ASSERT_EQ(S_OK, dest->SetFileName(path.c_str(), nullptr));
  EXPECT_TRUE(std::filesystem::exists(path));  // created, empty
  // A name that cannot be opened fails and leaves the previous one.
  EXPECT_TRUE(FAILED(dest->SetFileName((folder.path() / "missing" / "y.mp3").c_str(), nullptr)));
  // A 5000-character name also fails to open.
  EXPECT_TRUE(FAILED(dest->SetFileName(std::string(5000, 'n').c_str(), nullptr)));
  EXPECT_EQ(E_POINTER, dest->SetFileName(nullptr, nullptr));
  std::string name;
  // After the failed calls, the current name is still the first path.
  dest->GetCurFile(&name, nullptr);
  EXPECT_EQ(path.string(), name);

  ASSERT_EQ(S_OK, dest->Pause());
  Samples samples;
  const REFERENCE_TIME t1 = 100, t2 = 2600;
  EXPECT_EQ(S_OK, dest->WriteSample(samples.Make("first-", &t1, &t2).Get()));
  // The second sample has a start but no stop.
  EXPECT_EQ(S_OK, dest->WriteSample(samples.Make("second", &t2, nullptr).Get()));
  LONGLONG current = 0, total = 0;
  ComPtr<IWriterProgress> progress;
  ASSERT_EQ(S_OK, filter->QueryInterface(IID_IWriterProgress, progress.PutVoid()));
  // Current is the start of the last sample written (2600). Total is 0 because nothing upstream
  // reports a length.
  progress->GetProgress(&current, &total);
  EXPECT_EQ(2600, current);
  EXPECT_EQ(0, total);  // nothing upstream
  dest->Stop();
  // The sample bytes are written in arrival order with nothing between them.
  EXPECT_EQ("first-second", ReadText(path));
}

TEST(FileWriter, ANameThatCannotBeOpenedFailsPause) {
  TempFolder folder;
  ComPtr<IBaseFilter> writer = CreateWriterFilter(CLSID_FileWriter);
  ComPtr<IFileSinkFilter> sink;
  ASSERT_EQ(S_OK, writer->QueryInterface(IID_IFileSinkFilter, sink.PutVoid()));
  // SetFileName accepts a path in a folder that does not exist. The failure only shows up when
  // Pause tries to open it.
  ASSERT_EQ(S_OK, sink->SetFileName((folder.path() / "missing" / "out.avi").c_str(), nullptr));
  EXPECT_TRUE(FAILED(writer->Pause()));
  FILTER_STATE state;
  writer->GetState(0, &state);
  // A failed Pause leaves the filter stopped.
  EXPECT_EQ(State_Stopped, state);
}

TEST(FileWriter, KeepsTheFileForStreamWritesAfterStop) {
  TempFolder folder;
  const auto path = folder.path() / "out.bin";
  ComPtr<IBaseFilter> writer = CreateWriterFilter(CLSID_FileWriter);
  ComPtr<IFileSinkFilter> sink;
  writer->QueryInterface(IID_IFileSinkFilter, sink.PutVoid());
  sink->SetFileName(path.c_str(), nullptr);
  ASSERT_EQ(S_OK, writer->Pause());
  ComPtr<IEnumPins> pins;
  writer->EnumPins(pins.Put());
  ComPtr<IPin> in;
  ULONG got = 0;
  pins->Next(1, in.Put(), &got);
  ComPtr<IStream> stream;
  ASSERT_EQ(S_OK, in->QueryInterface(IID_IStream, stream.PutVoid()));
  ULONG written = 0;
  // The write starts at offset 4, leaving the first four bytes for a later header, so the file
  // becomes 8 bytes long.
  ASSERT_EQ(S_OK, stream->Seek(4, STREAM_SEEK_SET, nullptr));
  EXPECT_EQ(S_OK, stream->Write("WXYZ", 4, &written));
  writer->Stop();
  // After the stop the file is still there for a header.
  ULONGLONG at = 0;
  // Seeking 8 bytes back from the end of the 8-byte file reaches offset 0, even after Stop.
  ASSERT_EQ(S_OK, stream->Seek(-8, STREAM_SEEK_END, &at));
  EXPECT_EQ(0u, at);
  EXPECT_EQ(S_OK, stream->Write("HEAD", 4, &written));
  EXPECT_EQ(4u, written);
  // A negative absolute position is rejected with E_INVALIDARG.
  EXPECT_EQ(E_INVALIDARG, stream->Seek(-1, STREAM_SEEK_SET, nullptr));
  // The writer, enumerator, pin and stream are all released before the file is read back.
  writer.Reset();
  in.Reset();
  stream.Reset();
  pins.Reset();
  EXPECT_EQ("HEADWXYZ", ReadText(path));
}

}  // namespace
