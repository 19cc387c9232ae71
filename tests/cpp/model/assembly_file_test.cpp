/*
 * Checks how an assembly is read from its XML element and written back. Tables of texts go through
 * readAssembly, which wraps each text in the tags, builds an assembly from it and hands back the
 * error message and the entries. The later tests call the constructor and save directly, to check
 * the tags around the text and that written text reads back. In the text a placement is x y z
 * transformation, while an entry puts the transformation first.
 */
#include <gtest/gtest.h>

#include "model_test_support.h"

using namespace modeltest;

namespace {

constexpr int X = UNPLACED_TRANS;

struct Read {
  std::string error;
  std::vector<std::array<int, 4>> entries;
};

// The entries are taken inside the guarded call, after the constructor, so a refused text leaves
// them empty and sets only the message.
Read readAssembly(const std::string& text, unsigned pieces) {
  gridType_c gt;
  Reader r("<assembly>" + text + "</assembly>");
  Read out;
  out.error = errorOf([&] {
    assembly_c a(*r, pieces, &gt);
    out.entries = entries(a);
  });
  return out;
}

}  // namespace

TEST(AssemblyElement, ReaderAcceptsWhatTheFormatAllows) {
  struct Case {
    std::string text;
    unsigned pieces;
    std::vector<std::array<int, 4>> entries;
  };
  // The piece count has to match the text: x 1 2 3 4 makes two entries. A 255 in the
  // transformation's place reads as unplaced but keeps its position, whereas x gives position 0 0
  // 0. A minus may follow a 0, so 0-5 is -5.
  const std::vector<Case> cases = {
      {"x 1 2 3 4", 2, {{X, 0, 0, 0}, {4, 1, 2, 3}}},
      {"0 0 0 0 x 2 -1 0 5", 3, {{0, 0, 0, 0}, {X, 0, 0, 0}, {5, 2, -1, 0}}},
      // two blanks make an empty number 0 and shift the rest
      {"1  2 3", 1, {{3, 1, 0, 2}}},
      {"0-5 0 0 0", 1, {{0, -5, 0, 0}}},
      {"-3 -0 7 23", 1, {{23, -3, 0, 7}}},
      {"4 5 6 255", 1, {{X, 4, 5, 6}}},
      {"2147483647 -2147483648 0 1", 1, {{1, 2147483647, -2147483648, 0}}},
      {"1 2 3 4 5 6 7 8", 2, {{4, 1, 2, 3}, {8, 5, 6, 7}}},
  };
  for (const Case& c : cases) {
    const Read r = readAssembly(c.text, c.pieces);
    EXPECT_EQ(r.error, "no error") << c.text;
    EXPECT_EQ(r.entries, c.entries) << c.text;
  }
}

TEST(AssemblyElement, ReaderRefusesBrokenTexts) {
  struct Case {
    std::string text;
    unsigned pieces;
    std::string error;
  };
  // A blank at the end starts one more number, so four numbers and a blank count as five, which is
  // no multiple of four. 5-1 is refused although 0-5 is read, and tabs and line breaks do not
  // separate numbers.
  const std::vector<Case> cases = {
      {"1 2 3 4 ", 1, "not the right number of numbers in assembly"},
      {"1 2 3", 1, "not the right number of numbers in assembly"},
      {" ", 1, "not the right number of numbers in assembly"},
      {"0 0 0 24", 1, "transformations need to be between 0 and NUM_TRANSFORMATIONS"},
      {"0 0 0 -1", 1, "transformations need to be between 0 and NUM_TRANSFORMATIONS"},
      {"0 0 5-1 0", 1, "assembly placements minus in number"},
      {"1 2 3 4 5 6 7 8", 1, "not the right number of placements in assembly"},
      {"1 2 3 4", 2, "not the right number of placements in assembly"},
      {"1 2 3 4\t", 1, "non number character found where number is expected"},
      {"1 x 3 4", 1, "non number character found where number is expected"},
      {"1 2 3 4\n5 6 7 8", 2, "non number character found where number is expected"},
      // numbers beyond 32 bits are refused instead of overflowing
      {"2147483648 0 0 0", 1, "number too large in assembly"},
      {"0 -2147483649 0 0", 1, "number too large in assembly"},
      {"0 0 0 99999999999999999999999", 1, "number too large in assembly"},
  };
  for (const Case& c : cases) EXPECT_EQ(readAssembly(c.text, c.pieces).error, c.error) << c.text;
}

TEST(AssemblyElement, ReaderNeedsTextAndTheEndTag) {
  gridType_c gt;
  Reader noText("<assembly></assembly>");
  EXPECT_EQ(errorOf([&] { assembly_c a(*noText, 1, &gt); }), "expected: TEXT");
  Reader child("<assembly>1 2 3 4<x/></assembly>");
  EXPECT_EQ(errorOf([&] { assembly_c a(*child, 1, &gt); }), "expected: END_TAGassembly");
  Reader other("<solution>1 2 3 4</solution>");
  EXPECT_EQ(errorOf([&] { assembly_c a(*other, 1, &gt); }), "expected: START_TAGassembly");
}

TEST(AssemblyElement, WriterGivesTheReadersText) {
  gridType_c gt;
  assembly_c a(gt.getSymmetries());
  a.addPlacement(0, 0, 0, 0);
  a.addNonPlacement();
  a.addPlacement(5, 2, -1, 0);
  EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { a.save(xml); }), "<assembly>0 0 0 0 x 2 -1 0 5</assembly>\n");

  // The second text holds one placement and two x, hence three pieces.
  for (const std::string& text : {std::string("x 1 2 3 4"), std::string("-7 8 -9 23 x x")}) {
    const unsigned pieces = text == "x 1 2 3 4" ? 2 : 3;
    Reader r("<assembly>" + text + "</assembly>");
    assembly_c b(*r, pieces, &gt);
    EXPECT_EQ(xmlOf([&](xmlWriter_c& xml) { b.save(xml); }), "<assembly>" + text + "</assembly>\n");
  }
}

// An assembly of a problem without pieces is written without text; it must
// read back, or the file it is saved in could not be loaded again.
TEST(AssemblyElement, AnAssemblyWithoutPiecesReadsBack) {
  gridType_c gt;
  assembly_c empty(gt.getSymmetries());
  const std::string text = xmlOf([&](xmlWriter_c& xml) { empty.save(xml); });
  EXPECT_EQ(text, "<assembly></assembly>\n");
  // The piece count of 0 lets the empty element through; with 1 piece the same element ends in
  // "expected: TEXT".
  Reader r(text);
  assembly_c back(*r, 0, &gt);
  EXPECT_EQ(back.placementCount(), 0u);
}
