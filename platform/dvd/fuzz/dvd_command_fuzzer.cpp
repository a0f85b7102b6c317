// libFuzzer target: the checks of a disc's navigation commands. The first byte chooses how the
// rest makes a disc:
//  - even: information files, as read from a disc: a 4-byte big-endian length, that many bytes
//    of VIDEO_TS.IFO, then VTS_01_0.IFO (what the file checks accept is checked for commands);
//  - odd: a disc built straight from the bytes (chains, programs, cells, commands), so that the
//    command checks see far more than files that pass the file checks.
// Besides running without fault, a disc that passes must not hold the faults the navigation
// library stops or loops on in their plainest form: a jump to a title it does not have, and a
// chain whose pre commands surely enter that chain again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/dvd/dvd_command.h"
#include "platform/dvd/dvd_command_check.h"
#include "platform/dvd/dvd_ifo_check.h"
#include "platform/dvd/dvd_title_time.h"

namespace {
using namespace platform::dvd;

constexpr std::uint16_t kEnglish = 'e' << 8 | 'n';

class Bytes {
 public:
  explicit Bytes(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint8_t Next() { return at_ < bytes_.size() ? bytes_[at_++] : 0; }
  int Upto(int limit) { return Next() % (limit + 1); }
  DvdCommand Command() {
    DvdCommand command{};
    for (auto& b : command) b = Next();
    return command;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

DvdProgramChain MakeChain(Bytes& in) {
  DvdProgramChain chain;
  const int cells = in.Upto(4);
  const int programs = cells == 0 ? 0 : 1 + in.Upto(cells - 1);
  for (int p = 1; p <= programs; ++p) chain.programStarts.push_back(p);
  for (int c = 0; c < cells; ++c) {
    DvdCell cell;
    cell.firstSector = static_cast<std::uint32_t>(c * 10);
    cell.lastSector = cell.firstSector + in.Upto(20);
    cell.command = in.Upto(2);
    cell.ticks = in.Next() * 9000;
    chain.cells.push_back(cell);
  }
  chain.next = in.Upto(3);
  chain.previous = in.Upto(3);
  chain.goUp = in.Upto(3);
  chain.entry = static_cast<std::uint8_t>(0x80 | in.Upto(7));
  for (auto* list : {&chain.pre, &chain.post, &chain.cell})
    for (int n = in.Upto(3); n > 0; --n) list->push_back(in.Command());
  return chain;
}

std::vector<DvdProgramChain> MakeChains(Bytes& in, int most) {
  std::vector<DvdProgramChain> chains;
  for (int n = in.Upto(most); n > 0; --n) chains.push_back(MakeChain(in));
  return chains;
}

DvdDiscInfo MakeDisc(Bytes& in) {
  DvdDiscInfo disc;
  disc.manager.titleSets = 1 + in.Upto(1);
  if (in.Upto(1)) disc.manager.firstPlay = MakeChain(in);
  if (in.Upto(1)) disc.manager.menus.push_back({kEnglish, MakeChains(in, 3)});
  disc.titleSets.resize(static_cast<std::size_t>(disc.manager.titleSets));
  for (auto& set : disc.titleSets) {
    if (!in.Upto(4)) continue;  // unreadable now and then
    DvdTitleSetInfo& info = set.emplace();
    info.chains = MakeChains(in, 3);
    if (in.Upto(1)) info.menus.push_back({kEnglish, MakeChains(in, 2)});
    if (info.chains.empty()) continue;
    for (int t = in.Upto(2); t >= 0; --t) {
      std::vector<DvdPart> parts;
      for (int p = in.Upto(2); p >= 0; --p) {
        const int chain = 1 + in.Upto(static_cast<int>(info.chains.size()) - 1);
        const int programs = static_cast<int>(info.chains[chain - 1].programStarts.size());
        if (programs > 0) parts.push_back({chain, 1 + in.Upto(programs - 1)});
      }
      info.titles.push_back(parts);
    }
  }
  for (int set = 1; set <= disc.manager.titleSets; ++set) {
    const auto& info = disc.titleSets[set - 1];
    const int titles = info ? static_cast<int>(info->titles.size()) : 1;
    for (int t = 1; t <= titles; ++t)
      if (in.Upto(3)) disc.manager.titles.push_back({set, t});
  }
  return disc;
}

bool ReadDisc(std::span<const std::uint8_t> bytes, DvdDiscInfo* disc) {
  if (bytes.size() < 4) return false;
  const std::size_t length = static_cast<std::size_t>(bytes[0]) << 24 | bytes[1] << 16 | bytes[2] << 8 | bytes[3];
  bytes = bytes.subspan(4);
  if (length > bytes.size()) return false;
  if (!CheckVideoManagerIfo(bytes.first(length), &disc->manager).empty()) return false;
  disc->titleSets.resize(static_cast<std::size_t>(disc->manager.titleSets));
  DvdTitleSetInfo set;
  if (CheckTitleSetIfo(bytes.subspan(length), &set).empty()) disc->titleSets[0] = std::move(set);
  return true;
}

// The plainest faults that must not pass: a title the disc does not have, and a chain whose
// pre commands surely enter it again.
void CheckPassedDisc(const DvdDiscInfo& disc) {
  const int titles = static_cast<int>(disc.manager.titles.size());
  const auto checkJump = [&](const DvdCommand& command) {
    if (const auto link = LinkOf(command); link && link->kind == DvdLinkKind::JumpTitle)
      if (link->a < 1 || link->a > titles) std::abort();
  };
  const auto checkJumps = [&](const DvdProgramChain& chain) {
    for (const auto* list : {&chain.pre, &chain.post})
      for (const DvdCommand& command : *list) checkJump(command);
    for (const DvdCell& cell : chain.cells)  // cell commands run only after the cells naming them
      if (cell.command >= 1 && cell.command <= static_cast<int>(chain.cell.size())) checkJump(chain.cell[cell.command - 1]);
  };
  if (disc.manager.firstPlay) checkJumps(*disc.manager.firstPlay);
  for (const auto& unit : disc.manager.menus)
    for (const auto& chain : unit.chains) checkJumps(chain);
  for (const auto& set : disc.titleSets) {
    if (!set) continue;
    for (std::size_t n = 0; n < set->chains.size(); ++n) {
      const DvdListOutcome outcome = SureOutcome(set->chains[n].pre);
      if (outcome.kind != DvdListOutcome::Kind::Link) continue;
      const int self = static_cast<int>(n) + 1;
      const DvdLink& link = outcome.link;
      if (link.kind == DvdLinkKind::TopChain || (link.kind == DvdLinkKind::Chain && link.a == self)) std::abort();
      if (link.kind == DvdLinkKind::JumpSetTitle && link.a >= 1 && link.a <= static_cast<int>(set->titles.size()) &&
          !set->titles[link.a - 1].empty() && set->titles[link.a - 1].front().chain == self)
        std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const std::span<const std::uint8_t> rest(data + 1, size - 1);
  DvdDiscInfo disc;
  if (data[0] & 1) {
    Bytes in(rest);
    disc = MakeDisc(in);
  } else if (!ReadDisc(rest, &disc)) {
    return 0;
  }
  if (CheckDiscCommands(disc, kEnglish).empty()) CheckPassedDisc(disc);
  // Buttons anywhere, with a command from the input's end.
  Bytes tail(rest.subspan(rest.size() > 9 ? rest.size() - 9 : 0));
  const DvdCommand command = tail.Command();
  for (DvdDomain domain : {DvdDomain::FirstPlay, DvdDomain::VideoManagerMenu, DvdDomain::VideoTitleSetMenu, DvdDomain::Title})
    for (const DvdChainCell& at : ChainsAtSector(disc, kEnglish, domain, 1, tail.Next()))
      CheckButtonCommand(disc, kEnglish, {domain, 1, at.chain}, at.cell, command);
  for (int title = 0; title <= static_cast<int>(disc.manager.titles.size()) + 1; ++title) TitleTicks(disc, title);
  return 0;
}
