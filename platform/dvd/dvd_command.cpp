#include "platform/dvd/dvd_command.h"

namespace platform::dvd {
namespace {

// Bits `start` down to `start - count + 1` of the command, bit 63 being the first byte's top.
int Bits(const DvdCommand& command, int start, int count) {
  std::uint64_t word = 0;
  for (std::uint8_t byte : command) word = word << 8 | byte;
  return static_cast<int>((word >> (start + 1 - count)) & ((std::uint64_t{1} << count) - 1));
}

int Type(const DvdCommand& command) { return Bits(command, 63, 3); }

// The comparison that guards a command (every kind keeps its operator in the same bits).
bool Compares(const DvdCommand& command) { return Bits(command, 54, 3) != 0; }

std::optional<DvdLink> SubInstruction(const DvdCommand& command) {
  const int code = Bits(command, 4, 5);
  if (code > 16) return std::nullopt;  // ignored by the navigator
  const bool known = code != 4 && code != 8 && code != 14 && code != 15;
  if (!known) return DvdLink{DvdLinkKind::Unknown, code};
  return DvdLink{static_cast<DvdLinkKind>(code)};
}

std::optional<DvdLink> LinkInstruction(const DvdCommand& command) {
  switch (Bits(command, 51, 4)) {
    case 1: return SubInstruction(command);
    case 4: return DvdLink{DvdLinkKind::Chain, Bits(command, 14, 15)};
    case 5: return DvdLink{DvdLinkKind::Part, Bits(command, 9, 10)};
    case 6: return DvdLink{DvdLinkKind::Program, Bits(command, 6, 7)};
    case 7: return DvdLink{DvdLinkKind::Cell, Bits(command, 7, 8)};
    default: return std::nullopt;
  }
}

std::optional<DvdLink> JumpInstruction(const DvdCommand& command) {
  const int space = Bits(command, 23, 2);
  switch (Bits(command, 51, 4)) {
    case 1: return DvdLink{DvdLinkKind::Exit};
    case 2: return DvdLink{DvdLinkKind::JumpTitle, Bits(command, 22, 7)};
    case 3: return DvdLink{DvdLinkKind::JumpSetTitle, Bits(command, 22, 7)};
    case 5: return DvdLink{DvdLinkKind::JumpSetPart, Bits(command, 22, 7), Bits(command, 41, 10)};
    case 6:
      switch (space) {
        case 0: return DvdLink{DvdLinkKind::JumpFirstPlay};
        case 1: return DvdLink{DvdLinkKind::JumpManagerMenu, Bits(command, 19, 4)};
        case 2:
          return DvdLink{DvdLinkKind::JumpSetMenu, Bits(command, 31, 8), Bits(command, 39, 8), Bits(command, 19, 4)};
        default: return DvdLink{DvdLinkKind::JumpManagerChain, Bits(command, 46, 15)};
      }
    case 8:
      switch (space) {
        case 0: return DvdLink{DvdLinkKind::CallFirstPlay};
        case 1: return DvdLink{DvdLinkKind::CallManagerMenu, Bits(command, 19, 4)};
        case 2: return DvdLink{DvdLinkKind::CallSetMenu, Bits(command, 19, 4)};
        default: return DvdLink{DvdLinkKind::CallManagerChain, Bits(command, 46, 15)};
      }
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<DvdLink> LinkOf(const DvdCommand& command) {
  std::optional<DvdLink> link;
  switch (Type(command)) {
    case 1: link = Bits(command, 60, 1) ? JumpInstruction(command) : LinkInstruction(command); break;
    case 2:  // set system registers, then maybe link
    case 3:  // set a register, then maybe link
      if (Bits(command, 51, 4) != 0) link = LinkInstruction(command);
      break;
    case 4:  // set, compare, link
    case 5:
    case 6: link = SubInstruction(command); break;
    default: break;  // special instructions (goto, break) and unknown kinds link nowhere
  }
  if (link) link->conditional = Type(command) != 6 && Compares(command);
  return link;
}

DvdListOutcome SureOutcome(const std::vector<DvdCommand>& commands) {
  using Kind = DvdListOutcome::Kind;
  std::vector<bool> seen(commands.size());
  std::size_t line = 0;
  while (line < commands.size()) {
    // Gotos back to a line already passed repeat the same steps: the navigator gives up after
    // its step budget and the chain plays on.
    if (seen[line]) return {Kind::FallThrough};
    seen[line] = true;
    const DvdCommand& command = commands[line];
    if (Type(command) == 0) {
      const int op = Bits(command, 51, 4);
      if ((op == 1 || op == 2 || op == 3) && Compares(command)) return {Kind::Unsure};
      if (op == 2) return {Kind::FallThrough};  // break
      const int target = Bits(command, 7, 8);
      line = (op == 1 || op == 3) && target > 0 ? static_cast<std::size_t>(target - 1) : line + 1;
      continue;
    }
    const auto link = LinkOf(command);
    if (!link) {
      ++line;
      continue;
    }
    if (link->conditional) return {Kind::Unsure};
    return {Kind::Link, *link};
  }
  return {Kind::FallThrough};
}

}  // namespace platform::dvd
