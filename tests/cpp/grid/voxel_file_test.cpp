// The `voxel` and `gridType` elements of the puzzle file.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "cube_test_support.h"
#include "gridtype.h"
#include "voxel.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

using cubetest::bytes;
using cubetest::hotspot;
using cubetest::size;

std::string saved(const voxel_c& v) {
  std::ostringstream out;
  {
    // The inner block destroys the writer before the text is taken, so anything it still writes on
    // destruction is part of the result. savedGrid does the same.
    xmlWriter_c xml(out);
    v.save(xml);
  }
  return out.str();
}

std::string savedGrid(const gridType_c& g) {
  std::ostringstream out;
  {
    xmlWriter_c xml(out);
    g.save(xml);
  }
  return out.str();
}

// Reads the first element of the document as a shape and checks that the
// reader ends on the shape's end tag.
std::unique_ptr<voxel_c> read(const gridType_c& gt, const std::string& document) {
  std::istringstream in(document);
  xmlParser_c xml(in);
  // Moves the reader from the start of the document onto the first start tag, where getVoxel(xml)
  // expects it. The caller's grid must outlive the returned shape, which points to it.
  xml.nextTag();
  std::unique_ptr<voxel_c> v(gt.getVoxel(xml));
  EXPECT_EQ(xml.getEventType(), xmlParser_c::END_TAG);
  EXPECT_EQ(xml.getName(), "voxel");
  return v;
}

// The message of the reader's error for the document, or "no error".
std::string readError(const std::string& document) {
  gridType_c gt;
  try {
    // The shape is discarded; what counts is whether reading throws. The checks inside read() run
    // only if it does not.
    read(gt, document);
  } catch (const xmlParserException_c& e) {
    return e.what();
  }
  return "no error";
}

// The parser adds details of its state after this text, so the tests below look for it as a
// prefix: rfind(text, 0) == 0 holds exactly when the message starts with it.
std::string positioned(const std::string& message) { return "xml Parser Exception : " + message + " in state: "; }

class VoxelFile : public ::testing::Test {
protected:
  gridType_c gt;
};

TEST_F(VoxelFile, WritesAttributesAndCompactContent) {
  std::unique_ptr<voxel_c> v(gt.getVoxel(3, 1, 1, 0));
  // Each cell is written as a state character, # for FILLED, _ for empty and + for VARIABLE,
  // followed by the colour number if there is one. Colour 3 on a FILLED cell gives #3.
  v->set(0, 0, 0, voxel_type(3 << 2 | voxel_c::FILLED));
  v->set(2, 0, 0, voxel_c::VARIABLE);
  EXPECT_EQ(saved(*v), "<?xml version=\"1.0\"?>\n<voxel x=\"3\" y=\"1\" z=\"1\" type=\"0\">#3_+</voxel>\n");

  // Attributes at their default are left out: hy stays 0 and is missing from the expected text.
  // Weight 0 is written because the default weight is 1; omitting it would read back as 1.
  v->setHotspot(-2, 0, 5);
  v->setWeight(0);
  v->setName("a<b");
  EXPECT_EQ(saved(*v),
            "<?xml version=\"1.0\"?>\n<voxel x=\"3\" y=\"1\" z=\"1\" hx=\"-2\" hz=\"5\" weight=\"0\" "
            "name=\"a&lt;b\" type=\"0\">#3_+</voxel>\n");
}

TEST_F(VoxelFile, RoundTrip) {
  std::unique_ptr<voxel_c> v(gt.getVoxel(4, 3, 2, 0));
  v->set(0, 0, 0, voxel_c::FILLED);
  // The values sit at the edges of what the format must carry: the highest colour 63 in the last
  // cell, negative hotspot and weight, and characters in the name that need escaping.
  v->set(3, 2, 1, voxel_type(63 << 2 | voxel_c::VARIABLE));
  v->set(1, 1, 0, voxel_type(10 << 2 | voxel_c::FILLED));
  v->setHotspot(1, -7, 3);
  v->setName("name with \"quotes\" & more");
  v->setWeight(-4);
  std::unique_ptr<voxel_c> r = read(gt, saved(*v));
  EXPECT_EQ(size(*r), size(*v));
  EXPECT_EQ(bytes(*r), bytes(*v));
  EXPECT_EQ(hotspot(*r), hotspot(*v));
  EXPECT_EQ(cubetest::box(*r), cubetest::box(*v));
  EXPECT_EQ(r->getName(), v->getName());
  EXPECT_EQ(r->getWeight(), -4);
  EXPECT_EQ(r->getGridType(), &gt);
  // Saving the shape again must give identical text, which also covers anything written that the
  // getters above do not compare.
  EXPECT_EQ(saved(*r), saved(*v));
}

TEST_F(VoxelFile, ReadShapeStartsWithFreshCaches) {
  std::unique_ptr<voxel_c> r = read(gt, "<voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">##</voxel>");
  int x, y, z;
  ASSERT_TRUE(r->getHotspot(24, &x, &y, &z));
  // Transformation 24 gives 2 - 1 - 0 = 1 at width 2, so the answer comes from the size that was
  // read.
  EXPECT_EQ(x, 1);
  EXPECT_EQ(r->selfSymmetries(), std::unique_ptr<voxel_c>(gt.getVoxel(2, 1, 1, voxel_c::FILLED))->selfSymmetries());
  // Emptying the cell at x = 0 must shrink the box to x = 1 without an explicit call.
  r->set(0, 0, 0, 0);
  EXPECT_EQ(cubetest::box(*r), (std::array<unsigned, 6>{1, 1, 0, 0, 0, 0})) << "recalculation is on again";
}

TEST_F(VoxelFile, ShapeWithoutCellsRoundTrips) {
  // A product of 0 does not make the dimensions interchangeable: 0 × 5 × 2 has to come back with
  // its 5 and 2. Shapes without cells are also exempt from the rule that content is required.
  for (auto dims : {std::array<unsigned, 3>{0, 0, 0}, std::array<unsigned, 3>{0, 5, 2}}) {
    std::unique_ptr<voxel_c> v(gt.getVoxel(dims[0], dims[1], dims[2], 0));
    v->setName("nothing");
    std::unique_ptr<voxel_c> r = read(gt, saved(*v));
    EXPECT_EQ(size(*r), dims);
    EXPECT_EQ(r->getXYZ(), 0u);
    EXPECT_EQ(r->getName(), "nothing");
  }
  std::unique_ptr<voxel_c> r = read(gt, "<voxel x=\"0\" y=\"0\" z=\"0\" type=\"0\"/>");
  EXPECT_EQ(r->getXYZ(), 0u);
}

TEST_F(VoxelFile, AttributeReading) {
  // Numbers are read from their leading part: 12abc gives 12, and a leading space or plus sign is
  // accepted. Text without a number gives 0, as for hy, while an empty weight counts as missing
  // and gives the default 1.
  struct Case {
    const char* attributes;
    std::array<unsigned, 3> size;
    std::array<int, 3> hotspot;
    int weight;
  } cases[] = {
      {"x=\"1\" y=\"1\" z=\"1\" type=\"0\"", {1, 1, 1}, {0, 0, 0}, 1},
      {"x=\"1\" y=\"1\" z=\"1\" weight=\"\" type=\"0\"", {1, 1, 1}, {0, 0, 0}, 1},
      {"x=\"1\" y=\"1\" z=\"1\" weight=\"0\" type=\"0\"", {1, 1, 1}, {0, 0, 0}, 0},
      {"x=\"1\" y=\"1\" z=\"1\" weight=\"12abc\" hx=\"-3\" hy=\"x\" hz=\"4\" type=\"0\"", {1, 1, 1}, {-3, 0, 4}, 12},
      {"x=\"1zz\" y=\" 1\" z=\"+1\" type=\"0\"", {1, 1, 1}, {0, 0, 0}, 1},
  };
  for (const Case& c : cases) {
    std::unique_ptr<voxel_c> r = read(gt, std::string("<voxel ") + c.attributes + ">#</voxel>");
    EXPECT_EQ(size(*r), c.size) << c.attributes;
    EXPECT_EQ(hotspot(*r), c.hotspot) << c.attributes;
    EXPECT_EQ(r->getWeight(), c.weight) << c.attributes;
  }
}

TEST_F(VoxelFile, ContentReading) {
  // Digits belong to the cell before them, so #1_#2 is three cells: 1 << 2 | 1 = 5, then 0, then 2
  // << 2 | 1 = 9. sx has to equal the number of cells in the content, since a mismatch is an
  // error.
  struct Case {
    const char* content;
    unsigned sx;
    std::vector<voxel_type> bytes;
  } cases[] = {
      {"#63", 1, {voxel_type(63 << 2 | voxel_c::FILLED)}},
      {"_5", 1, {0}},  // a colour on an empty cell is cleared
      {"+0#", 2, {voxel_c::VARIABLE, voxel_c::FILLED}},
      {"12#", 1, {voxel_c::FILLED}},  // digits before the first cell change nothing
      {"#1_#2", 3, {voxel_type(1 << 2 | voxel_c::FILLED), 0, voxel_type(2 << 2 | voxel_c::FILLED)}},
  };
  for (const Case& c : cases) {
    std::unique_ptr<voxel_c> r = read(gt, "<voxel x=\"" + std::to_string(c.sx) +
                                              "\" y=\"1\" z=\"1\" type=\"0\">" + c.content + "</voxel>");
    EXPECT_EQ(bytes(*r), c.bytes) << c.content;
  }
}

TEST_F(VoxelFile, ReaderMessages) {
  // Some rows guard against wrapping: 65536 × 65536 is 2^32, which is 0 in 32 bits, yet must be
  // refused as too large. 99# fails although digits before the first cell are otherwise ignored,
  // because the colour limit applies to them as well. A line break within the content counts as an
  // unrecognised character.
  struct Case {
    const char* document;
    const char* message;
  } cases[] = {
      {"<voxel y=\"1\" z=\"1\" type=\"0\">#</voxel>", "voxel space requires 'x' attribute"},
      {"<voxel x=\"\" y=\"1\" z=\"1\" type=\"0\">#</voxel>", "voxel space requires 'x' attribute"},
      {"<voxel x=\"1\" z=\"1\" type=\"0\">#</voxel>", "voxel space requires 'y' attribute"},
      {"<voxel x=\"1\" y=\"1\" type=\"0\">#</voxel>", "voxel space requires 'z' attribute"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\">#</voxel>", "voxel space requires 'type' attribute"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"\">#</voxel>", "voxel space requires 'type' attribute"},
      {"<voxel x=\"65537\" y=\"1\" z=\"1\" type=\"0\">#</voxel>", "voxel space dimension too large"},
      {"<voxel x=\"1\" y=\"-1\" z=\"1\" type=\"0\">#</voxel>", "voxel space dimension too large"},
      {"<voxel x=\"1\" y=\"1\" z=\"99999999999999999999\" type=\"0\">#</voxel>", "voxel space dimension too large"},
      {"<voxel x=\"1024\" y=\"1024\" z=\"1025\" type=\"0\">#</voxel>", "voxel space too large"},
      {"<voxel x=\"65536\" y=\"65536\" z=\"1\" type=\"0\">#</voxel>", "voxel space too large"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\"></voxel>", "voxel space requires content"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\"><a/></voxel>", "voxel space requires content"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"1\">#</voxel>", "unknown voxel type"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\">##</voxel>", "too many voxels defined for voxelspace"},
      {"<voxel x=\"3\" y=\"1\" z=\"1\" type=\"0\">##</voxel>", "not enough voxels defined for voxelspace"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\">#64</voxel>", "constraint color too big > 63"},
      {"<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\">99#</voxel>", "constraint color too big > 63"},
      {"<voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">#\n#</voxel>", "unrecognised character in piece voxel space"},
      {"<voxel x=\"2\" y=\"1\" z=\"1\" type=\"0\">#x</voxel>", "unrecognised character in piece voxel space"},
  };
  for (const Case& c : cases) {
    const std::string error = readError(c.document);
    EXPECT_EQ(error.rfind(positioned(c.message), 0), 0u) << c.document << "\n  gave: " << error;
  }
}

TEST_F(VoxelFile, ReaderLimits) {
  // 65536 is the largest accepted dimension; ReaderMessages refuses 65537. The content needs one
  // character for each cell, hence the long string.
  std::unique_ptr<voxel_c> wide = read(gt, "<voxel x=\"65536\" y=\"1\" z=\"1\" type=\"0\">" +
                                               std::string(65536, '_') + "</voxel>");
  EXPECT_EQ(wide->getX(), 65536u);
  EXPECT_EQ(readError("<voxel x=\"1\" y=\"1\" z=\"1\" type=\"7\"></voxel>").rfind(
                positioned("voxel space requires content"), 0),
            0u)
      << "the type is checked only for non-empty content";
}

TEST_F(VoxelFile, ReaderRequiresItsStartAndEndTags) {
  // These two documents must fail, but the wording of the error is left open. The first has the
  // wrong element name, the second a child element where the end tag is due.
  EXPECT_NE(readError("<shape x=\"1\" y=\"1\" z=\"1\" type=\"0\">#</shape>"), "no error");
  EXPECT_NE(readError("<voxel x=\"1\" y=\"1\" z=\"1\" type=\"0\">#<a/></voxel>"), "no error");
}

TEST(GridTypeFile, WritesTheTypeNumber) {
  EXPECT_EQ(savedGrid(gridType_c(gridType_c::GRID_CUBES)), "<?xml version=\"1.0\"?>\n<gridType type=\"0\"/>\n");
  EXPECT_EQ(savedGrid(gridType_c(gridType_c::GRID_TETRA_5)), "<?xml version=\"1.0\"?>\n<gridType type=\"4\"/>\n");
}

TEST(GridTypeFile, Reading) {
  // As with shapes, the number is taken from the leading part, so abc reads as 0 and 3xyz as 3.
  // Child elements and text inside the element are skipped, but a missing or empty type is an
  // error.
  struct Case {
    const char* document;
    const char* error;  // nullptr: reads as the type
    unsigned type;
  } cases[] = {
      {"<gridType type=\"2\"/>", nullptr, 2},
      {"<gridType type=\"4\"></gridType>", nullptr, 4},
      {"<gridType type=\"abc\"/>", nullptr, 0},
      {"<gridType type=\" 3xyz\"/>", nullptr, 3},
      {"<gridType type=\"1\"><child a=\"b\"><x/></child>text</gridType>", nullptr, 1},
      {"<gridType type=\"7\"/>", "puzzle with unknown grid type", 0},
      {"<gridType type=\"-1\"/>", "puzzle with unknown grid type", 0},
      {"<gridType type=\"99999999999999999999\"/>", "puzzle with unknown grid type", 0},
      {"<gridType/>", "grid type needs a valid 'type' attribute", 0},
      {"<gridType type=\"\"/>", "grid type needs a valid 'type' attribute", 0},
  };
  for (const Case& c : cases) {
    // The extra element gives a reader that runs past the end tag something to land on, which the
    // END_TAG and name checks would then notice.
    std::istringstream in(std::string(c.document) + "<after/>");
    xmlParser_c xml(in);
    xml.nextTag();
    try {
      gridType_c g(xml);
      // Reaching this line means nothing was thrown, so a row that expects an error fails here.
      EXPECT_EQ(c.error, nullptr) << c.document;
      EXPECT_EQ(unsigned(g.getType()), c.type) << c.document;
      EXPECT_EQ(xml.getEventType(), xmlParser_c::END_TAG) << c.document;
      EXPECT_EQ(xml.getName(), "gridType") << c.document;
    } catch (const xmlParserException_c& e) {
      // This has to be an ASSERT: the next line builds a string from c.error, which must not be
      // null. A failure ends the test and skips the remaining rows.
      ASSERT_NE(c.error, nullptr) << c.document << ": " << e.what();
      EXPECT_EQ(std::string(e.what()).rfind(positioned(c.error), 0), 0u) << e.what();
    }
  }
}

TEST(GridTypeFile, RoundTrip) {
  // 0 to 4 are the grid types that reading accepts here; Reading expects 7 to be refused.
  for (unsigned t = 0; t <= 4; t++) {
    std::istringstream in(savedGrid(gridType_c(gridType_c::gridType(t))));
    xmlParser_c xml(in);
    xml.nextTag();
    EXPECT_EQ(unsigned(gridType_c(xml).getType()), t);
  }
}

}  // namespace
