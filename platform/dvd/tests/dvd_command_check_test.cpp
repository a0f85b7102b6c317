// The checks of a disc's navigation commands, on a small disc described in code: two titles of
// one title set (one chain each), a manager title menu and a title set root menu.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/dvd/dvd_command.h"
#include "platform/dvd/dvd_command_check.h"

namespace {
using namespace platform::dvd;

// A language code as stored, with 'e' in the high byte: the menus below are filed under it, and
// every check is asked for it.
constexpr std::uint16_t kEnglish = 'e' << 8 | 'n';

// ---- commands as stored ----
DvdCommand Jump(std::uint8_t op, std::uint8_t byte3, std::uint8_t byte4, std::uint8_t byte5) {
  // Eight command bytes: 0x30 first, the operation second, the three given bytes in places 3 to 5
  // and zeros elsewhere, so JumpTitle(3) is {0x30, 0x02, 0, 0, 0, 3, 0, 0}.
  return {0x30, op, 0, byte3, byte4, byte5, 0, 0};
}
// The number is cut to a byte without a check, so the cases below can store 0, 33 and 127, which
// are titles the small disc does not have.
DvdCommand JumpTitle(int title) { return Jump(0x02, 0, 0, static_cast<std::uint8_t>(title)); }
DvdCommand JumpSetTitle(int title) { return Jump(0x03, 0, 0, static_cast<std::uint8_t>(title)); }
// The menu goes into the sixth byte with 0x40 set: JumpManagerMenu(2) stores 0x42, and the cases
// treat 2 as the title menu and 3 as the root menu.
DvdCommand JumpManagerMenu(int menu) { return Jump(0x06, 0, 0, static_cast<std::uint8_t>(0x40 | menu)); }
// Unlike the menu jumps, this one puts the chain number in the fourth byte, with 0xc0 in the
// sixth.
DvdCommand JumpManagerChain(int chain) { return {0x30, 0x06, 0, static_cast<std::uint8_t>(chain), 0, 0xc0, 0, 0}; }
// The set goes into the fifth byte and the menu into the sixth with 0x80 set: JumpSetMenu(1, 3)
// stores 1, 1, 0x83 in bytes 3 to 5.
DvdCommand JumpSetMenu(int set, int menu) {
  return Jump(0x06, 1, static_cast<std::uint8_t>(set), static_cast<std::uint8_t>(0x80 | menu));
}
DvdCommand CallManagerMenu(int menu) { return Jump(0x08, 0, 0, static_cast<std::uint8_t>(0x40 | menu)); }
DvdCommand Exit() { return Jump(0x01, 0, 0, 0); }
DvdCommand LinkChain(int chain) { return {0x20, 0x04, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(chain)}; }
DvdCommand LinkProgram(int program) { return {0x20, 0x06, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(program)}; }
DvdCommand LinkCell(int cell) { return {0x20, 0x07, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(cell)}; }
// The raw link code goes into the last byte; the cases use codes such as 1, 3, 7, 9 and 10 and
// expect a different fault for each.
DvdCommand Link(int code) { return {0x20, 0x01, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(code)}; }
// Taken only when g0 == g1 (the comparison's operator sits in the second byte).
DvdCommand IfEqual(DvdCommand command) {
  // Or-ing keeps the operation in the low bits: IfEqual(JumpTitle(3)) has 0x22 as its second byte.
  command[1] |= 0x20;
  return command;
}
DvdCommand SetG0(int value) { return {0x71, 0x00, 0, 0, static_cast<std::uint8_t>(value >> 8), static_cast<std::uint8_t>(value), 0, 0}; }
// Line numbers count from 1 within the same list: Goto(3) goes on at the third command.
DvdCommand Goto(int line) { return {0x00, 0x01, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(line)}; }

// ---- the disc ----
DvdProgramChain Chain(int programs, int cells, std::uint8_t entry = 0) {
  DvdProgramChain chain;
  // Program p starts at cell p, so with more cells than programs the last program holds the rest:
  // Chain(2, 3) gives program 2 the cells 2 and 3.
  for (int p = 1; p <= programs; ++p) chain.programStarts.push_back(p);
  // Cell c (counting from 0) spans sectors 100·c..100·c+99, so the first cell of every chain
  // covers sectors 0..99.
  for (int c = 0; c < cells; ++c) chain.cells.push_back({100u * c, 100u * c + 99, 0});
  chain.entry = entry;
  return chain;
}

DvdDiscInfo SmallDisc() {
  DvdDiscInfo disc;
  disc.manager.titleSets = 1;
  // This first play chain has no programs or cells: only the commands a case gives it run there.
  disc.manager.firstPlay = Chain(0, 0);
  // Each entry names a title set and a title inside it, so the disc has only titles 1 and 2.
  disc.manager.titles = {{1, 1}, {1, 2}};
  // One English manager menu, whose entry 0x82 answers menu 2 in the cases; the title set's menu
  // has 0x83 and answers menu 3.
  disc.manager.menus = {{kEnglish, {Chain(1, 1, 0x82)}}};
  DvdTitleSetInfo set;
  set.chains = {Chain(2, 3), Chain(1, 1)};
  // Title 1 plays chain 1's two programs as two parts, and title 2 plays the single program of
  // chain 2.
  set.titles = {{{1, 1}, {1, 2}}, {{2, 1}}};
  set.menus = {{kEnglish, {Chain(1, 1, 0x83)}}};
  disc.titleSets = {set};
  return disc;
}

// These return references into the disc, so a case's place function edits the copy under test;
// Title1 and Title2 are the chains the two titles play.
DvdProgramChain& FirstPlay(DvdDiscInfo& d) { return *d.manager.firstPlay; }
DvdProgramChain& ManagerMenu(DvdDiscInfo& d) { return d.manager.menus[0].chains[0]; }
DvdProgramChain& Title1(DvdDiscInfo& d) { return d.titleSets[0]->chains[0]; }
DvdProgramChain& Title2(DvdDiscInfo& d) { return d.titleSets[0]->chains[1]; }

struct Case {
  const char* what;
  std::function<void(DvdDiscInfo&)> place;
  const char* fault;  // part of the reason, "" when the disc is sound
};

// Each case's change to the small disc is found with its reason, or passes when it has none.
void ExpectFaults(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A fresh disc for each case, so no change carries over into the next one.
    DvdDiscInfo disc = SmallDisc();
    c.place(disc);
    const std::string fault = CheckDiscCommands(disc, kEnglish);
    if (*c.fault == 0) {
      EXPECT_EQ(fault, "") << c.what;
    } else {
      // Only a part of the reason is matched, so the wording around it may change; the full text
      // is printed on failure.
      EXPECT_NE(fault.find(c.fault), std::string::npos) << c.what << ": " << fault;
    }
  }
}

TEST(DvdCommandCheck, JumpsAndLinksMustLeadWhereTheDiscGoesAndTheDomainAllows) {
  ASSERT_EQ(CheckDiscCommands(SmallDisc(), kEnglish), "");
  const std::vector<Case> cases = {
      {"first play jumps to title 2", [](auto& d) { FirstPlay(d).pre = {JumpTitle(2)}; }, ""},
      {"first play jumps to title 3", [](auto& d) { FirstPlay(d).pre = {JumpTitle(3)}; }, "title 3"},
      {"first play jumps to title 33", [](auto& d) { FirstPlay(d).pre = {JumpTitle(33)}; }, "title 33"},
      {"first play jumps to title 127", [](auto& d) { FirstPlay(d).pre = {JumpTitle(127)}; }, "title 127"},
      {"first play jumps to title 0", [](auto& d) { FirstPlay(d).pre = {JumpTitle(0)}; }, "title 0"},
      {"behind a condition too", [](auto& d) { FirstPlay(d).pre = {IfEqual(JumpTitle(3)), JumpTitle(1)}; }, "title 3"},
      {"a title jumps to a title of the disc", [](auto& d) { Title1(d).post = {JumpTitle(2)}; }, "only a title set"},
      {"a title jumps to a title of its set", [](auto& d) { Title1(d).post = {JumpSetTitle(2)}; }, ""},
      {"a menu jumps to a title of a set", [](auto& d) { ManagerMenu(d).post = {JumpSetTitle(1)}; }, "outside one"},
      {"a cell command calls the title menu", [](auto& d) {
         Title1(d).cell = {CallManagerMenu(2)};
         // The third cell names cell command 1; without this line the command would not be
         // checked, as the case with no cell running it shows.
         Title1(d).cells[2].command = 1;
       }, ""},
      {"a cell command calls a root menu the manager lacks", [](auto& d) {
         Title1(d).cell = {CallManagerMenu(3)};
         Title1(d).cells[2].command = 1;
       }, "manager menu (3)"},
      {"a cell command no cell runs", [](auto& d) { Title1(d).cell = {CallManagerMenu(3)}; }, ""},
      {"a menu calls a menu", [](auto& d) { ManagerMenu(d).post = {CallManagerMenu(2)}; }, "domain that may not"},
      {"a manager menu chain that exists", [](auto& d) { FirstPlay(d).pre = {JumpManagerChain(1)}; }, ""},
      {"a manager menu chain that does not", [](auto& d) { FirstPlay(d).pre = {JumpManagerChain(2)}; }, "chain (2)"},
      {"the title set's root menu", [](auto& d) { ManagerMenu(d).post = {JumpSetMenu(1, 3)}; }, ""},
      {"a menu the title set lacks", [](auto& d) { ManagerMenu(d).post = {JumpSetMenu(1, 7)}; }, "title set menu (7)"},
      {"a title set the disc lacks", [](auto& d) { ManagerMenu(d).post = {JumpSetMenu(2, 3)}; }, "title set the disc"},
      {"a title set menu from a title", [](auto& d) { Title1(d).post = {JumpSetMenu(1, 3)}; }, "from a title"},
      {"a manager menu from a title", [](auto& d) { Title1(d).post = {JumpManagerMenu(2)}; }, "domain that may not"},
      {"a program chain of the domain", [](auto& d) { Title1(d).post = {LinkChain(2)}; }, ""},
      {"a program chain the domain lacks", [](auto& d) { Title1(d).post = {LinkChain(3)}; }, "program chain the domain"},
      {"the program after the last", [](auto& d) { Title1(d).pre = {LinkProgram(3)}; }, ""},
      {"a program past that", [](auto& d) { Title1(d).post = {LinkProgram(4)}; }, "program the chain"},
      {"program 0", [](auto& d) { Title1(d).pre = {LinkProgram(0)}; }, "program the chain"},
      {"the cell after the last", [](auto& d) { Title1(d).pre = {LinkCell(4)}; }, ""},
      {"a cell past that", [](auto& d) { Title1(d).pre = {LinkCell(5)}; }, "cell the chain"},
      {"the previous cell before any plays", [](auto& d) { Title1(d).pre = {Link(3)}; }, "cell before the first"},
      {"a cell restarted before any plays", [](auto& d) { Title1(d).pre = {Link(1)}; }, "no cell plays"},
      {"the previous program from the first", [](auto& d) { Title1(d).pre = {Link(7)}; }, "program before the first"},
      {"a next chain the chain lacks", [](auto& d) { Title1(d).post = {Link(10)}; }, "next program chain"},
      {"a link code the navigator lacks", [](auto& d) { Title2(d).post = {Link(4)}; }, "does not know"},
      {"exit", [](auto& d) { Title2(d).post = {Exit()}; }, ""},
  };
  ExpectFaults(cases);
}

// Chains whose commands lead back to themselves whatever the registers hold, before a cell
// plays, would keep the navigator inside one call for ever. Loops that depend on registers
// are left to the navigator's own watch.
TEST(DvdCommandCheck, ChainsThatSurelyLeadBackToThemselvesBeforePlaying) {
  const std::vector<Case> cases = {
      {"a title's pre commands jump to it", [](auto& d) { Title1(d).pre = {JumpSetTitle(1)}; }, "lead back"},
      {"after setting a register", [](auto& d) { Title1(d).pre = {SetG0(1), JumpSetTitle(1)}; }, "lead back"},
      {"two menus jump to each other", [](auto& d) {
         d.manager.menus[0].chains.push_back(Chain(1, 1));
         // Chain 1 jumps to the new chain 2, and chain 2 jumps to menu 2, which is chain 1 by its
         // entry 0x82: this closes a loop of two chains.
         ManagerMenu(d).pre = {JumpManagerChain(2)};
         d.manager.menus[0].chains[1].pre = {JumpManagerMenu(2)};
       }, "lead back"},
      {"a chain without cells goes on to itself", [](auto& d) {
         // Chain 3 has no cells and names itself as next, so once Title2 links to it, nothing
         // plays before it comes back to itself.
         d.titleSets[0]->chains.push_back(Chain(0, 0));
         d.titleSets[0]->chains[2].next = 3;
         Title2(d).pre = {LinkChain(3)};
       }, "lead back"},
      {"the post commands restart a chain without programs", [](auto& d) {
         // A third chain with no programs, whose post commands hold a link that comes back to it.
         d.titleSets[0]->chains.push_back(Chain(0, 0));
         d.titleSets[0]->chains[2].post = {Link(9)};
       }, "lead back"},
      {"a goto loop falls through to the cells", [](auto& d) { Title1(d).pre = {Goto(2), Goto(1)}; }, ""},
      {"a jump to itself only while a register says so", [](auto& d) { Title1(d).pre = {IfEqual(JumpSetTitle(1))}; }, ""},
      {"a title's post commands replay it", [](auto& d) { Title1(d).post = {JumpSetTitle(1)}; }, ""},
      {"post commands that link past the last program again",
       [](auto& d) { Title1(d).post = {LinkProgram(3)}; }, "lead back"},
      {"first play to a title that jumps back to the first play",
       [](auto& d) {
         // First play enters title 2, whose pre commands call the first play again: a loop across
         // two domains.
         FirstPlay(d).pre = {JumpTitle(2)};
         Title2(d).pre = {Jump(0x08, 0, 0, 0x00)};  // call the first play
       },
       "lead back"},
  };
  ExpectFaults(cases);
}

// A button runs while a cell plays: links inside its chain depend on that cell.
TEST(DvdCommandCheck, ButtonCommandsAgainstTheChainAndCellTheyRunIn) {
  const DvdDiscInfo disc = SmallDisc();
  // A place is a domain, a title set and a chain; the manager menu cases below use 0 for the set.
  const DvdCommandPlace title1{DvdDomain::Title, 1, 1};
  struct ButtonCase {
    DvdCommandPlace place;
    int cell;
    DvdCommand command;
    bool allowed;
  } cases[] = {
      {title1, 2, Link(3), true},    // previous cell from cell 2
      {title1, 1, Link(3), false},   // previous cell from the first
      {title1, 2, Link(7), true},    // previous program from program 2
      {title1, 1, Link(7), false},
      {title1, 3, LinkCell(4), true},
      {title1, 3, LinkCell(5), false},
      {title1, 1, Link(0), true},    // only selects a button
      {{DvdDomain::VideoManagerMenu, 0, 1}, 1, JumpTitle(2), true},
      {{DvdDomain::VideoManagerMenu, 0, 1}, 1, JumpTitle(9), false},
      {{DvdDomain::VideoManagerMenu, 0, 1}, 1, JumpSetTitle(1), false},
      {{DvdDomain::Title, 1, 9}, 1, LinkProgram(1), false},  // a chain that cannot be told
      {{DvdDomain::Title, 1, 9}, 1, Exit(), true},
  };
  // The same command passes or fails according to the cell it runs from, so each case gives the
  // cell that is playing.
  for (const ButtonCase& c : cases) {
    const std::string fault = CheckButtonCommand(disc, kEnglish, c.place, c.cell, c.command);
    EXPECT_EQ(fault.empty(), c.allowed) << "chain " << c.place.chain << " cell " << c.cell << ": " << fault;
  }
}

TEST(DvdCommandCheck, ChainsHoldingASector) {
  DvdDiscInfo disc = SmallDisc();
  Title2(disc).cells[0] = {150, 160, 0};  // shares sectors with title 1's second cell
  // Sector 155 lies in chain 1's second cell (100..199) and in chain 2's changed cell (150..160);
  // both are found, in chain order.
  const auto at = ChainsAtSector(disc, kEnglish, DvdDomain::Title, 1, 155);
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(at[0].chain, 1);
  EXPECT_EQ(at[0].cell, 2);
  EXPECT_EQ(at[1].chain, 2);
  EXPECT_EQ(at[1].cell, 1);
  // Past every cell: the last cell of chain 1 ends at sector 299.
  EXPECT_TRUE(ChainsAtSector(disc, kEnglish, DvdDomain::Title, 1, 500).empty());
  EXPECT_TRUE(ChainsAtSector(disc, kEnglish, DvdDomain::Title, 2, 155).empty()) << "no title set 2";
}

// The menus of the navigator's language, else the first language's.
TEST(DvdCommandCheck, MenusOfTheAskedLanguageElseTheFirst) {
  DvdDiscInfo disc = SmallDisc();
  // The French menus come first, holding entries 0x82 and 0x83, while the English ones have only
  // 0x82.
  disc.manager.menus.insert(disc.manager.menus.begin(), DvdMenuLanguage{'f' << 8 | 'r', {Chain(1, 1, 0x82), Chain(1, 1, 0x83)}});
  FirstPlay(disc).pre = {JumpManagerMenu(3)};
  EXPECT_NE(CheckDiscCommands(disc, kEnglish), "") << "the English menus have no root menu";
  EXPECT_EQ(CheckDiscCommands(disc, 'd' << 8 | 'e'), "") << "no German menus: the French ones";
}

TEST(DvdCommand, SureOutcomeOfAList) {
  using Kind = DvdListOutcome::Kind;
  // An empty list neither links nor loops, so playback goes on past it.
  EXPECT_EQ(SureOutcome({}).kind, Kind::FallThrough);
  EXPECT_EQ(SureOutcome({SetG0(3), JumpTitle(2)}).kind, Kind::Link);
  EXPECT_EQ(SureOutcome({SetG0(3), JumpTitle(2)}).link.a, 2);
  // Unsure, although both paths jump, since which title is reached depends on the registers.
  EXPECT_EQ(SureOutcome({IfEqual(JumpTitle(2)), JumpTitle(1)}).kind, Kind::Unsure);
  EXPECT_EQ(SureOutcome({Goto(3), JumpTitle(2), JumpTitle(1)}).link.a, 1) << "the goto passes over title 2";
  EXPECT_EQ(SureOutcome({Goto(1)}).kind, Kind::FallThrough) << "a goto loop runs out";
  EXPECT_EQ(SureOutcome({Link(20)}).kind, Kind::FallThrough) << "a code past 16 links nowhere";
}

}  // namespace
