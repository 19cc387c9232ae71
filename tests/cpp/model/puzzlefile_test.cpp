/*
 * Checks the puzzle file format from both sides: the exact text written, what the reader accepts
 * or refuses, and what happens on disk when loading or saving fails. Small builders make a puzzle
 * that fills nearly every element, or wrap a fragment in a valid document so that a test can show
 * just the part that matters. Documents go through the XML reader in memory, while the file tests
 * use save and load in a directory of their own. The last tests make writes fail on purpose and
 * check that the file being replaced survives.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <random>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "gzstream.h"
#include "model_test_support.h"
#include "solution.h"

using namespace modeltest;
namespace fs = std::filesystem;

namespace {

// A directory of its own for each test, removed afterwards.
class PuzzleFile : public ::testing::Test {
protected:
  fs::path dir;
  void SetUp() override {
    // Process id and test name together keep tests that run at the same time, or in another
    // process, out of each other's files.
    dir = fs::temp_directory_path() /
          ("zx_model_" + std::to_string(getpid()) + "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
};

std::string xmlOfPuzzle(const puzzle_c& p) {
  std::ostringstream out;
  {
    // The inner block ends the writer before the text is taken, so anything it still puts out on
    // destruction is included.
    xmlWriter_c xml(out);
    p.save(xml);
  }
  return out.str();
}

std::string fileBytes(const fs::path& path) {
  // Binary mode, since the saved files are compressed and compared byte by byte.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Reads a document without a file or compression. Reader errors pass through to the caller as
// exceptions.
std::unique_ptr<puzzle_c> parse(const std::string& document) {
  std::istringstream in(document);
  xmlParser_c pars(in);
  return std::make_unique<puzzle_c>(pars);
}

// A separation of the placed pieces 0 and 1: piece 1 leaves, then each is alone.
separation_c* twoPieceTree() {
  // One branch for each piece, both with a single state because nothing is left to move there.
  auto* removed = new separation_c(nullptr, nullptr, {1});
  removed->addstate(new state_c(1));
  auto* left = new separation_c(nullptr, nullptr, {0});
  left->addstate(new state_c(1));
  // The root lists three states, with piece 1 at x = 20000, then at 1, then at 0. Three states
  // have two steps between them, which the round-trip test reads back as the text "2".
  auto* root = new separation_c(removed, left, {0, 1});
  auto* apart = new state_c(2);
  apart->set(1, 0, 0, 20000);
  root->addstate(apart);
  auto* moved = new state_c(2);
  moved->set(1, 0, 0, 1);
  root->addstate(moved);
  root->addstate(new state_c(2));
  return root;
}

// A puzzle with every element of the file.
std::unique_ptr<puzzle_c> fullPuzzle() {
  auto p = cubePuzzle();
  p->addColor(255, 0, 0);
  p->addColor(0, 128, 255);
  // The cells are filled and carry colour 1 above the two state bits; the next line makes one of
  // them variable and neutral, so both kinds of cell get written.
  const unsigned box = addBox(*p, 3, 2, 1, voxel_type(voxel_c::FILLED | 1 << 2));
  p->getShape(box)->set(2, 1, 0, voxel_c::VARIABLE);
  // Name, comment and saved position hold characters that XML has to escape, so a missing escape
  // or a double one shows up in the round trip.
  p->getShape(box)->setName("box & <lid>");
  const unsigned domino = addPiece(*p, {{0, 0, 0}, {1, 0, 0}});
  const unsigned ell = addPiece(*p, {{2, 0, 0}, {0, 1, 0}, {1, 1, 0}, {2, 1, 0}});
  p->getShape(ell)->setHotspot(1, 0, 0);

  problem_c& solving = *p->getProblem(p->addProblem());
  solving.name = "solving";
  solving.setResultId(box);
  // Creates part 0; the next two lines create part 1 with one to two pieces. That makes three
  // slots, which is why the patterns below have three digits.
  solving.setShapeMinimum(domino, 1);
  solving.setShapeMaximum(ell, 2);
  solving.setShapeMinimum(ell, 1);
  solving.setPartGroup(0, 3, 1);
  solving.setPartGroup(1, 1, 1);
  solving.setPartGroup(1, 2, 1);
  solving.allowPlacement(1, 1);
  solving.allowPlacement(2, 1);
  solving.maxHoles = 1;
  // Set after the part edits, because a count edit on a problem in SS_SOLVING would turn it stale
  // and zero the counters.
  solving.solveState = problem_c::SS_SOLVING;
  // The solutions added below take this number as their assemblyNum.
  solving.numAssemblies = 41;
  solving.addSolution(patternAssembly(*p, "1 10"), twoPieceTree(), 0);
  // Changed between two solutions on purpose: the first was stored with the solution number 0, the
  // second gets 7.
  solving.numSolutions = 7;
  // This tree is freed when the function returns, so the record built from it must hold its own
  // data.
  std::unique_ptr<separation_c> forInfo(twoPieceTree());
  solving.addSolution(patternAssembly(*p, "1 10"), new separationInfo_c(forInfo.get()), 5);
  // The third solution has no separation at all, so the three kinds a solution element can hold
  // are covered.
  solving.addSolution(patternAssembly(*p, "0 11"));
  std::vector<std::unique_ptr<assembly_c>> stash;
  stash.emplace_back(patternAssembly(*p, "1 00"));
  solving.stashAssemblies(std::move(stash));
  solving.assemblerPosition = "saved <position> & more";
  solving.assemblerVersion = "1.6";
  // Larger than 32 bits can hold, to catch a time that is cut short on the way.
  solving.usedTime = 1234567890123ull;

  // Has neither result nor parts, the least a problem can be written with.
  problem_c& empty = *p->getProblem(p->addProblem());
  empty.name = "empty";

  p->setComment("a comment\nwith <two> lines & more");
  p->setCommentPopup(true);
  return p;
}

// One complete shape element as the writer makes it, so that hand-written documents needn't spell
// out the cell format.
std::string voxelXml() {
  auto p = cubePuzzle();
  addBox(*p, 2, 1, 1);
  return xmlOf([&](xmlWriter_c& x) { p->getShape(0)->save(x); });
}

// A document with a cube grid, two shapes and the given problem children.
std::string withProblems(const std::string& problems) {
  // The same shape is put in twice, which makes 0 and 1 the valid shape ids and 2 the first
  // invalid one.
  return "<?xml version=\"1.0\"?>\n<puzzle version=\"2\"><gridType type=\"0\"/><shapes>" + voxelXml() + voxelXml() +
         "</shapes><problems>" + problems + "</problems></puzzle>";
}

// The attributes are joined directly to the tag name, so the text must begin with a blank.
std::string problemWith(const std::string& body, const std::string& attributes = "") {
  return withProblems("<problem" + attributes + ">" + body + "</problem>");
}

}  // namespace

TEST_F(PuzzleFile, RoundTripIsByteIdentical) {
  const auto original = fullPuzzle();
  // The XML text serves as the measure for all the comparisons below, as it covers every saved
  // value at once.
  const std::string xml = xmlOfPuzzle(*original);

  const fs::path gz = dir / "full.zxpuzzle";
  original->save(gz);
  const std::string bytes = fileBytes(gz);
  ASSERT_GT(bytes.size(), 10u);
  // 0x1f and 0x8b are the first two bytes of any gzip file; the ninth byte holds the compression
  // hint.
  EXPECT_EQ(uint8_t(bytes[0]), 0x1f);
  EXPECT_EQ(uint8_t(bytes[1]), 0x8b);
  EXPECT_EQ(uint8_t(bytes[8]), 2) << "written at the highest compression level";

  const auto loaded = puzzle_c::load(gz);
  EXPECT_EQ(xmlOfPuzzle(*loaded), xml);
  const fs::path again = dir / "again.zxpuzzle";
  loaded->save(again);
  // A second generation shows that loading and saving again loses nothing.
  EXPECT_EQ(xmlOfPuzzle(*puzzle_c::load(again)), xml);

  // the same document uncompressed loads the same
  const fs::path plain = dir / "plain.xml";
  // Load has to tell the two forms apart by the content, as both go through the same call.
  writeFile(plain, xml);
  EXPECT_EQ(xmlOfPuzzle(*puzzle_c::load(plain)), xml);

  // and what was read is what was written
  EXPECT_EQ(loaded->getComment(), original->getComment());
  EXPECT_TRUE(loaded->getCommentPopup());
  EXPECT_EQ(loaded->colorNumber(), 2u);
  ASSERT_EQ(loaded->getNumberOfShapes(), 3u);
  EXPECT_TRUE(*loaded->getShape(0) == *original->getShape(0));
  EXPECT_EQ(loaded->getShape(0)->getName(), "box & <lid>");
  EXPECT_EQ(loaded->getShape(2)->getHx(), 1);
  ASSERT_EQ(loaded->getNumberOfProblems(), 2u);
  const problem_c& p = *loaded->getProblem(0);
  EXPECT_EQ(p.name, "solving");
  EXPECT_EQ(p.solveState, problem_c::SS_SOLVING);
  EXPECT_EQ(p.numAssemblies, 41u);
  EXPECT_EQ(p.numSolutions, 7u);
  EXPECT_EQ(p.usedTime, 1234567890123ull);
  EXPECT_EQ(p.maxHoles, 1);
  EXPECT_EQ(p.assemblerPosition, "saved <position> & more");
  EXPECT_EQ(p.assemblerVersion, "1.6");
  EXPECT_EQ(p.colorConstraints, original->getProblem(0)->colorConstraints);
  EXPECT_EQ(p.getShapeMaximum(2), 2u);
  EXPECT_EQ(p.getNumberOfPartGroups(1), 2);
  ASSERT_EQ(p.solutions.size(), 3u);
  ASSERT_TRUE(p.solutions[0]->separation);
  EXPECT_EQ(p.solutions[0]->separation->movesText(), "2");
  EXPECT_EQ(p.solutions[0]->assemblyNum, 41u);
  EXPECT_EQ(p.solutions[0]->solutionNum, 0u);
  ASSERT_TRUE(p.solutions[1]->separationInfo);
  // The number that was current when this solution was stored, not one counted from its position.
  EXPECT_EQ(p.solutions[1]->solutionNum, 7u);
  EXPECT_FALSE(p.solutions[2]->getDisassemblyInfo());
  EXPECT_EQ(p.stashedAssemblies.size(), 1u);
  EXPECT_EQ(loaded->getProblem(1)->name, "empty");

  // the saved position goes to the solver attached next
  auto solver = std::make_unique<FakeSolver>();
  // The problem takes over the solver in the next line, so this plain pointer is the way to look
  // at what it received.
  FakeSolver* seen = solver.get();
  ASSERT_EQ(loaded->getProblem(0)->setAssembler(std::move(solver)), assembler_c::ERR_NONE);
  EXPECT_EQ(seen->text, "saved <position> & more");
  EXPECT_EQ(seen->version, "1.6");
  // The position is handed over once and then cleared; from there on the attached solver supplies
  // it when the problem is saved.
  EXPECT_EQ(loaded->getProblem(0)->assemblerPosition, "");
  EXPECT_FALSE(loaded->getProblem(1)->resultValid());
}

TEST_F(PuzzleFile, DocumentLayout) {
  auto p = cubePuzzle();
  // Empty lists are still written, as closed elements, and the grid type comes before the shapes,
  // as the reader demands.
  EXPECT_EQ(xmlOfPuzzle(*p),
            "<?xml version=\"1.0\"?>\n<puzzle version=\"2\">\n <gridType type=\"0\"/>\n <colors/>\n <shapes/>\n"
            " <problems/>\n <comment/>\n</puzzle>\n");
  // a popup flag on an empty comment is not stored
  p->setCommentPopup(true);
  p->addColor(44, 1, 255);
  p->setComment("hi");
  EXPECT_EQ(xmlOfPuzzle(*p),
            "<?xml version=\"1.0\"?>\n<puzzle version=\"2\">\n <gridType type=\"0\"/>\n <colors>\n"
            "  <color red=\"44\" green=\"1\" blue=\"255\"/>\n </colors>\n <shapes/>\n <problems/>\n"
            " <comment popup=\"\">hi</comment>\n</puzzle>\n");
  p->setComment("");
  // The popup flag is still set at this point, yet an empty comment is written without it.
  EXPECT_NE(xmlOfPuzzle(*p).find(" <comment/>\n"), std::string::npos);
}

TEST_F(PuzzleFile, ProblemElementLayout) {
  auto puzzle = cubePuzzle();
  for (int i = 0; i < 3; i++) addBox(*puzzle, 1, 1, 1);
  puzzle->addColor(1, 1, 1);
  puzzle->addColor(2, 2, 2);
  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  p.name = "p&q";
  p.setResultId(0);
  p.setShapeMinimum(1, 1);
  // The count of 1 equals the part's only piece, so the group is written short, as an attribute of
  // the shape element.
  p.setPartGroup(0, 4, 1);
  p.setShapeMaximum(2, 2);
  p.parts[1]->addGroup(1, 1);
  // Put in directly, because setPartGroup ignores group 0. The writer leaves this entry out, so
  // just groups 1 and 3 appear.
  p.parts[1]->addGroup(0, 5);
  p.parts[1]->addGroup(3, 2);
  // Pairs are written with the colours less one: (1, 2) becomes piece 0 and result 1.
  p.allowPlacement(1, 2);
  p.allowPlacement(2, 1);
  p.maxHoles = 2;
  p.solveState = problem_c::SS_SOLVING;
  // Taken by the solution added next as its asmNum; the later change to 12 shows up only in the
  // problem's own attribute.
  p.numAssemblies = 5;
  // Written as "0 0 0 0 x x": the placed piece gives its transformation and three coordinates, and
  // each empty slot a single x.
  p.addSolution(patternAssembly(*puzzle, "1 00"));
  std::vector<std::unique_ptr<assembly_c>> stash;
  stash.emplace_back(patternAssembly(*puzzle, "0 00"));
  p.stashAssemblies(std::move(stash));
  p.numAssemblies = 12;
  p.numSolutions = 3;
  p.usedTime = 99;
  p.assemblerPosition = "saved <text>";
  p.assemblerVersion = "1.6";

  const std::string expected =
      "<problem name=\"p&amp;q\" state=\"1\" assemblies=\"12\" solutions=\"3\" time=\"99\" maxHoles=\"2\">\n"
      " <shapes>\n"
      "  <shape id=\"1\" count=\"1\" group=\"4\"/>\n"
      "  <shape id=\"2\" min=\"0\" max=\"2\">\n"
      "   <group group=\"1\" count=\"1\"/>\n"
      "   <group group=\"3\" count=\"2\"/>\n"
      "  </shape>\n"
      " </shapes>\n"
      " <result id=\"0\"/>\n"
      " <bitmap>\n"
      "  <pair piece=\"0\" result=\"1\"/>\n"
      "  <pair piece=\"1\" result=\"0\"/>\n"
      " </bitmap>\n"
      " <assembler version=\"1.6\">saved &lt;text&gt;</assembler>\n"
      " <solutions>\n"
      "  <solution asmNum=\"5\">\n"
      "   <assembly>0 0 0 0 x x</assembly>\n"
      "  </solution>\n"
      " </solutions>\n"
      " <stashedAssemblies>\n"
      "  <assembly>x x x</assembly>\n"
      " </stashedAssemblies>\n"
      "</problem>\n";
  const std::string text = xmlOf([&](xmlWriter_c& xml) { p.save(xml); });
  EXPECT_EQ(text, expected);

  Reader r(text);
  // Reading the element and writing it again must give the same text, which covers the reader
  // without listing the fields.
  problem_c back(*puzzle, *r);
  EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { back.save(xml); }), expected);

  // an attached solver writes its own position
  p.assemblerPosition.clear();
  bool destroyed = false;
  p.assembler = std::make_unique<FakeSolver>(assembler_c::ERR_NONE, &destroyed);
  EXPECT_NE(xmlOf([&](xmlWriter_c& xml) { p.save(xml); }).find(" <assembler version=\"9.9\">live position</assembler>\n"),
            std::string::npos);
  // other states write no position
  p.solveState = problem_c::SS_STALE;
  // The solver is still attached here, so it is the state alone that suppresses the element.
  EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { p.save(xml); }).find("<assembler"), std::string::npos);
}

TEST_F(PuzzleFile, ProblemElementEdgeCases) {
  auto puzzle = cubePuzzle();
  for (int i = 0; i < 3; i++) addBox(*puzzle, 1, 1, 1);
  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  const std::string unsolved = xmlOf([&](xmlWriter_c& xml) { p.save(xml); });
  // 4294967295 is UINT32_MAX, the marker for no result. It is written like any id and must read
  // back as no result.
  EXPECT_EQ(unsolved, "<problem state=\"0\">\n <shapes/>\n <result id=\"4294967295\"/>\n <bitmap/>\n</problem>\n");
  Reader r(unsolved);
  problem_c back(*puzzle, *r);
  EXPECT_FALSE(back.resultValid());
  EXPECT_EQ(back.numAssemblies, 0u);
  // Without the attribute the value is -1, which is how an unset limit differs from a limit of 0.
  EXPECT_EQ(back.maxHoles, -1);

  struct Case {
    std::string xml;
    std::vector<std::array<unsigned, 3>> parts;  // shape, min, max
    unsigned pieces, result;
  };
  // The rows show how forgiving the reader is. A minimum without a maximum still gives one piece.
  // " +2" and "2x" both read as 2. An id of 3 with three shapes is out of range and means no
  // result, as does -1. Of two result elements the last one counts, and a shape may be listed
  // twice, making two parts. In the last row state 0 drops the stored count of 5.
  const std::vector<Case> cases = {
      {"<problem><shapes><shape id=\"1\" min=\"3\"/></shapes></problem>", {{1, 1, 1}}, 1, UINT32_MAX},
      {"<problem><shapes><shape id=\"1\" count=\"0\"/><shape id=\"1\" min=\"1\" max=\"2\"/></shapes></problem>",
       {{1, 0, 0}, {1, 1, 2}}, 2, UINT32_MAX},
      {"<problem><shapes><shape id=\" +2\" count=\"2x\"/></shapes><result id=\"3\"/></problem>", {{2, 2, 2}}, 2,
       UINT32_MAX},
      {"<problem><result id=\"1\"/><result id=\"2\"><x/></result><shapes/><shapes><shape id=\"0\"/></shapes></problem>",
       {{0, 1, 1}}, 1, 2},
      {"<problem state=\"0\" assemblies=\"5\"><unknown><a><b/></a></unknown><result id=\"-1\"/></problem>", {}, 0,
       UINT32_MAX},
  };
  for (const Case& c : cases) {
    Reader rc(c.xml);
    problem_c q(*puzzle, *rc);
    std::vector<std::array<unsigned, 3>> parts;
    for (const auto& part : q.parts) parts.push_back({part->shapeId, part->min, part->max});
    EXPECT_EQ(parts, c.parts) << c.xml;
    // The pieces are the sum of the maxima: 0 + 2 = 2 for the row with two parts.
    EXPECT_EQ(q.getNumberOfPieces(), c.pieces) << c.xml;
    EXPECT_EQ(q.result, c.result) << c.xml;
    EXPECT_EQ(q.numAssemblies, 0u) << c.xml;
  }

  // the saved position is read whatever the state; pairs are read as written
  Reader rp("<problem state=\"2\" assemblies=\"18446744073709551615\"><assembler version=\"2.1\">text</assembler>"
            "<bitmap><pair piece=\"1\" result=\"2\"/><other/><pair piece=\"0\" result=\"0\"/></bitmap>"
            "<bitmap><pair piece=\"3\" result=\"3\"/></bitmap></problem>");
  problem_c q(*puzzle, *rp);
  EXPECT_EQ(q.solveState, problem_c::SS_FINISHED);
  // The largest 64-bit value must come through whole, without passing through a signed or narrower
  // type.
  EXPECT_EQ(q.numAssemblies, UINT64_MAX);
  EXPECT_EQ(q.assemblerVersion, "2.1");
  EXPECT_EQ(q.assemblerPosition, "text");
  // Both bitmap elements add to the same set, and the values are taken as the key's two halves.
  // This puzzle has no colours, so the numbers aren't checked against the table.
  EXPECT_EQ(q.colorConstraints, (std::set<uint32_t>{0, (1u << 16) | 2, (3u << 16) | 3}));

  // a part whose single group counts all its pieces reads back the same
  Reader rg("<problem><shapes><shape id=\"1\" count=\"2\" group=\"7\"><group group=\"1\" count=\"1\"/></shape>"
            "<shape id=\"2\"><group group=\"5\" count=\"1\"/><group group=\"0\" count=\"1\"/><x/></shape></shapes>"
            "</problem>");
  problem_c g(*puzzle, *rg);
  // The group attribute wins: group 7 gets the part's full count of 2, and the child element for
  // group 1 is ignored.
  ASSERT_EQ(g.getNumberOfPartGroups(0), 1);
  EXPECT_EQ(g.getPartGroupId(0, 0), 7);
  EXPECT_EQ(g.getPartGroupCount(0, 0), 2);
  // Group 0 is kept when read but left out when saved, so two entries become one child element
  // below.
  EXPECT_EQ(g.getNumberOfPartGroups(1), 2);
  const std::string saved = xmlOf([&](xmlWriter_c& xml) { g.save(xml); });
  EXPECT_NE(saved.find("<shape id=\"1\" count=\"2\" group=\"7\"/>"), std::string::npos);
  EXPECT_NE(saved.find("<shape id=\"2\" count=\"1\">\n   <group group=\"5\" count=\"1\"/>\n  </shape>"),
            std::string::npos);
  // a single entry that does not count all pieces is written as a child
  g.parts[0]->groups[0].count = 1;
  EXPECT_NE(xmlOf([&](xmlWriter_c& xml) { g.save(xml); })
                .find("<shape id=\"1\" count=\"2\">\n   <group group=\"7\" count=\"1\"/>\n  </shape>"),
            std::string::npos);
}

TEST_F(PuzzleFile, DocumentReading) {
  // version 1 reads like version 2; shapes without a grid type get cubes
  auto v1 = parse("<puzzle version=\"1\"><shapes>" + voxelXml() + "<other/></shapes></puzzle>");
  EXPECT_EQ(v1->getGridType()->getType(), gridType_c::GRID_CUBES);
  EXPECT_EQ(v1->getNumberOfShapes(), 1u);

  auto p = parse(
      "<?xml version=\"1.0\"?>\n<!-- c --><puzzle version=\" 2 \"><unknown><deep><deeper/></deep></unknown>"
      "<colors><color red=\"300\" green=\"-1\"/><other><color red=\"9\"/></other><color blue=\"7\" extra=\"1\"/>"
      "</colors><gridType type=\"0\"/><comment popup=\"no\">first</comment><colors><color red=\"1\"/></colors>"
      "<shapes>" + voxelXml() + "</shapes><comment>second &amp; <![CDATA[<raw>]]></comment>"
      "<problems><other/><problem name=\"n\"/></problems><comment/></puzzle>");
  // Two colours from the first list and one from the second. The colour inside the unknown element
  // is skipped along with that element.
  ASSERT_EQ(p->colorNumber(), 3u);
  unsigned char r, g, b;
  p->getColor(0, &r, &g, &b);
  // Channels keep the low 8 bits: 300 - 256 = 44, and -1 becomes 255. The missing blue is 0.
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{44, 255, 0}));
  p->getColor(1, &r, &g, &b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{0, 0, 7}));
  // The later comment replaces the first, with its CDATA section joined to the text before it, but
  // the empty comment at the end doesn't erase it.
  EXPECT_EQ(p->getComment(), "second & <raw>");
  // The flag comes from the first comment. The attribute's presence is what counts, so even the
  // value "no" sets it.
  EXPECT_TRUE(p->getCommentPopup());
  EXPECT_EQ(p->getNumberOfProblems(), 1u);
  EXPECT_EQ(p->getNumberOfShapes(), 1u);

  auto e = parse("<puzzle version=\"2\"><gridType type=\"0\"/><comment/></puzzle>");
  EXPECT_EQ(e->getComment(), "");
  EXPECT_FALSE(e->getCommentPopup());
}

TEST_F(PuzzleFile, BrokenDocuments) {
  std::string colours64;
  // One more than the 63 that a puzzle can hold.
  for (int i = 0; i < 64; i++) colours64 += "<color red=\"1\"/>";
  std::string deepOpen, deepClose;
  // Elements nested 20000 deep; a skipper that called itself once per level would use that many
  // stack frames.
  for (int i = 0; i < 20000; i++) {
    deepOpen += "<a>";
    deepClose += "</a>";
  }
  // Two placed pieces of four numbers each, transformation first, with the second piece at x = 1.
  // It fits the two one-piece parts below.
  const std::string assembly2 = "<assembly>0 0 0 0 1 0 0 0</assembly>";
  const std::string twoParts = "<shapes><shape id=\"0\"/><shape id=\"1\"/></shapes>";
  const std::string state = "<state><dx>0 0</dx><dy>0 0</dy><dz>0 0</dz></state>";
  struct Case {
    std::string name, document, error;
  };
  // Many rows rest on an order the reader enforces: grid type before shapes, parts before
  // solutions, assembly before separation. Others rest on widths: a maximum of 65537 becomes 1 in
  // 16 bits and so falls below the minimum of 2, while 4294967296, one past 32 bits, is refused in
  // an assembly. Oversized attributes, in contrast, load without error. The last document is cut
  // after 90 characters.
  const std::vector<Case> cases = {
      {"empty file", "", "expected: START_TAGpuzzle"},
      {"not XML", "this is no puzzle", "unexpected type"},
      {"other root", "<puzzlex version=\"2\"/>", "expected: START_TAGpuzzle"},
      {"no version", "<puzzle/>", "puzzle node must have a 'version' attribute"},
      {"empty version", "<puzzle version=\"\"/>", "puzzle node must have a 'version' attribute"},
      {"version 3", "<puzzle version=\"3\"/>", "can only load files of version 1 and 2"},
      {"version text", "<puzzle version=\"two\"/>", "can only load files of version 1 and 2"},
      {"negative version", "<puzzle version=\"-1\"/>", "can only load files of version 1 and 2"},
      {"grid type after shapes", "<puzzle version=\"2\"><shapes/><gridType type=\"0\"/></puzzle>",
       "only one gridtype can be defined, and it must be before the first shape"},
      {"two grid types", "<puzzle version=\"2\"><gridType type=\"0\"/><gridType type=\"0\"/></puzzle>",
       "only one gridtype can be defined, and it must be before the first shape"},
      {"problems without grid type", "<puzzle version=\"2\"><problems/></puzzle>", "the puzzle has no grid type"},
      {"problem without grid type",
       "<puzzle version=\"2\"><problems><problem><stashedAssemblies><assembly></assembly></stashedAssemblies>"
       "</problem></problems></puzzle>",
       "the puzzle has no grid type"},
      {"colours and comment only", "<puzzle version=\"2\"><colors/><comment>x</comment></puzzle>",
       "the puzzle has no grid type"},
      {"64 colours", "<puzzle version=\"2\"><gridType type=\"0\"/><colors>" + colours64 + "</colors></puzzle>",
       "a puzzle can not have more than 63 colors"},
      {"problems cut off", "<puzzle version=\"2\"><gridType type=\"0\"/><problems>",
       "a new tag required, but something else found"},
      {"comment with a child", "<puzzle version=\"2\"><comment><b/></comment></puzzle>", "expected: END_TAGcomment"},
      {"text in the root", "<puzzle version=\"2\">text</puzzle>", "unexpected type"},
      {"shape without id", problemWith("<shapes><shape count=\"1\"/></shapes>"),
       "a shape node must have an 'idt' attribute"},
      {"min above max", problemWith("<shapes><shape id=\"0\" min=\"2\" max=\"1\"/></shapes>"),
       "min of shape count must by <= max"},
      {"min above max in 16 bits", problemWith("<shapes><shape id=\"0\" min=\"2\" max=\"65537\"/></shapes>"),
       "min of shape count must by <= max"},
      {"unknown shape", problemWith("<shapes><shape id=\"2\"/></shapes>"), "the shape ids must be for valid shapes"},
      {"group without group", problemWith("<shapes><shape id=\"0\"><group count=\"1\"/></shape></shapes>"),
       "a group node must have a valid group attribute"},
      {"group without count", problemWith("<shapes><shape id=\"0\"><group group=\"1\"/></shape></shapes>"),
       "a group node must have a valid count attribute"},
      {"other child of shapes", problemWith("<shapes><part id=\"0\"/></shapes>"), "expected: END_TAGshape"},
      {"result without id", problemWith("<result/>"), "the result node must have an 'id' attribute with content"},
      {"pair without piece", problemWith("<bitmap><pair result=\"1\"/></bitmap>"),
       "a pair node must have a piece attribute"},
      {"pair without result", problemWith("<bitmap><pair piece=\"1\"/></bitmap>"),
       "a pair node must have a result attribute"},
      {"assembler without text", problemWith("<assembler version=\"1.6\"/>"), "expected: END_TAGassembler"},
      {"other child of solutions", problemWith("<solutions><other/></solutions>"), "expected: END_TAGsolution"},
      {"other child of the stash", problemWith("<stashedAssemblies><other/></stashedAssemblies>"),
       "expected: END_TAGassembly"},
      {"solutions before shapes", problemWith("<solutions><solution>" + assembly2 + "</solution></solutions>" + twoParts),
       "not the right number of placements in assembly"},
      {"empty assembly before shapes",
       problemWith("<stashedAssemblies><assembly></assembly></stashedAssemblies>" + twoParts),
       "the parts of a problem must come before its solutions"},
      {"separation first", problemWith(twoParts + "<solutions><solution><separation/>" + assembly2 + "</solution></solutions>"),
       "an assembly must always be before a separation in a solution"},
      {"solution without assembly", problemWith(twoParts + "<solutions><solution/></solutions>"),
       "no assembly in solution"},
      {"separation without states",
       problemWith(twoParts + "<solutions><solution>" + assembly2 +
                   "<separation><pieces count=\"2\">0 1</pieces></separation></solution></solutions>"),
       "there are no state nodes in the separation"},
      {"separation of unplaced pieces",
       problemWith(twoParts + "<solutions><solution><assembly>0 0 0 0 x</assembly>"
                              "<separation><pieces count=\"1\">1</pieces><state><dx>0</dx><dy>0</dy><dz>0</dz></state>"
                              "</separation></solution></solutions>"),
       "the pieces of a separation must be placed pieces of the assembly"},
      {"incomplete record",
       problemWith(twoParts + "<solutions><solution>" + assembly2 +
                   "<separationInfo>3 0</separationInfo></solution></solutions>"),
       "the tree in the disassemblyInformation tag is incomplete"},
      {"huge position", problemWith(twoParts + "<stashedAssemblies><assembly>0 0 0 0 4294967296 0 0 0</assembly>"
                                               "</stashedAssemblies>"),
       "number too large in assembly"},
      {"huge state",
       problemWith(twoParts + "<solutions><solution>" + assembly2 +
                   "<separation><pieces count=\"2\">0 1</pieces><state><dx>0 99999999999</dx><dy>0 0</dy>"
                   "<dz>0 0</dz></state></separation></solution></solutions>"),
       "number too large in disassembly"},
      {"huge record",
       problemWith(twoParts + "<solutions><solution>" + assembly2 +
                   "<separationInfo>99999999999 0 0</separationInfo></solution></solutions>"),
       "number too large in the disassemblyInformation tag"},
      {"huge attributes load",
       problemWith(twoParts + "<result id=\"99999999999\"/><solutions><solution asmNum=\"-99999999999999\">" +
                       assembly2 + "</solution></solutions>",
                   " state=\"99999999999\" maxHoles=\"-99999999999\" time=\"-5\""),
       "no error"},
      {"deep nesting loads", withProblems("<other>" + deepOpen + deepClose + "</other>"), "no error"},
      {"deep nesting in a solution",
       problemWith(twoParts + "<solutions><solution>" + deepOpen + deepClose + assembly2 + "</solution></solutions>"),
       "no error"},
      {"truncated", withProblems("<problem>").substr(0, 90), "Unexpected EOF"},
  };
  for (const Case& c : cases) {
    const std::string error = errorOf([&] { parse(c.document); });
    // For the cut document any error will do, since the message depends on where the cut falls.
    if (c.error == "Unexpected EOF")
      EXPECT_NE(error, "no error") << c.name;
    else
      EXPECT_EQ(error, c.error) << c.name;
  }
  // errors carry the reader's state and position
  try {
    // Called without errorOf, because that helper strips the very prefix, state and position that
    // are checked here.
    parse("<puzzle version=\"3\"/>");
    FAIL();
  } catch (const xmlParserException_c& e) {
    EXPECT_STREQ(e.what(), "xml Parser Exception : can only load files of version 1 and 2 in state: START_TAG at "
                           "position: 1; 21");
  }
}

TEST_F(PuzzleFile, BrokenFiles) {
  EXPECT_EQ(errorOf([&] { puzzle_c::load(dir / "missing.zxpuzzle"); }),
            "Could not open puzzle file: " + (dir / "missing.zxpuzzle").string());

  const fs::path good = dir / "good.zxpuzzle";
  fullPuzzle()->save(good);
  const std::string bytes = fileBytes(good);

  const fs::path cut = dir / "cut.zxpuzzle";
  // Half a file still starts like gzip, so the failure comes while unpacking or reading and must
  // surface as a reader error.
  writeFile(cut, bytes.substr(0, bytes.size() / 2));
  EXPECT_THROW(puzzle_c::load(cut), xmlParserException_c);

  std::string damaged = bytes;
  // The damage starts at byte 20 and leaves the gzip marks at the front alone, so the file is
  // still unpacked and not taken for plain XML.
  for (size_t i = 20; i < 60 && i < damaged.size(); i++) damaged[i] = char(damaged[i] ^ 0x5a);
  const fs::path bad = dir / "damaged.zxpuzzle";
  writeFile(bad, damaged);
  EXPECT_THROW(puzzle_c::load(bad), xmlParserException_c);

  const fs::path text = dir / "text.zxpuzzle";
  // Without the gzip marks the content is read as plain text, which gives the same message as a
  // document that isn't XML.
  writeFile(text, "no xml at all\n");
  EXPECT_EQ(errorOf([&] { puzzle_c::load(text); }), "unexpected type");
}

TEST_F(PuzzleFile, SavingReportsFailure) {
  const auto p = fullPuzzle();
  // The parent directory doesn't exist, so opening fails before anything is written.
  const fs::path nowhere = dir / "missing-dir" / "x.zxpuzzle";
  EXPECT_EQ(errorOf([&] { p->save(nowhere); }), "Could not open puzzle file for writing: " + nowhere.string());
  // a full disk must not pass for a saved file
  const std::string full = errorOf([&] { p->save("/dev/full"); });
  // Only the beginning is compared, as the message may go on after the path. Writes to /dev/full
  // fail with an out-of-space error although opening it works.
  EXPECT_EQ(full.rfind("Could not write puzzle file: /dev/full", 0), 0u) << full;
}

// A save that fails a writer check must leave the file it would replace alone.
TEST_F(PuzzleFile, FailedSaveKeepsTheOldFile) {
  const fs::path path = dir / "kept.zxpuzzle";
  auto p = fullPuzzle();
  p->save(path);
  const std::string before = fileBytes(path);
  // The hex escape runs on through the b, so the text is an "a" followed by the single character
  // 0x1b, a control character that XML 1.0 doesn't allow.
  p->setComment("a\x01b");
  EXPECT_EQ(errorOf([&] { p->save(path); }), "text holds a control character that XML 1.0 cannot represent");
  // Compared byte by byte, so even a rewrite that ended with a valid but different file would be
  // noticed.
  EXPECT_EQ(fileBytes(path), before);
}

namespace {

// A puzzle whose file is some 15 kB, as its comment barely compresses.
std::unique_ptr<puzzle_c> largePuzzle() {
  auto p = fullPuzzle();
  // A fixed seed gives the same comment, and so the same file size, on every run.
  std::mt19937 rng(3106);
  std::string comment;
  // Each character is one of 64, which is 6 bits of information: 20000 * 6 / 8 makes 15000 bytes
  // that compression can't get below by much. That keeps the file well above the limit the test
  // sets.
  for (int i = 0; i < 20000; i++) comment += char('0' + rng() % 64);
  p->setComment(comment);
  return p;
}

// The error of a save while writing past `limit` bytes of any file fails
// for the process, as it does on a full disk.
std::string saveWithFileSizeLimit(const puzzle_c& p, const fs::path& path, rlim_t limit) {
  rlimit old;
  EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  rlimit lowered = old;
  // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
  // again afterwards.
  lowered.rlim_cur = limit;
  // Going past the limit raises SIGXFSZ, which by default ends the process. With the signal
  // ignored the write returns an error instead, and the save can report it.
  const auto handler = std::signal(SIGXFSZ, SIG_IGN);
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &lowered), 0);
  // errorOf turns the exception into text, so the lines that restore the limit and the handler run
  // after a failed save too.
  const std::string error = errorOf([&] { p.save(path); });
  // The limit goes back up before the handler does; the other way round, a write in between could
  // end the process.
  EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
  std::signal(SIGXFSZ, handler);
  return error;
}

// Counts the direct entries of the folder, a symbolic link as one of its own, so a leftover
// scratch file shows as one too many.
size_t entriesIn(const fs::path& folder) {
  return size_t(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

}  // namespace

// A save whose write fails part way leaves the file it would replace as it
// was, or no file where there was none, and nothing beside it; a save that
// succeeds keeps the file's mode and a link to the file a link.
TEST_F(PuzzleFile, SaveThatFailsWritingKeepsTheOldFile) {
  struct target_s {
    const char* name;
    // link requires exists, since the link is made to point at the old file.
    bool exists, link;
  };
  const target_s targets[] = {{"a file", true, false}, {"a link to a file", true, true}, {"no file yet", false, false}};
  const auto large = largePuzzle();
  for (const target_s& t : targets) {
    SCOPED_TRACE(t.name);
    // Each row gets its own folder, so the entry counts don't mix.
    const fs::path folder = dir / t.name;
    fs::create_directories(folder);
    const fs::path file = folder / "kept.zxpuzzle";
    const fs::path path = t.link ? folder / "link.zxpuzzle" : file;
    std::string before;
    if (t.exists) {
      auto old = fullPuzzle();
      old->setComment("the old file");
      old->save(file);
      // Mode 0640 differs from what a new file usually gets, so a replacement that forgot to carry
      // the mode over is caught at the end.
      fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
      before = fileBytes(file);
    }
    // The target is a bare file name, relative to the link's folder, and is compared in that form
    // below.
    if (t.link) fs::create_symlink(file.filename(), path);
    // Taken after the setup, so it includes the old file and the link where there are any.
    const size_t entries = entriesIn(folder);

    // 4096 bytes is far less than the file needs, so the write fails before the file is complete.
    const std::string error = saveWithFileSizeLimit(*large, path, 4096);
    EXPECT_EQ(error.rfind("Could not write puzzle file: " + path.string(), 0), 0u) << error;
    // Whatever the save created on its way must be gone again after the failure.
    EXPECT_EQ(entriesIn(folder), entries);
    if (t.exists) {
      // Compared inside EXPECT_TRUE, so a failure prints the short message and not two compressed
      // files.
      EXPECT_TRUE(fileBytes(file) == before) << "the old file changed";
      EXPECT_EQ(puzzle_c::load(path)->getComment(), "the old file");
    } else {
      EXPECT_FALSE(fs::exists(file));
    }

    // The same save without the limit must work, which shows that the limit was what made the
    // first one fail.
    large->save(path);
    EXPECT_EQ(puzzle_c::load(path)->getComment(), large->getComment());
    // Replacing a file adds no entry; where there was none, the new file is the one extra.
    EXPECT_EQ(entriesIn(folder), entries + (t.exists ? 0 : 1));
    if (t.link) {
      // Saving through a link must update the file behind it. Putting a new file in the link's
      // place would leave the old one outdated and break the link.
      EXPECT_EQ(fs::read_symlink(path), file.filename());
    }
    if (t.exists) {
      EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
    } else {
      // the mode any new file gets, not that of a private scratch file
      writeFile(folder / "plain", "");
      EXPECT_EQ(fs::status(file).permissions(), fs::status(folder / "plain").permissions());
    }
  }
}
