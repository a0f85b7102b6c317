/*
 * Finds a title's length by going from the disc's title table to its title set and that set's list
 * of parts, then adding up, part by part, the ticks of the cells of each part's program, leaving
 * out cells marked otherAngle.
 */
#include "platform/dvd/dvd_title_time.h"

#include <algorithm>

namespace platform::dvd {

std::optional<std::int64_t> TitleTicks(const DvdDiscInfo& disc, int title) {
  const auto& titles = disc.manager.titles;
  if (title < 1 || title > static_cast<int>(titles.size())) return std::nullopt;
  const DvdTitleEntry& entry = titles[title - 1];
  if (entry.titleSet < 1 || entry.titleSet > static_cast<int>(disc.titleSets.size())) return std::nullopt;
  const auto& set = disc.titleSets[entry.titleSet - 1];
  if (!set || entry.setTitle > static_cast<int>(set->titles.size())) return std::nullopt;
  std::int64_t ticks = 0;
  for (const DvdPart& part : set->titles[entry.setTitle - 1]) {
    const DvdProgramChain& chain = set->chains[part.chain - 1];
    // The chapter's program: from its first cell to the next program's (or the chain's end).
    const int first = chain.programStarts[part.program - 1];
    // Example: programStarts {1, 3} with four cells gives program 1 the cells 1..2 and program 2
    // the cells 3..4, since the last program ends past the chain's last cell.
    const int end = part.program < static_cast<int>(chain.programStarts.size()) ? chain.programStarts[part.program]
                                                                                 : static_cast<int>(chain.cells.size()) + 1;
    for (int cell = first; cell < std::min(end, static_cast<int>(chain.cells.size()) + 1); ++cell)
      if (!chain.cells[cell - 1].otherAngle) ticks += chain.cells[cell - 1].ticks;
  }
  return ticks;
}

}  // namespace platform::dvd
