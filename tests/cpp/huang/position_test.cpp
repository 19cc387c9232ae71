/* The saved search position of the bounded cover solver: the texts of the
 * three modes, stop, save, restore into a new solver and resume, and the
 * answers to texts that do not fit.
 */
#include "parallel_fixtures.h"
#include "xmlwriter.h"

#include <gtest/gtest.h>

#include <sstream>

namespace huangtest {
namespace {

// The inner block destroys the writer before out is read, so whatever its destructor still writes
// is in the text. Without the element, find gives npos and substr throws std::out_of_range.
std::string element(const assembler_1_c& s) {
  std::ostringstream out;
  {
    xmlWriter_c xml(out);
    s.save(xml);
  }
  // The element alone, without the document's declaration.
  const std::string doc = out.str();
  return doc.substr(doc.find("<assembler"));
}

/* The text inside the element. */
std::string positionText(const assembler_1_c& s) {
  // Cuts from the first '>' to the first "</", which works because the element holds only numbers
  // and spaces. The trailing space stays, so expected texts end in one.
  const std::string e = element(s);
  const size_t open = e.find('>') + 1;
  return e.substr(open, e.find("</") - open);
}

// The ten zeros are the stale flag, the lengths of seven empty lists, the mode and the number of
// hashes: 1 + 7 + 1 + 1. Read back, they leave stateStack empty, which stands for a finished
// search, so assemble reports nothing again.
TEST(PositionText, CompletedSearchIsTenZeros) {
  Puzzle p;
  largeRanged(p);
  const PathEnv env(Path::SerialLinked);
  auto s = prepared(*p.problem, Path::SerialLinked, false);
  s->assemble(nullptr);
  EXPECT_EQ(element(*s), "<assembler version=\"2.1\">0 0 0 0 0 0 0 0 0 0 </assembler>\n");

  auto t = prepared(*p.problem, Path::SerialLinked, false);
  EXPECT_EQ(t->setPosition("0 0 0 0 0 0 0 0 0 0 ", "2.1"), assembler_c::ERR_NONE);
  EXPECT_TRUE(t->stateStack.empty());
  EXPECT_FLOAT_EQ(t->getFinished(), 1.0f);
  Reports r{{}, 0, p.problem};
  t->assemble(r.callback());
  EXPECT_TRUE(r.found.empty());
}

// The fields are set by hand, so each mode can be written without a search. A text is the flag,
// seven lists each led by its length, the mode, the work of that mode and the hashes led by their
// number. At the root only stateStack and nodeStack hold an entry, a 0 each.
TEST(PositionText, ModesAsWritten) {
  Puzzle p;
  largeRanged(p);
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Before the first step: the root level on the stacks.
  EXPECT_EQ(positionText(s), "0 0 1 0 1 0 0 0 0 0 0 0 ");

  // The root level is still on the stacks, yet the stale flag makes save write seven empty lists.
  // After mode 2 come the number of prefixes, each prefix with its length ("2 40 57", "1 63"), and
  // "1 99" for the hash.
  s.stacksStale = true;
  s.savedPrefixes = {{40, 57}, {63}};
  s.reportedHashes = {99};
  EXPECT_EQ(positionText(s), "1 0 0 0 0 0 0 0 2 2 2 40 57 1 63 1 99 ");

  // Tasks win over prefixes; hashes come sorted whatever their order of insertion.
  s.savedTasks = {{{5, 0}, {30, 0}, {}, {30}, {0, 0}}, {{0}, {0}, {}, {}, {}}};
  // Each task is five lists, so the second reads 1 0 1 0 0 0 0. The largest hash is 2^64 - 1,
  // which a narrower or signed type would spoil.
  s.reportedHashes = {18446744073709551615ull, 7, 300};
  EXPECT_EQ(positionText(s), "1 0 0 0 0 0 0 0 1 2 2 5 0 2 30 0 0 1 30 2 0 0 1 0 1 0 0 0 0 3 7 300 18446744073709551615 ");

  // With no tasks or prefixes and the flag false, the stacks themselves are written, as mode 0.
  // The vectors below are assigned in the order of the text.
  s.savedTasks.clear();
  s.savedPrefixes.clear();
  s.reportedHashes.clear();
  s.stacksStale = false;
  s.rowStack = {31};
  s.stateStack = {1, 5};
  s.nodeStack = {0, 30};
  s.columnStack = {2};
  s.hiddenRowStack = {0, 0, 31};
  s.progressPos = {0};
  s.progressCount = {4};
  EXPECT_EQ(positionText(s), "0 1 31 2 1 5 2 0 30 1 2 3 0 0 31 1 0 1 4 0 0 ");
}

// path is the search that gets stopped, resumeThreads the thread count of the new solver, and mode
// what the text must say: 0 for stacks, 1 for tasks, 2 for prefixes.
struct ModeCase {
  Path path;
  unsigned resumeThreads;
  bool reduce;
  uint32_t mode;
};

class SaveRestoreResume : public ::testing::TestWithParam<ModeCase> {};

/* A run declines its seventh assembly; its position, saved and restored into
 * a new solver, resumes with exactly the assemblies not reported yet.
 */
TEST_P(SaveRestoreResume, NewSolverReportsExactlyTheMissing) {
  const ModeCase& mc = GetParam();
  Puzzle p;
  largeRanged(p);
  const PathEnv env(mc.path);
  Reports full{{}, 0, p.problem};
  prepared(*p.problem, mc.path, mc.reduce)->assemble(full.callback());

  auto s = prepared(*p.problem, mc.path, mc.reduce);
  // The declined seventh assembly is still kept in found and counts as reported, so the resumed
  // run must not bring it again.
  Reports first{{}, 7, p.problem};
  s->assemble(first.callback());
  ASSERT_EQ(first.found.size(), 7u);
  const std::string text = positionText(*s);
  std::istringstream numbers(text);
  // mode doubles as scratch space for the skipped list values; only the read after the seventh
  // list leaves the real mode in it.
  uint32_t flag, lengths[7], mode;
  numbers >> flag;
  for (uint32_t& l : lengths) {
    numbers >> l;
    for (uint32_t i = 0; i < l; i++) numbers >> mode;
  }
  numbers >> mode;
  EXPECT_EQ(mode, mc.mode) << text;
  EXPECT_EQ(flag, mc.mode == 0 ? 0u : 1u) << text;
  EXPECT_EQ(element(*s), "<assembler version=\"2.1\">" + text + "</assembler>\n");
  EXPECT_EQ(positionText(*s), text);  // saving twice gives the same text

  auto t = prepared(*p.problem, mc.path, mc.reduce);
  t->setNumThreads(mc.resumeThreads);
  ASSERT_EQ(t->setPosition(text.c_str(), "2.1"), assembler_c::ERR_NONE) << text;
  // Modes 1 and 2 carry one hash for each of the seven reported assemblies, so the new run can
  // recognise them. Mode 0 carries none: its stacks hold the point where the serial search
  // stopped.
  EXPECT_EQ(t->checkReportedHashes, mc.mode != 0);
  EXPECT_EQ(t->reportedHashes.size(), mc.mode == 0 ? 0u : 7u);
  if (mc.mode != 0) {
    // The text had only empty lists, yet the restored solver stands at the root level. The totals
    // count just the work in this text, so progress restarts at 0 although seven assemblies are
    // known.
    EXPECT_EQ(t->stateStack, std::vector<uint32_t>{0});
    EXPECT_EQ(t->totalTasks.load(), t->savedTasks.size() + t->savedPrefixes.size());
    EXPECT_EQ(t->finishedTasks.load(), 0u);
    EXPECT_FALSE(t->stacksStale);
    EXPECT_FLOAT_EQ(t->getFinished(), 0.0f);
  }
  Reports second{{}, 0, p.problem};
  t->assemble(second.callback());
  EXPECT_TRUE(t->searchFinished.load());
  // A multiset keeps duplicates: an assembly reported by both runs would stand there twice and
  // fail the comparison, where a set would hide it.
  std::multiset<Assembly> both(first.found.begin(), first.found.end());
  both.insert(second.found.begin(), second.found.end());
  EXPECT_EQ(both, std::multiset<Assembly>(full.found.begin(), full.found.end()));
}

// Each mode has three cases: plain, on the reduced matrix, and resumed with another thread count,
// so a serial position goes to four threads and saved tasks and prefixes go to one.
INSTANTIATE_TEST_SUITE_P(Modes, SaveRestoreResume,
                         ::testing::Values(ModeCase{Path::SerialLinked, 1, false, 0},
                                           ModeCase{Path::SerialLinked, 1, true, 0},
                                           ModeCase{Path::SerialLinked, 4, false, 0},
                                           ModeCase{Path::ParallelLinked, 4, false, 1},
                                           ModeCase{Path::ParallelLinked, 4, true, 1},
                                           ModeCase{Path::ParallelLinked, 1, false, 1},
                                           ModeCase{Path::ParallelBitset, 4, false, 2},
                                           ModeCase{Path::ParallelBitset, 4, true, 2},
                                           ModeCase{Path::ParallelBitset, 1, false, 2}));

// This search leaves its stacks stale and has no tasks or prefixes to save. The text has flag 1
// but no work to resume, and setPosition answers with the multicore code although the run was
// serial.
TEST(SavedPosition, SerialBitsetRunKeepsNoPosition) {
  Puzzle p;
  largeRanged(p);
  const PathEnv env(Path::SerialBitset);
  auto s = prepared(*p.problem, Path::SerialBitset, false);
  Reports first{{}, 3, p.problem};
  s->assemble(first.callback());
  const std::string text = positionText(*s);
  EXPECT_EQ(text.substr(0, 2), "1 ");
  auto t = prepared(*p.problem, Path::SerialBitset, false);
  EXPECT_EQ(t->setPosition(text.c_str(), "2.1"), assembler_c::ERR_RESTORE_MULTICORE);
}

// s saves before it has run, so the text is the root level in mode 0. Its own run, started only
// after the text was taken, serves as the reference for the restored solver.
TEST(SavedPosition, RootPositionReloads) {
  Puzzle p;
  largeRanged(p);
  const PathEnv env(Path::ParallelBitset);
  auto s = prepared(*p.problem, Path::ParallelBitset, false);
  const std::string text = positionText(*s);
  auto t = prepared(*p.problem, Path::ParallelBitset, false);
  ASSERT_EQ(t->setPosition(text.c_str(), "2.1"), assembler_c::ERR_NONE);
  EXPECT_EQ(t->getRunThreads(), 4u);  // still at the root: the parallel search may run
  Reports all{{}, 0, p.problem}, reference{{}, 0, p.problem};
  t->assemble(all.callback());
  s->assemble(reference.callback());
  EXPECT_EQ(all.distinct(), reference.distinct());
  EXPECT_FALSE(all.found.empty());
}

// A version 2.0 text has no leading flag. Cutting the two characters "0 " from a 2.1 text gives
// the older form of the same position, hence the check of that beginning.
TEST(SavedPosition, OlderVersionAndShortForm) {
  Puzzle p;
  largeRanged(p);
  const PathEnv env(Path::SerialLinked);
  auto s = prepared(*p.problem, Path::SerialLinked, false);
  Reports first{{}, 5, p.problem};
  s->assemble(first.callback());
  const std::string text = positionText(*s);
  ASSERT_EQ(text.substr(0, 2), "0 ");

  auto a = prepared(*p.problem, Path::SerialLinked, false);
  auto b = prepared(*p.problem, Path::SerialLinked, false);
  ASSERT_EQ(a->setPosition(text.c_str(), "2.1"), assembler_c::ERR_NONE);
  ASSERT_EQ(b->setPosition(text.substr(2).c_str(), "2.0"), assembler_c::ERR_NONE);
  EXPECT_EQ(positionText(*a), positionText(*b));
  EXPECT_EQ(a->stateStack, s->stateStack);

  // The short form ends after the seventh list.
  std::istringstream numbers(text);
  std::string shortText, n;
  numbers >> n;
  shortText = n + " ";
  for (int list = 0; list < 7; list++) {
    uint32_t length;
    numbers >> length;
    shortText += std::to_string(length) + " ";
    for (uint32_t i = 0; i < length; i++) {
      numbers >> n;
      shortText += n + " ";
    }
  }
  auto c = prepared(*p.problem, Path::SerialLinked, false);
  EXPECT_EQ(c->setPosition(shortText.c_str(), "2.1"), assembler_c::ERR_NONE);
  EXPECT_FALSE(c->checkReportedHashes);
  auto d = prepared(*p.problem, Path::SerialLinked, false);
  // Only the flag changes, from 0 to 1. The short form has no place for tasks or prefixes, so
  // stale stacks leave nothing to resume.
  EXPECT_EQ(d->setPosition(("1" + shortText.substr(1)).c_str(), "2.1"), assembler_c::ERR_RESTORE_MULTICORE);
}

struct CorruptCase {
  const char* name;
  const char* text;
  const char* version;
  assembler_c::errState code;
};

class CorruptText : public ::testing::TestWithParam<CorruptCase> {};

// The three-cell box keeps node numbers small enough to write by hand. A domino row takes four
// nodes and a monomino row three, so 16 lies in row 15 and 19 in row 18. If the layout moved, the
// numbers in the table would mean other rows, which the firstRowNode check catches. A refused text
// must leave no tasks behind.
TEST_P(CorruptText, AnswersWithACodeAndNeverCrashes) {
  const CorruptCase& c = GetParam();
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 0, 1);
  p.part(monomino(), 1, 3);
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Columns 1, 2 (parts), 3..5 (cells), 6 (range); domino rows 7 and 11, monomino rows 15, 18 and 21.
  ASSERT_EQ(s.firstRowNode, 7u);
  EXPECT_EQ(s.setPosition(c.text, c.version), c.code) << c.name;
  EXPECT_TRUE(s.savedTasks.empty() || c.code == assembler_c::ERR_NONE);
}

// ValidSerialPosition reads: flag 0, rowStack {15}, stateStack {1, 5}, nodeStack {0, 15},
// columnStack {2}, hiddenRowStack {0, 0}, progress 0 of 3, mode 0, no hashes. RowHiddenTwice
// differs from it only in the hidden rows. NothingAfterMode and SpaceAfterMode differ by one
// trailing space; with it, a missing hash count is accepted. In the last case plus signs are
// accepted and the text behind the one promised hash is ignored.
INSTANTIATE_TEST_SUITE_P(
    Table, CorruptText,
    ::testing::Values(
        CorruptCase{"OtherVersion", "0 0 0 0 0 0 0 0 0 0 ", "1.6", assembler_c::ERR_RESTORE_FORMAT},
        CorruptCase{"NoVersion", "0 0 0 0 0 0 0 0 0 0 ", nullptr, assembler_c::ERR_RESTORE_FORMAT},
        CorruptCase{"EmptyText", "", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"EmptyTextOlder", "", "2.0", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"FlagOnly", "1", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"EndsInsideALists", "0 0 3 1 2", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"LetterForANumber", "0 0 1 x 1 0 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"HugeLength", "0 0 4000000000 1 1 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"NothingAfterMode", "0 0 0 0 0 0 0 0 0", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"SpaceAfterMode", "0 0 0 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_NONE},
        CorruptCase{"ModeThree", "0 0 0 0 0 0 0 0 3 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"StateFour", "0 0 1 4 1 0 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"StateZeroBelowTop", "0 0 2 0 1 2 0 0 1 1 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"StateTwoFirst", "0 0 1 2 1 15 0 0 1 0 1 3 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ColumnOutOfRange", "0 0 1 1 1 0 1 99 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"StacksOfDifferentLength", "0 0 1 1 2 0 0 1 1 0 0 0 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"RowWithoutItsLevel", "0 1 15 1 1 1 0 1 1 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ProgressWithoutLevel", "0 0 1 1 1 0 1 1 0 1 0 1 3 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"RowNodeOutOfRange", "0 1 9999 2 1 5 2 0 15 1 1 2 0 0 1 0 1 3 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ValidSerialPosition", "0 1 15 2 1 5 2 0 15 1 2 2 0 0 1 0 1 3 0 0 ", "2.1",
                    assembler_c::ERR_NONE},
        CorruptCase{"RowHiddenTwice", "0 1 15 2 1 5 2 0 15 1 2 4 0 7 7 0 1 0 1 3 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ShortFormStale", "1 0 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_MULTICORE},
        CorruptCase{"StaleWithoutWork", "1 0 0 0 0 0 0 0 0 0 ", "2.1", assembler_c::ERR_RESTORE_MULTICORE},
        CorruptCase{"TaskCountWithoutTasks", "1 0 0 0 0 0 0 0 1 1 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"TaskEndsTheText", "1 0 0 0 0 0 0 0 1 1 1 0 1 0 0 0 0", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"TaskRootNotZero", "1 0 0 0 0 0 0 0 1 1 1 1 1 0 1 2 0 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ValidTask", "1 0 0 0 0 0 0 0 1 1 2 1 0 2 0 0 1 2 0 0 0 ", "2.1", assembler_c::ERR_NONE},
        CorruptCase{"TasksBesideSerialStacks", "1 0 1 0 1 0 0 0 0 0 1 1 1 0 1 0 0 0 0 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"PrefixEndsEarly", "1 0 0 0 0 0 0 0 2 2 1 7 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"ValidPrefixes", "1 0 0 0 0 0 0 0 2 3 1 7 0 2 15 19 ", "2.1", assembler_c::ERR_NONE},
        CorruptCase{"PrefixOfOverlappingRows", "1 0 0 0 0 0 0 0 2 1 2 7 15 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"PrefixOfAHeaderNode", "1 0 0 0 0 0 0 0 2 1 1 3 0 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"PrefixSameRowTwice", "1 0 0 0 0 0 0 0 2 1 2 15 16 0 ", "2.1",
                    assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"HashListCut", "0 0 0 0 0 0 0 0 0 3 5 ", "2.1", assembler_c::ERR_RESTORE_CORRUPT},
        CorruptCase{"SignedNumbersAndTrailingText", "+0 0 0 0 0 0 0 0 0 1 +5 and more", "2.1",
                    assembler_c::ERR_NONE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SavedPosition, RestoredFieldsPerMode) {
  Puzzle p;
  p.result(box(3, 1, 1));
  p.part(domino(), 0, 1);
  p.part(monomino(), 1, 3);
  RunProbe s(*p.problem);
  ASSERT_EQ(s.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // The text holds the prefixes {7}, {} and {15, 19}, then two hashes, 9 and 4. The empty prefix
  // does not count in totalTasks either, and the hashes need not come sorted.
  ASSERT_EQ(s.setPosition("1 0 0 0 0 0 0 0 2 3 1 7 0 2 15 19 2 9 4 ", "2.1"), assembler_c::ERR_NONE);
  EXPECT_EQ(s.savedPrefixes, (std::vector<std::vector<uint32_t>>{{7}, {15, 19}}));  // the empty one is dropped
  EXPECT_EQ(s.totalTasks.load(), 2u);
  EXPECT_EQ(s.reportedHashes, (std::unordered_set<uint64_t>{4, 9}));
  EXPECT_TRUE(s.checkReportedHashes);
  EXPECT_EQ(s.nodeStack, std::vector<uint32_t>{0});

  RunProbe t(*p.problem);
  ASSERT_EQ(t.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // The first task is {1, 0}, {0, 0}, {2} and two empty lists, the second {0}, {0} and three empty
  // ones. The final 0 is the number of hashes; without hashes checkReportedHashes stays false even
  // in mode 1.
  ASSERT_EQ(t.setPosition("1 0 0 0 0 0 0 0 1 2 2 1 0 2 0 0 1 2 0 0 1 0 1 0 0 0 0 0 ", "2.1"), assembler_c::ERR_NONE);
  ASSERT_EQ(t.savedTasks.size(), 2u);
  EXPECT_EQ(t.savedTasks[0].stateStack, (std::vector<uint32_t>{1, 0}));
  EXPECT_EQ(t.savedTasks[0].columnStack, std::vector<uint32_t>{2});
  EXPECT_EQ(t.savedTasks[1].stateStack, std::vector<uint32_t>{0});
  EXPECT_EQ(t.totalTasks.load(), 2u);
  EXPECT_FALSE(t.checkReportedHashes);

  // A version of another solver resets what a position may have set.
  EXPECT_EQ(t.setPosition("0 0 0 0 0 0 0 0 0 0 ", "1.6"), assembler_c::ERR_RESTORE_FORMAT);
  EXPECT_TRUE(t.savedTasks.empty());
  EXPECT_TRUE(t.reportedHashes.empty());
}

}  // namespace
}  // namespace huangtest
