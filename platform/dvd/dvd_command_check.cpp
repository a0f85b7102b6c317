/*
 * Checks a disc's navigation commands for links that would stop or hang the navigator.
 * CheckDiscCommands goes through the first-play chain, the manager menu table and each title set's
 * menu and title tables. It decodes every pre, post and cell command with LinkOf and judges the
 * link against the chain, domain and moment it runs in through LinkFault and ChainLinkFault,
 * returning the first fault prefixed by Describe. Only when no command faults does LoopFinder
 * follow the links each chain surely takes (SureOutcome), reporting a step that is reached again
 * before any cell plays. CheckButtonCommand judges one button's link the same way, and
 * ChainsAtSector lists the chain cells that cover a sector.
 */
#include "platform/dvd/dvd_command_check.h"

#include <map>
#include <optional>
#include <tuple>

#include "platform/dvd/dvd_command.h"

namespace platform::dvd {
namespace {

using Chains = std::vector<DvdProgramChain>;

// The menus commands reach: those of the asked language, else the first language's.
const Chains* MenuChains(const std::vector<DvdMenuLanguage>& menus, std::uint16_t language) {
  // With no menu units the result is null, which callers treat as having no table; a language with
  // no unit falls back to the first unit's chains.
  if (menus.empty()) return nullptr;
  for (const auto& unit : menus)
    if (unit.code == language) return &unit.chains;
  return &menus.front().chains;
}

const DvdTitleSetInfo* TitleSet(const DvdDiscInfo& disc, int set) {
  // Title sets are 1-based; 0, a number past the end and an empty entry all count as missing.
  if (set < 1 || set > static_cast<int>(disc.titleSets.size()) || !disc.titleSets[set - 1]) return nullptr;
  return &*disc.titleSets[set - 1];
}

// The table of program chains the navigator numbers chains in, per domain (first play uses
// the manager menus'); null when the disc has none.
const Chains* DomainChains(const DvdDiscInfo& disc, std::uint16_t language, DvdDomain domain, int set) {
  switch (domain) {
    // First play has no table of its own, so chain numbers from it resolve against the manager
    // menus.
    case DvdDomain::FirstPlay:
    case DvdDomain::VideoManagerMenu: return MenuChains(disc.manager.menus, language);
    case DvdDomain::VideoTitleSetMenu: {
      const auto* titleSet = TitleSet(disc, set);
      return titleSet ? MenuChains(titleSet->menus, language) : nullptr;
    }
    case DvdDomain::Title: {
      const auto* titleSet = TitleSet(disc, set);
      return titleSet ? &titleSet->chains : nullptr;
    }
    case DvdDomain::Stop: return nullptr;
  }
  return nullptr;
}

const DvdProgramChain* ChainAt(const Chains* chains, int number) {
  // Chain numbers are 1-based; a null table, 0, negatives and numbers past the end give null.
  if (!chains || number < 1 || number > static_cast<int>(chains->size())) return nullptr;
  return &(*chains)[number - 1];
}

// The number of the menu chain entered for a menu id, 0 when there is none.
int MenuEntry(const Chains* chains, int menu) {
  if (!chains) return 0;
  for (std::size_t n = 0; n < chains->size(); ++n)
    if ((*chains)[n].entry == (0x80 | menu)) return static_cast<int>(n) + 1;
  return 0;
}

// The program a cell belongs to (0 for cells before the first program).
int ProgramOfCell(const DvdProgramChain& chain, int cell) {
  int program = 0;
  // Counts the program starts at or before the cell, so with starts {1, 4, 7}, cell 5 is in
  // program 2 and cell 0 is in program 0.
  for (int start : chain.programStarts)
    if (start <= cell) ++program;
  return program;
}

bool IsMenu(DvdDomain domain) {
  return domain == DvdDomain::VideoManagerMenu || domain == DvdDomain::VideoTitleSetMenu;
}

// Where a link is made: before a cell plays (pre commands), after the last (post commands),
// after a cell (cell commands) or during one (buttons).
enum class Moment { Pre, Post, AfterCell, InCell };

// The context of one link check; it holds a reference to the disc, so it must not outlive the
// disc.
struct Where {
  const DvdDiscInfo& disc;
  std::uint16_t language;
  DvdDomain domain;
  int set;
  const DvdProgramChain* chain;  // null when not known
  Moment moment;
  std::vector<int> cells;        // AfterCell and InCell: the cells it may follow or run in
};

// Both need a non-null chain, and they are reached only after ChainLinkFault has returned on a
// null one.
int Programs(const Where& at) { return static_cast<int>(at.chain->programStarts.size()); }
int Cells(const Where& at) { return static_cast<int>(at.chain->cells.size()); }

// One cell at or below the limit is enough for the whole command to fail, because the command may
// run after any of its cells.
bool AnyCellAtMost(const Where& at, int limit) {
  for (int cell : at.cells)
    if (cell <= limit) return true;
  return false;
}

bool AnyProgramAtMost(const Where& at, int limit) {
  for (int cell : at.cells)
    if (ProgramOfCell(*at.chain, cell) <= limit) return true;
  return false;
}

bool FirstPlayExists(const Where& at) {
  // A first play exists as the disc's own chain or, failing that, as manager menu chain 1, which
  // is how LoopFinder::ChainOf resolves chain 0.
  return at.disc.manager.firstPlay || ChainAt(DomainChains(at.disc, at.language, DvdDomain::VideoManagerMenu, 0), 1);
}

// Why a link relative to the playing chain would fail, or nothing.
std::optional<std::string> ChainLinkFault(const Where& at, const DvdLink& link) {
  using K = DvdLinkKind;
  // Relative links need the playing chain; CheckButtonCommand passes null when the place or the
  // cell cannot be resolved.
  if (!at.chain) return "a button links inside a program chain that cannot be told";
  // Pre stands before any cell and Post after the last one; AfterCell and InCell are neither and
  // rely on `cells`.
  const bool before = at.moment == Moment::Pre, after = at.moment == Moment::Post;
  switch (link.kind) {
    case K::NoLink:
      if (before || after) return "a command links nowhere while no cell plays";
      return std::nullopt;
    case K::TopCell:
      if (before || after) return "a command restarts a cell while no cell plays";
      return std::nullopt;
    case K::NextCell:
      if (after) return "a command links past the last cell";
      return std::nullopt;
    case K::PreviousCell:
      // After the post commands of a chain with programs, the position is one past the last cell,
      // so a previous cell exists there; with no programs, or following cell 1, it does not.
      if (before || (after && Programs(at) == 0) || AnyCellAtMost(at, 1))
        return "a command links to the cell before the first";
      return std::nullopt;
    case K::TopProgram:
      // This applies only after or during a cell: a cell before the first program start (program
      // 0) has no program to restart.
      if (!before && !after && AnyProgramAtMost(at, 0)) return "a command restarts a program outside any program";
      return std::nullopt;
    case K::NextProgram:
      // In pre and post commands this fails only when the chain has no programs; it is not checked
      // during cells.
      if ((before || after) && Programs(at) == 0) return "a command links past the last program";
      return std::nullopt;
    case K::PreviousProgram:
      // Pre commands stand before program 1 and post commands at the last program, so going back
      // from post needs two programs; during cells, any cell in program 0 or 1 fails.
      if (before || (after && Programs(at) <= 1) || (!after && AnyProgramAtMost(at, 1)))
        return "a command links to the program before the first";
      return std::nullopt;
    case K::NextChain:
      // 0 means no link; Enter in LoopFinder likewise ends on chain 0.
      if (at.chain->next == 0) return "a command links to a next program chain the chain does not have";
      return std::nullopt;
    case K::PreviousChain:
      if (at.chain->previous == 0) return "a command links to a previous program chain the chain does not have";
      return std::nullopt;
    case K::UpChain:
      if (at.chain->goUp == 0) return "a command links to an upper program chain the chain does not have";
      return std::nullopt;
    case K::Program:
      // One past the last is accepted, e.g. 5 in a chain of 4 programs; 0 and anything higher are
      // faults.
      if (link.a < 1 || link.a > Programs(at) + 1) return "a command links to a program the chain does not have";
      return std::nullopt;
    case K::Cell:
      if (link.a < 1 || link.a > Cells(at) + 1) return "a command links to a cell the chain does not have";
      return std::nullopt;
    default: return std::nullopt;
  }
}

// Why running a link where it is would stop or hang the navigator, or nothing.
std::optional<std::string> LinkFault(const Where& at, const DvdLink& link) {
  using K = DvdLinkKind;
  using D = DvdDomain;
  const D domain = at.domain;
  // Looked up once for the manager menu and manager chain cases; when it is null, those cases skip
  // the existence test.
  const Chains* managerMenus = DomainChains(at.disc, at.language, D::VideoManagerMenu, 0);
  switch (link.kind) {
    // A code the navigator does not know is a fault in any domain.
    case K::Unknown: return "a command links with a code the navigator does not know";
    case K::Resume:
    case K::TopChain:
    case K::TailChain:
    // These carry no operand, and no domain rule is applied to them here.
    case K::Exit: return std::nullopt;
    case K::Chain:
      // The number counts chains in the table of the domain the command runs in, e.g. title chains
      // for a title's command.
      if (!ChainAt(DomainChains(at.disc, at.language, domain, at.set), link.a))
        return "a command links to a program chain the domain does not have";
      return std::nullopt;
    case K::Part:
      if (domain != D::Title) return "a command links to a chapter outside a title";
      return std::nullopt;
    case K::JumpTitle:
      if (domain != D::FirstPlay && domain != D::VideoManagerMenu) return "a command jumps to a title from where only a title set may";
      // link.a is a 1-based index into the manager's title list.
      if (link.a < 1 || link.a > static_cast<int>(at.disc.manager.titles.size()))
        return "a command jumps to title " + std::to_string(link.a) + ", which the disc does not have";
      // The navigator closes the title set it had before it finds the new one missing.
      if (!TitleSet(at.disc, at.disc.manager.titles[link.a - 1].titleSet))
        return "a command jumps to title " + std::to_string(link.a) + ", whose title set cannot be read";
      return std::nullopt;
    case K::JumpSetTitle:
    case K::JumpSetPart:
      // Only the title set menu and title domains have a current title set for these links to
      // resolve in.
      if (domain != D::VideoTitleSetMenu && domain != D::Title) return "a command jumps inside a title set from outside one";
      return std::nullopt;
    case K::JumpFirstPlay:
      if (!IsMenu(domain)) return "a command jumps to the first play from outside a menu";
      if (!FirstPlayExists(at)) return "a command jumps to a first play the disc does not have";
      return std::nullopt;
    case K::CallFirstPlay:
      if (domain != D::Title) return "a command calls the first play from outside a title";
      if (!FirstPlayExists(at)) return "a command calls a first play the disc does not have";
      return std::nullopt;
    case K::JumpManagerMenu:
    case K::CallManagerMenu: {
      const bool call = link.kind == K::CallManagerMenu;
      // A call is allowed only from a title and a jump only from outside one; the ternary picks
      // which of the two tests applies.
      if (call ? domain != D::Title : domain == D::Title) return "a command reaches a menu from a domain that may not";
      if (managerMenus && MenuEntry(managerMenus, link.a) == 0)
        return "a command jumps to a manager menu (" + std::to_string(link.a) + ") the disc does not have";
      return std::nullopt;
    }
    case K::JumpManagerChain:
    case K::CallManagerChain: {
      const bool call = link.kind == K::CallManagerChain;
      if (call ? domain != D::Title : domain == D::Title) return "a command reaches a menu from a domain that may not";
      if (managerMenus && !ChainAt(managerMenus, link.a))
        return "a command jumps to a manager menu chain (" + std::to_string(link.a) + ") the disc does not have";
      return std::nullopt;
    }
    case K::JumpSetMenu: {
      // link.a 0 means the current set, which only a title set menu has; a non-zero set is refused
      // from a title, and from a title set menu unless it names that menu's own set.
      if (link.a != 0 && domain == D::Title) return "a command jumps to a title set menu from a title";
      if (link.a != 0 && domain == D::VideoTitleSetMenu && link.a != at.set)
        return "a command jumps to another title set's menu from a title set menu";
      if (link.a == 0 && domain != D::VideoTitleSetMenu) return "a command jumps to a menu of no title set";
      if (!TitleSet(at.disc, link.a != 0 ? link.a : at.set))
        return "a command jumps to a menu of a title set the disc does not have";
      // The menu id is in c for this kind (a is the set, b its title), unlike the call form, which
      // keeps it in a.
      const Chains* menus = DomainChains(at.disc, at.language, D::VideoTitleSetMenu, link.a != 0 ? link.a : at.set);
      if (menus && MenuEntry(menus, link.c) == 0)
        return "a command jumps to a title set menu (" + std::to_string(link.c) + ") the title set does not have";
      return std::nullopt;
    }
    case K::CallSetMenu: {
      if (domain != D::Title) return "a command calls a title set menu from outside a title";
      const Chains* menus = DomainChains(at.disc, at.language, D::VideoTitleSetMenu, at.set);
      if (menus && MenuEntry(menus, link.a) == 0)
        return "a command calls a title set menu (" + std::to_string(link.a) + ") the title set does not have";
      return std::nullopt;
    }
    // The remaining kinds are relative to the playing chain.
    default: return ChainLinkFault(at, link);
  }
}

std::optional<std::string> ListFault(const Where& at, const std::vector<DvdCommand>& commands) {
  // Every command's link is checked whether it is conditional or not, since each may run; the
  // first fault ends the list.
  for (const DvdCommand& command : commands)
    if (const auto link = LinkOf(command))
      if (auto fault = LinkFault(at, *link)) return fault;
  return std::nullopt;
}

// A chain's commands, each where it runs.
std::optional<std::string> ChainFault(const DvdDiscInfo& disc, std::uint16_t language, DvdDomain domain, int set,
                                      const DvdProgramChain& chain) {
  // The pre and post lists are judged with no cells; each cell command is judged against the cells
  // that name it.
  Where at{disc, language, domain, set, &chain, Moment::Pre, {}};
  if (auto fault = ListFault(at, chain.pre)) return fault;
  at.moment = Moment::Post;
  if (auto fault = ListFault(at, chain.post)) return fault;
  at.moment = Moment::AfterCell;
  for (std::size_t n = 0; n < chain.cell.size(); ++n) {
    at.cells.clear();
    for (std::size_t c = 0; c < chain.cells.size(); ++c)
      if (chain.cells[c].command == static_cast<int>(n) + 1) at.cells.push_back(static_cast<int>(c) + 1);
    if (at.cells.empty()) continue;  // run after no cell
    if (auto fault = ListFault(at, {chain.cell[n]})) return fault;
  }
  return std::nullopt;
}

std::string Describe(DvdDomain domain, int set, int chain) {
  switch (domain) {
    case DvdDomain::FirstPlay: return "the first play";
    case DvdDomain::VideoManagerMenu: return "manager menu chain " + std::to_string(chain);
    case DvdDomain::VideoTitleSetMenu: return "title set " + std::to_string(set) + " menu chain " + std::to_string(chain);
    // Title and every other domain read as a title chain.
    default: return "title set " + std::to_string(set) + " chain " + std::to_string(chain);
  }
}

// ---- chains whose commands lead back to themselves before a cell plays ----

// A chain entered at its pre commands, or at its post commands.
struct Step {
  DvdDomain domain;
  int set;
  int chain;  // 0: the first-play chain
  bool post;
  // The defaulted ordering lets Step key the std::map of marks.
  auto operator<=>(const Step&) const = default;
};

struct Transition {
  // Plays: a cell plays and the walk stops; Ends: the navigator stops; Unsure: it depends on the
  // registers; To: the step `to` runs next.
  enum class Kind { Plays, Ends, Unsure, To } kind;
  Step to{};
};

class LoopFinder {
 public:
  // marks_ persists across every walk of one Find, so a step finished once is not walked again.
  LoopFinder(const DvdDiscInfo& disc, std::uint16_t language) : disc_(disc), language_(language) {}

  // The first step found that returns to itself through commands that run whatever the
  // registers hold, before any cell plays.
  std::optional<Step> Find() {
    // The starts cover the first play and every chain of every table, each at its pre and at its
    // post commands.
    std::vector<Step> starts;
    const auto add = [&](DvdDomain domain, int set, const Chains* chains) {
      if (!chains) return;
      for (std::size_t n = 1; n <= chains->size(); ++n)
        for (bool post : {false, true}) starts.push_back({domain, set, static_cast<int>(n), post});
    };
    // First play is always tried; ChainOf yields null and the walk ends when neither the
    // first-play chain nor manager menu chain 1 exists.
    for (bool post : {false, true}) starts.push_back({DvdDomain::FirstPlay, 0, 0, post});
    add(DvdDomain::VideoManagerMenu, 0, DomainChains(disc_, language_, DvdDomain::VideoManagerMenu, 0));
    for (int set = 1; set <= static_cast<int>(disc_.titleSets.size()); ++set) {
      add(DvdDomain::VideoTitleSetMenu, set, DomainChains(disc_, language_, DvdDomain::VideoTitleSetMenu, set));
      add(DvdDomain::Title, set, DomainChains(disc_, language_, DvdDomain::Title, set));
    }
    for (const Step& start : starts)
      if (auto loop = Walk(start)) return loop;
    return std::nullopt;
  }

 private:
  // OnPath: on the walk in progress; Done: walked already with no loop through it.
  enum class Mark { OnPath, Done };

  // Follows the one sure transition out of each step; a step still on the path closes a loop,
  // while a finished step or a transition other than To ends the walk.
  std::optional<Step> Walk(Step step) {
    std::vector<Step> path;
    for (;;) {
      if (const auto mark = marks_.find(step); mark != marks_.end()) {
        // The step met again, the one that closes the loop, is reported.
        if (mark->second == Mark::OnPath) return step;
        break;
      }
      marks_[step] = Mark::OnPath;
      path.push_back(step);
      const Transition next = Next(step);
      if (next.kind != Transition::Kind::To) break;
      step = next.to;
    }
    // Steps of a walk that found no loop are closed, so each step is followed at most once over
    // all walks.
    for (const Step& passed : path) marks_[passed] = Mark::Done;
    return std::nullopt;
  }

  const DvdProgramChain* ChainOf(const Step& step) const {
    // Chain 0 of first play is the disc's own first-play chain, else manager menu chain 1.
    if (step.domain == DvdDomain::FirstPlay && step.chain == 0) {
      if (disc_.manager.firstPlay) return &*disc_.manager.firstPlay;
      return ChainAt(DomainChains(disc_, language_, DvdDomain::VideoManagerMenu, 0), 1);
    }
    return ChainAt(DomainChains(disc_, language_, step.domain, step.set), step.chain);
  }

  // Entering a chain starts at its pre commands; a missing chain, chain 0 included, ends the walk.
  Transition Enter(DvdDomain domain, int set, int chain) const {
    const Step to{domain, set, chain, false};
    if (!ChainOf(to)) return {Transition::Kind::Ends};  // the navigator stops there
    return {Transition::Kind::To, to};
  }

  Transition Menu(DvdDomain domain, int set, int menu) const {
    // MenuEntry gives 0 when no chain enters the menu, and Enter turns that into Ends.
    return Enter(domain, set, MenuEntry(DomainChains(disc_, language_, domain, set), menu));
  }

  // A title set's title from its first chapter's chain.
  Transition Title(int set, int title, int part) const {
    const auto* titleSet = TitleSet(disc_, set);
    // Title and chapter are both 1-based; either out of range ends the walk.
    if (!titleSet || title < 1 || title > static_cast<int>(titleSet->titles.size())) return {Transition::Kind::Ends};
    const auto& parts = titleSet->titles[title - 1];
    if (part < 1 || part > static_cast<int>(parts.size())) return {Transition::Kind::Ends};
    return Enter(DvdDomain::Title, set, parts[part - 1].chain);
  }

  // Playing from program `program` (or cell `cell`) of the chain: a cell plays, or the chain
  // is past its end and its post commands run.
  Transition Play(const Step& step, const DvdProgramChain& chain, int program, int cell) const {
    const int programs = static_cast<int>(chain.programStarts.size()), cells = static_cast<int>(chain.cells.size());
    // A positive program is tested against the program count, otherwise the cell against the cell
    // count; e.g. program 3 of a 2-program chain, or cell 0, goes to the post commands.
    const bool plays = program > 0 ? program <= programs : cell >= 1 && cell <= cells;
    if (plays) return {Transition::Kind::Plays};
    return {Transition::Kind::To, {step.domain, step.set, step.chain, true}};
  }

  Transition Follow(const Step& step, const DvdProgramChain& chain, const DvdLink& link) const {
    using K = DvdLinkKind;
    using D = DvdDomain;
    const int programs = static_cast<int>(chain.programStarts.size());
    const int cells = static_cast<int>(chain.cells.size());
    // Where the chain stands: before its first cell, or past its last.
    const int program = step.post ? std::max(programs, 1) : 1;
    const int cell = step.post && programs > 0 ? cells + 1 : 0;
    // Chain links resolve in the table of the step's own domain and title set.
    const DvdDomain table = step.domain;
    switch (link.kind) {
      case K::TopChain: return {Transition::Kind::To, {step.domain, step.set, step.chain, false}};
      case K::TailChain: return {Transition::Kind::To, {step.domain, step.set, step.chain, true}};
      case K::NextChain: return Enter(table, step.set, chain.next);
      case K::PreviousChain: return Enter(table, step.set, chain.previous);
      case K::UpChain: return Enter(table, step.set, chain.goUp);
      case K::Chain: return Enter(table, step.set, link.a);
      case K::NextCell: return Play(step, chain, 0, cell + 1);
      case K::PreviousCell: return Play(step, chain, 0, cell - 1);
      case K::TopProgram: return Play(step, chain, program, 0);
      case K::NextProgram: return Play(step, chain, program + 1, 0);
      case K::Program: return Play(step, chain, link.a, 0);
      case K::Cell: return Play(step, chain, 0, link.a);
      case K::Exit: return {Transition::Kind::Ends};
      case K::JumpTitle: {
        const auto& titles = disc_.manager.titles;
        if (link.a < 1 || link.a > static_cast<int>(titles.size())) return {Transition::Kind::Ends};
        // A manager title entry gives the title set and its own title number; play begins at
        // chapter 1.
        return Title(titles[link.a - 1].titleSet, titles[link.a - 1].setTitle, 1);
      }
      case K::JumpSetTitle: return Title(step.set, link.a, 1);
      case K::JumpSetPart: return Title(step.set, link.a, link.b);
      case K::JumpFirstPlay:
      // Calls are followed like jumps, to where they enter; the return from them is not traced.
      case K::CallFirstPlay: return {Transition::Kind::To, {D::FirstPlay, 0, 0, false}};
      case K::JumpManagerMenu:
      case K::CallManagerMenu: return Menu(D::VideoManagerMenu, 0, link.a);
      case K::JumpManagerChain:
      case K::CallManagerChain: return Enter(D::VideoManagerMenu, 0, link.a);
      case K::JumpSetMenu: return Menu(D::VideoTitleSetMenu, link.a != 0 ? link.a : step.set, link.c);
      case K::CallSetMenu: return Menu(D::VideoTitleSetMenu, step.set, link.a);
      default: return {Transition::Kind::Unsure};  // resume, chapters: where depends on the registers
    }
  }

  Transition Next(const Step& step) const {
    const DvdProgramChain* chain = ChainOf(step);
    if (!chain) return {Transition::Kind::Ends};
    // SureOutcome gives a link only when it is taken whatever the registers hold; a conditional
    // link or branch gives Unsure and stops the walk.
    const DvdListOutcome outcome = SureOutcome(step.post ? chain->post : chain->pre);
    switch (outcome.kind) {
      case DvdListOutcome::Kind::Unsure: return {Transition::Kind::Unsure};
      case DvdListOutcome::Kind::Link: return Follow(step, *chain, outcome.link);
      case DvdListOutcome::Kind::FallThrough: break;
    }
    // Falling through the pre commands starts program 1: it plays if the chain has programs, else
    // the post commands run.
    if (!step.post) return Play(step, *chain, 1, 0);
    // Past the end: the next chain, or the program stops.
    const DvdDomain table = step.domain;
    // Falling through the post commands goes on to the next chain; 0 ends.
    return chain->next != 0 ? Enter(table, step.set, chain->next) : Transition{Transition::Kind::Ends};
  }

  const DvdDiscInfo& disc_;
  std::uint16_t language_;
  std::map<Step, Mark> marks_;
};

}  // namespace

std::string CheckDiscCommands(const DvdDiscInfo& disc, std::uint16_t menuLanguage) {
  // Returns the first fault in a table, naming the chain by its 1-based number; empty means none
  // was found.
  const auto checkTable = [&](DvdDomain domain, int set, const Chains* chains) -> std::string {
    if (!chains) return {};
    for (std::size_t n = 0; n < chains->size(); ++n)
      if (auto fault = ChainFault(disc, menuLanguage, domain, set, (*chains)[n]))
        return Describe(domain, set, static_cast<int>(n) + 1) + ": " + *fault;
    return {};
  };
  // Order: first play, manager menus, then each title set's menus and titles; the loop search runs
  // only when no single command faults.
  if (disc.manager.firstPlay)
    if (auto fault = ChainFault(disc, menuLanguage, DvdDomain::FirstPlay, 0, *disc.manager.firstPlay))
      return Describe(DvdDomain::FirstPlay, 0, 0) + ": " + *fault;
  if (auto fault = checkTable(DvdDomain::VideoManagerMenu, 0, DomainChains(disc, menuLanguage, DvdDomain::VideoManagerMenu, 0));
      !fault.empty())
    return fault;
  for (int set = 1; set <= static_cast<int>(disc.titleSets.size()); ++set) {
    for (DvdDomain domain : {DvdDomain::VideoTitleSetMenu, DvdDomain::Title})
      if (auto fault = checkTable(domain, set, DomainChains(disc, menuLanguage, domain, set)); !fault.empty()) return fault;
  }
  if (const auto loop = LoopFinder(disc, menuLanguage).Find())
    return Describe(loop->domain, loop->set, loop->chain) + ": its commands lead back to it before any cell plays";
  return {};
}

std::string CheckButtonCommand(const DvdDiscInfo& disc, std::uint16_t menuLanguage, const DvdCommandPlace& place,
                               int cell, const DvdCommand& command) {
  // Commands that only compute or set registers have no link to check.
  const auto link = LinkOf(command);
  if (!link) return {};
  // The first-play place uses the disc's own chain when it has one; otherwise the number is looked
  // up in the domain's table, which for first play is the manager menus'.
  const DvdProgramChain* chain =
      place.domain == DvdDomain::FirstPlay && disc.manager.firstPlay
          ? &*disc.manager.firstPlay
          : ChainAt(DomainChains(disc, menuLanguage, place.domain, place.titleSet), place.chain);
  // An unresolved chain or an out-of-range cell leaves the chain null, so relative links fault in
  // ChainLinkFault while all other links are still judged.
  const bool known = chain && cell >= 1 && cell <= static_cast<int>(chain->cells.size());
  const Where at{disc, menuLanguage, place.domain, place.titleSet, known ? chain : nullptr, Moment::InCell, {cell}};
  return LinkFault(at, *link).value_or("");
}

std::vector<DvdChainCell> ChainsAtSector(const DvdDiscInfo& disc, std::uint16_t menuLanguage, DvdDomain domain,
                                         int titleSet, std::uint32_t sector) {
  std::vector<DvdChainCell> found;
  // Cell sector ranges include both ends; chain numbers are 1-based, with 0 standing for the
  // first-play chain.
  const auto search = [&](const DvdProgramChain& chain, int number) {
    for (std::size_t c = 0; c < chain.cells.size(); ++c)
      if (chain.cells[c].firstSector <= sector && sector <= chain.cells[c].lastSector)
        found.push_back({number, static_cast<int>(c) + 1});
  };
  // A first play with its own chain searches only that chain; otherwise the domain's table is
  // searched, which for first play is the manager menus'.
  if (domain == DvdDomain::FirstPlay && disc.manager.firstPlay) {
    search(*disc.manager.firstPlay, 0);
    return found;
  }
  if (const Chains* chains = DomainChains(disc, menuLanguage, domain, titleSet))
    for (std::size_t n = 0; n < chains->size(); ++n) search((*chains)[n], static_cast<int>(n) + 1);
  return found;
}

}  // namespace platform::dvd
