// Checks of a disc's navigation commands before libdvdnav runs them. The library trusts their
// operands: a jump to a title, menu or program chain the disc does not have, or a link that
// its domain does not allow, stops the process on an assertion; a link code it does not know,
// or program chains whose commands lead back to themselves before any cell plays, keep it
// looping inside one call for ever.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/dvd/dvd_ifo_model.h"
#include "platform/dvd/dvd_types.h"

namespace platform::dvd {

// Where a command runs: its domain, title set (title and title set menu domains) and program
// chain (its number in the domain's table; ignored in the first-play domain).
struct DvdCommandPlace {
  DvdDomain domain = DvdDomain::FirstPlay;
  int titleSet = 0;
  int chain = 0;
};

// Empty when every command of every program chain is safe to run; otherwise what is wrong.
// `menuLanguage` is the menu language the navigator asks for ('e' << 8 | 'n'): its menus are
// the ones commands reach (else the first language's).
std::string CheckDiscCommands(const DvdDiscInfo& disc, std::uint16_t menuLanguage);

// A menu button's command, run while cell `cell` (1-based) of the place's chain plays.
std::string CheckButtonCommand(const DvdDiscInfo& disc, std::uint16_t menuLanguage, const DvdCommandPlace& place,
                               int cell, const DvdCommand& command);

// The program chains of a domain (and title set) with a cell holding `sector`, each with that
// cell: where a navigation pack read there can be playing.
struct DvdChainCell {
  int chain = 0;
  int cell = 0;
};
std::vector<DvdChainCell> ChainsAtSector(const DvdDiscInfo& disc, std::uint16_t menuLanguage, DvdDomain domain,
                                         int titleSet, std::uint32_t sector);

}  // namespace platform::dvd
