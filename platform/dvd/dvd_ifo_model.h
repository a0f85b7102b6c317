// What the information files say about a disc's navigation: program chains (their programs,
// cells and commands), menus by language, titles and their chapters. Filled by the checks of
// dvd_ifo_check.h; the command checks of dvd_command_check.h read it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dvd/dvd_types.h"

namespace platform::dvd {

// One 8-byte navigation command, as stored.
using DvdCommand = std::array<std::uint8_t, 8>;

struct DvdCell {
  std::uint32_t firstSector = 0;  // of its video objects, as its navigation packs count them
  std::uint32_t lastSector = 0;
  int command = 0;                // the chain's cell command run after it (1-based), 0: none
  std::int64_t ticks = 0;         // how long it plays (90 kHz)
  bool otherAngle = false;        // an angle block's cell after its first: plays instead of it
};

struct DvdProgramChain {
  std::vector<int> programStarts;  // the first cell (1-based) of each program
  std::vector<DvdCell> cells;
  int next = 0, previous = 0, goUp = 0;  // program chain numbers, 0: none
  std::uint8_t entry = 0;          // menus: 0x80 | the menu's id when the chain is a menu's entry
  std::vector<DvdCommand> pre, post, cell;
};

// The menus of one language.
struct DvdMenuLanguage {
  std::uint16_t code = 0;  // two letters, big-endian ('e' << 8 | 'n')
  std::vector<DvdProgramChain> chains;
};

struct DvdTitleEntry {
  int titleSet = 0;
  int setTitle = 0;  // the title's number inside its title set
};

struct DvdVideoManagerInfo {
  int titleSets = 0;
  std::optional<DvdProgramChain> firstPlay;
  std::vector<DvdTitleEntry> titles;
  std::vector<DvdMenuLanguage> menus;  // empty: the disc has no manager menus
};

// A chapter: the program chain it plays and the program it begins at.
struct DvdPart {
  int chain = 0;
  int program = 0;
};

struct DvdTitleSetInfo {
  std::vector<DvdAudioAttributes> audio;       // the titles' audio streams (stream ids of physical n)
  std::vector<DvdProgramChain> chains;         // the titles' program chains
  std::vector<std::vector<DvdPart>> titles;    // each title's chapters
  std::vector<DvdMenuLanguage> menus;          // empty: the title set has no menus
};

struct DvdDiscInfo {
  DvdVideoManagerInfo manager;
  std::vector<std::optional<DvdTitleSetInfo>> titleSets;  // [n - 1]: title set n, unset when unreadable
};

}  // namespace platform::dvd
