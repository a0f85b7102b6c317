// Decoding of DVD navigation commands, as far as the checks need them: where a command may
// jump or link to, and what a list of commands surely does whatever the registers hold.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dvd/dvd_ifo_model.h"

namespace platform::dvd {

// The navigator's link kinds. The first ones are the link sub-instruction codes as stored;
// codes 4, 8, 14 and 15 are none of them (the library knows no such link).
enum class DvdLinkKind : int {
  NoLink = 0,
  TopCell = 1,
  NextCell = 2,
  PreviousCell = 3,
  TopProgram = 5,
  NextProgram = 6,
  PreviousProgram = 7,
  TopChain = 9,
  NextChain = 10,
  PreviousChain = 11,
  UpChain = 12,
  TailChain = 13,
  Resume = 16,
  Chain,           // a: program chain
  Part,            // a: chapter of the current title
  Program,         // a: program
  Cell,            // a: cell
  Exit,
  JumpTitle,       // a: title
  JumpSetTitle,    // a: title of the title set
  JumpSetPart,     // a: title of the title set, b: chapter
  JumpFirstPlay,
  JumpManagerMenu, // a: menu id
  JumpSetMenu,     // a: title set (0: this one), b: its title, c: menu id
  JumpManagerChain,// a: program chain of the manager menus
  CallFirstPlay,
  CallManagerMenu, // a: menu id
  CallSetMenu,     // a: menu id
  CallManagerChain,// a: program chain of the manager menus
  Unknown,         // a: the sub-instruction code
};

struct DvdLink {
  DvdLinkKind kind = DvdLinkKind::NoLink;
  int a = 0, b = 0, c = 0;
  bool conditional = false;  // taken only when a comparison of registers holds
};

// The link a command makes when it runs (and its condition holds); none for commands that
// only compute or set registers.
std::optional<DvdLink> LinkOf(const DvdCommand& command);

// What running a list of commands (a chain's pre or post commands) surely ends in.
struct DvdListOutcome {
  enum class Kind {
    Link,         // this link, whatever the registers hold
    FallThrough,  // no link: the chain plays on
    Unsure,       // it depends on the registers
  };
  Kind kind = Kind::FallThrough;
  DvdLink link{};
};
DvdListOutcome SureOutcome(const std::vector<DvdCommand>& commands);

}  // namespace platform::dvd
