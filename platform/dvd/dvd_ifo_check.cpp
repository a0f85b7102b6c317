/*
 * Validates the raw bytes of a DVD-Video information file and, when they pass, extracts its
 * navigation into the model structs. IfoBytes wraps the bytes and bounds-checks every read,
 * throwing a Fault when one falls past the end. The check functions follow the management table's
 * sector pointers through TableAt into the program chain, menu, title, chapter and other tables,
 * and call Fail on any inconsistency. Run catches the Fault and returns its message, so each
 * public entry point gives an empty string on success and fills its output only then.
 */
#include "platform/dvd/dvd_ifo_check.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace platform::dvd {
namespace {

// Table pointers count in these sectors: sector 3 begins at byte 6144.
constexpr std::size_t kSector = 2048;
constexpr std::size_t kPgcSize = 236;
constexpr std::size_t kCellPlaybackSize = 24;
constexpr std::size_t kCellPositionSize = 4;
constexpr std::size_t kCommandSize = 8;

// Thrown only by Fail and caught only by Run. It is not a std::exception, so no other handler in
// the file catches it.
struct Fault {
  std::string what;
};

[[noreturn]] void Fail(std::string what) { throw Fault{std::move(what)}; }

// Big-endian fields of the file; every read is checked against the file's end, since the
// libraries read each table and record from the file at the offsets the file gives.
class IfoBytes {
 public:
  explicit IfoBytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  // Comparing count against size - at, after checking at <= size, keeps at + count from
  // overflowing. For example, size 100, at 98 and count 4 fails because 4 > 2.
  void Need(std::size_t at, std::size_t count, const char* what) const {
    if (at > bytes_.size() || count > bytes_.size() - at) Fail(std::string(what) + " lies past the end of the file");
  }
  std::uint8_t U8(std::size_t at) const {
    Need(at, 1, "a field");
    return bytes_[at];
  }
  std::uint16_t U16(std::size_t at) const {
    Need(at, 2, "a field");
    // Big-endian: bytes 0x01 0x02 give 0x0102 = 258.
    return static_cast<std::uint16_t>(bytes_[at] << 8 | bytes_[at + 1]);
  }
  std::uint32_t U32(std::size_t at) const {
    Need(at, 4, "a field");
    return static_cast<std::uint32_t>(bytes_[at]) << 24 | static_cast<std::uint32_t>(bytes_[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes_[at + 2]) << 8 | bytes_[at + 3];
  }
  std::size_t size() const { return bytes_.size(); }
  // A file shorter than the identifier gives false, not a failed read.
  bool StartsWith(const char* text) const {
    const std::size_t n = std::strlen(text);
    return bytes_.size() >= n && std::memcmp(bytes_.data(), text, n) == 0;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// A table the management table points to by sector: its start, checked to have its header
// and its whole length (last byte + 1, from the field at lastByteAt) in the file.
std::size_t TableAt(const IfoBytes& file, std::uint32_t sector, std::size_t lastByteAt, std::size_t headerSize,
                    const char* what) {
  const std::size_t start = static_cast<std::size_t>(sector) * kSector;
  file.Need(start, headerSize, what);
  // The length field holds the last byte's offset, so 0x7ff means 2048 bytes. The first Need
  // covered only the header; the second covers the whole table.
  const std::size_t length = static_cast<std::size_t>(file.U32(start + lastByteAt)) + 1;
  if (length < headerSize) Fail(std::string(what) + " is shorter than its header");
  file.Need(start, length, what);
  return start;
}

// A playing time stored as BCD hours, minutes, seconds and frames (the top bit of the frames
// byte: 30 frames a second, else 25), in 90 kHz ticks.
std::int64_t PlayingTicks(const IfoBytes& file, std::size_t at) {
  // The mask picks the tens bits. The frames byte uses 0x30 because its top two bits carry the
  // rate flag.
  const auto bcd = [&](std::size_t n, int mask) { return ((file.U8(at + n) & mask) >> 4) * 10 + (file.U8(at + n) & 0x0f); };
  const std::int64_t seconds = (bcd(0, 0xf0) * 60 + bcd(1, 0xf0)) * 60 + bcd(2, 0xf0);
  const int frames = bcd(3, 0x30);
  // Example: bytes 0x01 0x30 0x15 0xC5 give 1 h 30 min 15 s = 5415 s and 5 frames at 30 fps. That
  // is 5415 * 90000 + 5 * 3000 = 487365000 ticks.
  return seconds * 90000 + frames * (file.U8(at + 3) & 0x80 ? 3000 : 3600);
}

// Each command is 8 consecutive bytes, and every byte goes through U8, so a short table throws
// rather than being read past its end.
std::vector<DvdCommand> Commands(const IfoBytes& file, std::size_t at, std::size_t count) {
  std::vector<DvdCommand> commands(count);
  for (std::size_t n = 0; n < count; ++n)
    for (std::size_t b = 0; b < kCommandSize; ++b) commands[n][b] = file.U8(at + n * kCommandSize + b);
  return commands;
}

// A program chain: its records in the file, programs that start at cells it has, and cells
// whose block mode and type agree (the navigator stops the process on cells that do not).
DvdProgramChain CheckProgramChain(const IfoBytes& file, std::size_t at) {
  file.Need(at, kPgcSize, "a program chain");
  DvdProgramChain chain;
  // The program and cell counts are one byte each, so at most 255.
  const int programs = file.U8(at + 2);
  const int cells = file.U8(at + 3);
  // Each program starts at its own, strictly later cell, so there can be no more programs than
  // cells.
  if (programs > cells) Fail("a program chain has more programs than cells");
  chain.next = file.U16(at + 156);
  chain.previous = file.U16(at + 158);
  chain.goUp = file.U16(at + 160);
  // These offsets are relative to the chain's start; 0 means the table is absent.
  const std::size_t commandsAt = file.U16(at + 228), mapAt = file.U16(at + 230);
  const std::size_t playbackAt = file.U16(at + 232), positionAt = file.U16(at + 234);
  if (commandsAt != 0) {
    const std::size_t table = at + commandsAt;
    const std::size_t pre = file.U16(table), post = file.U16(table + 2), cell = file.U16(table + 4);
    if (pre + post + cell > 255) Fail("a program chain has too many commands");
    // Covers the 8-byte header plus every command. For example, 2 + 1 + 3 commands need 8 + 48 =
    // 56 bytes.
    file.Need(table, 8 + (pre + post + cell) * kCommandSize, "a command table");
    chain.pre = Commands(file, table + 8, pre);
    chain.post = Commands(file, table + 8 + pre * kCommandSize, post);
    chain.cell = Commands(file, table + 8 + (pre + post) * kCommandSize, cell);
  }
  if (programs > 0) {
    if (mapAt == 0) Fail("a program chain has programs but no program map");
    file.Need(at + mapAt, static_cast<std::size_t>(programs), "a program map");
    int previous = 0;
    for (int p = 0; p < programs; ++p) {
      const int cell = file.U8(at + mapAt + p);
      // Program starts must rise strictly and stay within 1..cells. With 4 cells, the map 1,3,4
      // passes; 1,3,3 fails on the repeat.
      if (cell <= previous || cell > cells) Fail("a program starts at a cell the chain does not have");
      chain.programStarts.push_back(cell);
      previous = cell;
    }
  }
  if (cells > 0) {
    if (playbackAt == 0 || positionAt == 0) Fail("a program chain has cells but no cell tables");
    file.Need(at + playbackAt, cells * kCellPlaybackSize, "a cell table");
    file.Need(at + positionAt, cells * kCellPositionSize, "a cell position table");
    for (int c = 0; c < cells; ++c) {
      const std::size_t record = at + playbackAt + c * kCellPlaybackSize;
      const std::uint8_t flags = file.U8(record);
      // The mode is the top two bits and the type the next two. Flags 0x50 give mode 1 and type 1
      // and pass; 0x40 gives mode 1 and type 0 and fails.
      const int mode = flags >> 6, type = (flags >> 4) & 3;
      if (type != (mode == 0 ? 0 : 1)) Fail("a cell's block mode and block type disagree");
      // The first and last sectors are at +8 and +20, the cell command number at +3 and the
      // playing time at +4. Modes 2 and 3 set otherAngle.
      chain.cells.push_back(
          {file.U32(record + 8), file.U32(record + 20), file.U8(record + 3), PlayingTicks(file, record + 4), mode >= 2});
    }
  }
  return chain;
}

// A program chain table (titles of a title set, or one language's menus) at `start`.
std::vector<DvdProgramChain> CheckProgramChainTable(const IfoBytes& file, std::size_t start) {
  file.Need(start, 8, "a program chain table");
  const std::size_t count = file.U16(start);
  // Each 8-byte entry holds the menu entry byte at +0 and, at +4, the chain's offset from the
  // table start.
  if (count >= 10000) Fail("a program chain table is too long");
  file.Need(start + 8, count * 8, "a program chain table");
  std::vector<DvdProgramChain> chains;
  for (std::size_t n = 0; n < count; ++n) {
    chains.push_back(CheckProgramChain(file, start + file.U32(start + 8 + n * 8 + 4)));
    // Set after the chain is built, because CheckProgramChain does not read this byte.
    chains.back().entry = file.U8(start + 8 + n * 8);
  }
  return chains;
}

// Menus by language: each language unit holds a program chain table.
std::vector<DvdMenuLanguage> CheckMenuTable(const IfoBytes& file, std::uint32_t sector) {
  // An empty result is what the model reads as having no menus.
  if (sector == 0) return {};
  const std::size_t start = TableAt(file, sector, 4, 8, "the menu table");
  const std::size_t languages = file.U16(start);
  // Each 8-byte language unit holds its code at +0 and, at +4, the offset of its program chain
  // table from the menu table start.
  if (languages >= 100) Fail("the menu table has too many languages");
  file.Need(start + 8, languages * 8, "the menu table");
  std::vector<DvdMenuLanguage> menus;
  for (std::size_t n = 0; n < languages; ++n) {
    menus.push_back({file.U16(start + 8 + n * 8),
                     CheckProgramChainTable(file, start + file.U32(start + 8 + n * 8 + 4))});
  }
  return menus;
}

// Tables read whole from their length field: cell addresses (8-byte header) and video
// object unit maps (4-byte header).
void CheckAddressTable(const IfoBytes& file, std::uint32_t sector, const char* what) {
  // Only the table's extent is checked; the start is discarded. Unit maps keep their length field
  // at +0 behind a 4-byte header.
  if (sector != 0) TableAt(file, sector, 4, 8, what);
}
void CheckUnitMap(const IfoBytes& file, std::uint32_t sector, const char* what) {
  if (sector != 0) TableAt(file, sector, 0, 4, what);
}

// A video's display aspect: the navigator stops the process on any but 4:3 (0) and 16:9 (3).
void CheckVideoAttributes(const IfoBytes& file, std::size_t at) {
  // The aspect is bits 2-3 of the attribute byte.
  const int aspect = (file.U8(at) >> 2) & 3;
  if (aspect != 0 && aspect != 3) Fail("a video's display aspect is neither 4:3 nor 16:9");
}

// The title set's audio streams as its management table lists them.
std::vector<DvdAudioAttributes> AudioStreams(const IfoBytes& file) {
  constexpr std::size_t kCountAt = 0x202, kFirstAt = 0x204, kSize = 8;
  std::vector<DvdAudioAttributes> streams;
  // The listed count is capped at 8 streams of 8 bytes each, starting at 0x204.
  for (int n = 0; n < std::min<int>(file.U16(kCountAt), 8); ++n) {
    const std::size_t at = kFirstAt + static_cast<std::size_t>(n) * kSize;
    DvdAudioAttributes a;
    a.format = AudioFormatOfCode(file.U8(at) >> 5);
    // The language code is kept only when bits 2-3 of the first byte equal 1.
    if (((file.U8(at) >> 2) & 3) == 1) a.language = LanguageFromCode(file.U16(at + 2));
    // The channel count is stored minus one, so 5 means 6 channels.
    a.channels = (file.U8(at + 1) & 7) + 1;
    a.streamId = AudioStreamId(a.format, n);
    streams.push_back(std::move(a));
  }
  return streams;
}

// The information file covers the sectors its management table says it has.
void CheckFileLength(const IfoBytes& file, std::size_t lastSectorAt, std::size_t lastByteAt) {
  const std::size_t sectors = static_cast<std::size_t>(file.U32(lastSectorAt)) + 1;
  // Integer division counts only whole sectors: a field of 3 needs 4 sectors, so at least 8192
  // bytes.
  if (file.size() / kSector < sectors) Fail("the file is shorter than its own length (truncated)");
  file.Need(0, static_cast<std::size_t>(file.U32(lastByteAt)) + 1, "the management table");
}

void CheckParentalTable(const IfoBytes& file, std::uint32_t sector) {
  if (sector == 0) return;
  const std::size_t start = TableAt(file, sector, 4, 8, "the parental table");
  // Each country's 8-byte entry gives, at +4, a 16-bit offset from the table start; that block
  // must hold (sets + 1) * 16 bytes.
  const std::size_t countries = file.U16(start), sets = file.U16(start + 2);
  file.Need(start + 8, countries * 8, "the parental table");
  for (std::size_t n = 0; n < countries; ++n)
    file.Need(start + file.U16(start + 8 + n * 8 + 4), (sets + 1) * 16, "the parental table");
}

void CheckAttributeTable(const IfoBytes& file, std::uint32_t sector) {
  if (sector == 0) return;
  constexpr std::size_t kAttributesSize = 542;
  const std::size_t start = TableAt(file, sector, 4, 8, "the title set attribute table");
  const std::size_t sets = file.U16(start);
  file.Need(start + 8, sets * 4, "the title set attribute table");
  // Each 4-byte offset must lead to a full 542-byte attribute record.
  for (std::size_t n = 0; n < sets; ++n) file.Need(start + file.U32(start + 8 + n * 4), kAttributesSize, "title set attributes");
}

std::vector<DvdTitleEntry> CheckTitleTable(const IfoBytes& file, std::uint32_t sector, int titleSets) {
  // Unlike the optional tables, a missing title table fails.
  if (sector == 0) Fail("the disc has no title table");
  const std::size_t start = TableAt(file, sector, 4, 8, "the title table");
  const std::size_t length = static_cast<std::size_t>(file.U32(start + 4)) + 1;
  // The title count is capped by what the length holds: length 44 allows (44 - 8) / 12 = 3 titles
  // even when the count says 5. TableAt ensures length >= 8.
  const std::size_t titles = std::min<std::size_t>(file.U16(start), (length - 8) / 12);
  if (titles == 0) Fail("the title table is empty");
  std::vector<DvdTitleEntry> entries;
  for (std::size_t n = 0; n < titles; ++n) {
    const std::size_t entry = start + 8 + n * 12;
    // Each 12-byte entry holds the title set at +6 and the title within the set at +7.
    const int set = file.U8(entry + 6), setTitle = file.U8(entry + 7);
    if (set < 1 || set > titleSets || setTitle < 1) Fail("a title is in a title set the disc does not have");
    entries.push_back({set, setTitle});
  }
  return entries;
}

// Chapters of the title set's titles: each names a program chain and a program it has.
std::vector<std::vector<DvdPart>> CheckChapterTable(const IfoBytes& file, std::uint32_t sector,
                                                    const std::vector<DvdProgramChain>& chains) {
  if (sector == 0) Fail("the title set has no chapter table");
  const std::size_t start = TableAt(file, sector, 4, 8, "the chapter table");
  // Offsets in this table are relative to start and compared against end.
  const std::size_t end = static_cast<std::size_t>(file.U32(start + 4)) + 1;
  const std::size_t declared = file.U16(start);
  file.Need(start + 8, declared * 4, "the chapter table");
  // Titles whose chapters start outside the table are dropped by the reader, as here.
  std::vector<std::size_t> starts;
  for (std::size_t n = 0; n < declared; ++n) {
    const std::size_t offset = file.U32(start + 8 + n * 4);
    // Break, not skip: every title after the first out-of-range start is dropped too.
    if (offset + 4 > end) break;
    starts.push_back(offset);
  }
  std::vector<std::vector<DvdPart>> titles(starts.size());
  for (std::size_t n = 0; n < starts.size(); ++n) {
    // A title's chapters run to the next title's start or the table end. For example, starts 16
    // and 28 with end 40 give entries at 16, 20, 24 and at 28, 32, 36. A start not below the next
    // gives no chapters.
    const std::size_t next = n + 1 < starts.size() ? starts[n + 1] : end;
    for (std::size_t at = starts[n]; at + 4 <= next; at += 4) {
      const int chain = file.U16(start + at), program = file.U16(start + at + 2);
      if (chain < 1 || chain > static_cast<int>(chains.size()) || chain >= 1000)
        Fail("a chapter names a program chain the title set does not have");
      if (program < 1 || program >= 100 || program > static_cast<int>(chains[chain - 1].programStarts.size()))
        Fail("a chapter names a program its program chain does not have");
      titles[n].push_back({chain, program});
    }
  }
  return titles;
}

void CheckTimeMapTable(const IfoBytes& file, std::uint32_t sector) {
  if (sector == 0) return;
  const std::size_t start = TableAt(file, sector, 4, 8, "the time map table");
  const std::size_t maps = file.U16(start);
  file.Need(start + 8, maps * 4, "the time map table");
  for (std::size_t n = 0; n < maps; ++n) {
    const std::size_t map = start + file.U32(start + 8 + n * 4);
    // Each time map has a 4-byte header with its entry count at +2, followed by 4 bytes per entry.
    file.Need(map, 4 + static_cast<std::size_t>(file.U16(map + 2)) * 4, "a time map");
  }
}

// Exceptions other than Fault pass through.
template <typename Check>
std::string Run(Check&& check) {
  try {
    check();
    return {};
  } catch (const Fault& fault) {
    return fault.what;
  }
}

}  // namespace

std::string CheckVideoManagerIfo(std::span<const std::uint8_t> bytes, DvdVideoManagerInfo* manager) {
  return Run([&] {
    const IfoBytes file(bytes);
    if (!file.StartsWith("DVDVIDEO-VMG")) Fail("not a video manager information file");
    // The last sector field is at 28 and the management table's last byte at 128.
    CheckFileLength(file, 28, 128);
    DvdVideoManagerInfo info;
    info.titleSets = file.U16(62);
    // Counts outside 1..99 fail.
    if (info.titleSets < 1 || info.titleSets > 99) Fail("the disc has no title sets");
    CheckVideoAttributes(file, 256);
    // This field is a byte offset into the file, not a sector number.
    if (const std::uint32_t firstPlay = file.U32(132); firstPlay != 0) info.firstPlay = CheckProgramChain(file, firstPlay);
    info.titles = CheckTitleTable(file, file.U32(196), info.titleSets);
    info.menus = CheckMenuTable(file, file.U32(200));
    CheckParentalTable(file, file.U32(204));
    CheckAttributeTable(file, file.U32(208));
    // Only the text table's first 20 bytes must lie in the file.
    if (const std::uint32_t text = file.U32(212); text != 0) file.Need(text * kSector, 20, "the text table");
    CheckAddressTable(file, file.U32(216), "the menu cell address table");
    CheckUnitMap(file, file.U32(220), "the menu unit map");
    // Reached only when no check above threw, so a failing file leaves manager untouched.
    if (manager) *manager = std::move(info);
  });
}

std::string CheckTitleSetIfo(std::span<const std::uint8_t> bytes, DvdTitleSetInfo* titleSet) {
  return Run([&] {
    const IfoBytes file(bytes);
    if (!file.StartsWith("DVDVIDEO-VTS")) Fail("not a title set information file");
    CheckFileLength(file, 28, 128);
    // A title set without a program chain table fails.
    const std::uint32_t chainSector = file.U32(204);
    if (chainSector == 0) Fail("the title set has no program chain table");
    CheckVideoAttributes(file, 256);
    // The file holds two video attribute records, one at 256 and one at 512; both are checked.
    CheckVideoAttributes(file, 512);
    DvdTitleSetInfo info;
    info.audio = AudioStreams(file);
    // The chains are read first because the chapter check validates against their program counts.
    info.chains = CheckProgramChainTable(file, TableAt(file, chainSector, 4, 8, "the program chain table"));
    info.titles = CheckChapterTable(file, file.U32(200), info.chains);
    info.menus = CheckMenuTable(file, file.U32(208));
    CheckTimeMapTable(file, file.U32(212));
    CheckAddressTable(file, file.U32(216), "the menu cell address table");
    CheckUnitMap(file, file.U32(220), "the menu unit map");
    CheckAddressTable(file, file.U32(224), "the cell address table");
    CheckUnitMap(file, file.U32(228), "the unit map");
    // Written only after every check passed.
    if (titleSet) *titleSet = std::move(info);
  });
}

}  // namespace platform::dvd
