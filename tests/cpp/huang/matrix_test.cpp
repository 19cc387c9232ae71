/* Building the bounded cover matrix: columns and bounds, rows, hole
 * allowance, refusal codes, symmetry breaking and placement lookups.
 */

#include "huang_fixtures.h"

using namespace huangtest;

namespace {

/* createMatrix with its standard error output captured. */
assembler_c::errState build(Probe& solver, std::string* err = nullptr, bool dropMirror = false,
                            bool keepRotations = false) {
  // The capture is closed before the code is returned, so a failing ASSERT on the result cannot
  // leave it open. An exception out of createMatrix would, and googletest allows one stderr
  // capture at a time; a test that expects a throw has to call createMatrix itself.
  testing::internal::CaptureStderr();
  const assembler_c::errState e = solver.createMatrix(dropMirror, keepRotations, false);
  const std::string text = testing::internal::GetCapturedStderr();
  if (err) *err = text;
  return e;
}

// Pins the whole linked matrix of a small ranged problem. All arrays share one index: 0 is the
// root, 1 to 4 are the column heads, 5 to 10 the nodes of two rows of three. In colCount a head
// holds a count, while a row node holds the number of its column.
TEST(MatrixLayout, ColumnsRowsAndRangeNodes) {
  // Two filled cells, monominoes 0..2: part column, two cell columns, range column.
  Puzzle p;
  p.result(box(2, 1, 1));
  p.part(monomino(), 0, 2);
  Probe s(*p.problem);
  std::string err;
  ASSERT_EQ(build(s, &err), assembler_c::ERR_NONE);
  // Two filled cells and no fixed part leave exactly 2 units to the ranged part, hence equal
  // bounds.
  EXPECT_EQ(err, "range optimisation used min 2, max 2\n");
  // One root, one part, two cells and one range column make 5 head nodes, so the rows start at
  // node 5.
  ASSERT_EQ(s.firstRowNode, 5u);
  // Entry 0 belongs to the root. The part takes 0 to 2 pieces, each filled cell exactly one, and
  // the range column exactly 2 units.
  EXPECT_EQ(s.colMin, (std::vector<uint32_t>{1, 0, 1, 1, 2}));
  EXPECT_EQ(s.colMax, (std::vector<uint32_t>{1, 2, 1, 1, 2}));
  // Rows: piece node, cell node, range node carrying the piece's volume.
  EXPECT_EQ(s.colCount, (std::vector<uint32_t>{0, 2, 1, 1, 2, 1, 2, 4, 1, 3, 4}));
  EXPECT_EQ(s.weight, (std::vector<uint32_t>{0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1}));
  // The right and left links close each row into its own ring: 5, 6, 7 and back to 5, then 8, 9,
  // 10 and back to 8.
  EXPECT_EQ(s.right, (std::vector<uint32_t>{1, 2, 3, 4, 0, 6, 7, 5, 9, 10, 8}));
  EXPECT_EQ(s.left, (std::vector<uint32_t>{4, 0, 1, 2, 3, 7, 5, 6, 10, 8, 9}));
  // The down links run through a column and return to its head: 1, 5, 8, 1 for the part and 4, 7,
  // 10, 4 for the range.
  EXPECT_EQ(s.down, (std::vector<uint32_t>{0, 5, 6, 9, 7, 8, 2, 10, 1, 3, 4}));
  EXPECT_EQ(s.up, (std::vector<uint32_t>{0, 8, 6, 9, 10, 1, 2, 4, 5, 3, 7}));
  ASSERT_EQ(s.piecePositions.size(), 2u);
  EXPECT_EQ(s.piecePositions[0].node, 5u);
  EXPECT_EQ(s.piecePositions[1].node, 8u);
  EXPECT_EQ(s.piecePositions[1].part, 0u);
  EXPECT_TRUE(s.holeColumns.empty());
}

TEST(MatrixLayout, RangeNodesWeighTheVolumeOfRangedPartsOnly) {
  Puzzle p;
  p.result(box(5, 1, 1));
  p.part(trominoI(), 1, 1);
  p.part(domino(), 0, 1);
  Probe s(*p.problem);
  std::string err;
  ASSERT_EQ(build(s, &err), assembler_c::ERR_NONE);
  // The fixed tromino leaves 2 filled cells for the ranged parts.
  EXPECT_EQ(err, "range optimisation used min 2, max 2\n");
  // The range column is the last head, directly before the first row node.
  const uint32_t range = s.firstRowNode - 1;
  for (uint32_t n = s.firstRowNode; n < s.colCount.size(); n++) {
    if (s.colCount[n] != range) continue;
    // Columns 1 and 2 are the two parts, so stepping right until the column number is at most 2
    // finds the row's piece node. The walk ends because each row has one.
    uint32_t piece = n;
    while (s.colCount[piece] > 2) piece = s.right[piece];
    EXPECT_EQ(s.colCount[piece], 2u) << "range node outside the ranged part's rows";
    EXPECT_EQ(s.weight[n], 2u);
  }
  // The head of the range column adds up weights, not rows: a domino has 4 places in 5 cells at 2
  // units each, which gives 8.
  EXPECT_EQ(s.colCount[range], 2u * 4);
}

// With fixed counts the allowance follows from the volumes; with a ranged part it comes from
// maxHoles.
TEST(MatrixLayout, HoleAllowance) {
  struct Row {
    const char* what;
    std::function<void(Puzzle&)> build;
    uint32_t holes;
    size_t holeColumns;
    bool rangeColumn;
  };
  const std::vector<Row> table = {
      {"exact volume, no variable cells",
       [](Puzzle& p) {
         // Two dominoes fill 4 of 4 cells, so no hole is left to allow.
         p.result(box(4, 1, 1));
         p.part(domino(), 2, 2);
       },
       0, 0, false},
      {"fixed parts smaller than the result",
       [](Puzzle& p) {
         // The pieces fill 2 + 2 of 5 cells, which leaves exactly 1 hole to be found among the 3
         // variable cells.
         Cells c = box(5, 1, 1);
         c[4].value = c[3].value = c[0].value = voxel_c::VARIABLE;
         p.result(c);
         p.part(domino(), 1, 1);
         p.part(monomino(), 2, 2);
       },
       1, 3, false},
      {"ranged part, no hole limit",
       [](Puzzle& p) {
         // One variable cell gives one hole column. With no limit set the allowance is 0xffffff,
         // far more than the 3 cells could use.
         Cells c = box(3, 1, 1);
         c[2].value = voxel_c::VARIABLE;
         p.result(c);
         p.part(monomino(), 0, 3);
       },
       0xffffff, 1, true},
      {"ranged part, two holes allowed",
       [](Puzzle& p) {
         Cells c = box(3, 1, 1);
         c[2].value = voxel_c::VARIABLE;
         p.result(c);
         p.part(monomino(), 0, 3);
         p.problem->maxHoles = 2;
       },
       2, 1, true},
  };
  for (const Row& row : table) {
    Puzzle p;
    row.build(p);
    Probe s(*p.problem);
    std::string err;
    ASSERT_EQ(build(s, &err), assembler_c::ERR_NONE) << row.what;
    EXPECT_EQ(s.holes, row.holes) << row.what;
    EXPECT_EQ(s.holeColumns.size(), row.holeColumns) << row.what;
    // The range message is written exactly when a range column is built, so it serves as the sign
    // of one.
    EXPECT_EQ(err.empty(), !row.rangeColumn) << row.what;
    const uint32_t cells = getResultShape(*p.problem)->countState(voxel_c::FILLED) +
                           getResultShape(*p.problem)->countState(voxel_c::VARIABLE);
    // Parts, cells, the optional range column and the root add up to the first row node: 1 + 4 + 0
    // + 1 = 6 for the first case.
    EXPECT_EQ(s.firstRowNode, p.problem->parts.size() + cells + (row.rangeColumn ? 1 : 0) + 1) << row.what;
    for (uint32_t col : s.holeColumns) {
      // A variable cell may stay empty but must not hold two pieces.
      EXPECT_EQ(s.colMin[col], 0u);
      EXPECT_EQ(s.colMax[col], 1u);
    }
  }
}

// The lower bound is the filled cells less the fixed volume, here 2 - 3. It has to stop at 0,
// because the bounds are unsigned and -1 would wrap to a huge minimum. The upper bound counts the
// variable cells too: 4 - 3 = 1.
TEST(MatrixLayout, RangeMinimumIsNeverNegative) {
  // The fixed tromino is larger than the two filled cells.
  Puzzle p;
  p.result({{0, 0, 0}, {1, 0, 0}, {2, 0, 0, voxel_c::VARIABLE}, {3, 0, 0, voxel_c::VARIABLE}});
  p.part(trominoI(), 1, 1);
  p.part(monomino(), 0, 1);
  Probe s(*p.problem);
  std::string err;
  ASSERT_EQ(build(s, &err), assembler_c::ERR_NONE);
  EXPECT_EQ(err, "range optimisation used min 0, max 1\n");
  // Written once per createMatrix.
  Probe again(*p.problem);
  build(again, &err);
  EXPECT_EQ(err, "range optimisation used min 0, max 1\n");
}

// What the parameter means depends on the code: units too many, units missing, or the shape id of
// the part that cannot be placed.
TEST(MatrixRefusal, CodesAndParameters) {
  struct Row {
    const char* what;
    std::function<void(Puzzle&)> build;
    assembler_c::errState code;
    uint32_t param;
  };
  const std::vector<Row> table = {
      {"minimum volume too large",
       [](Puzzle& p) {
         // Two dominoes at least need 4 units, one more than the 3 cells.
         p.result(box(3, 1, 1));
         p.part(domino(), 2, 3);
       },
       assembler_c::ERR_TOO_MANY_UNITS, 1},
      {"maximum volume too small",
       [](Puzzle& p) {
         // Two monominoes at most cover 2 of the 5 filled cells, so 3 units are missing.
         p.result(box(5, 1, 1));
         p.part(monomino(), 0, 2);
       },
       assembler_c::ERR_TOO_FEW_UNITS, 3},
      {"required part fits nowhere",
       [](Puzzle& p) {
         // An L tromino cannot lie in a single line of cells. The total volume of 3 to 5 units
         // does suit 4 variable cells, so the volume checks pass and only the placing refuses. The
         // 2 is a shape id, counted after the result and the monomino; as a part the tromino has
         // index 1.
         Cells c = box(4, 1, 1, voxel_c::VARIABLE);
         p.result(c);
         p.part(monomino(), 0, 2);
         p.part(trominoL(), 1, 1);
       },
       assembler_c::ERR_PIECE_UNPLACEABLE, 2},
  };
  for (const Row& row : table) {
    Puzzle p;
    row.build(p);
    Probe s(*p.problem);
    EXPECT_EQ(build(s), row.code) << row.what;
    EXPECT_EQ(s.getErrorsParam(), row.param) << row.what;
    // Volume refusals come before any placement is generated, so no record may exist yet. An
    // unplaceable part shows only while placing.
    if (row.code != assembler_c::ERR_PIECE_UNPLACEABLE) {
      EXPECT_TRUE(s.piecePositions.empty()) << row.what << ": refused before placing";
    }
  }
}

// Id 0 is a valid answer, so the parameter cannot use 0 to mean that there is no such part. The
// tromino is added ahead of the result to get this id.
TEST(MatrixRefusal, UnplaceablePartWithShapeIdZero) {
  Puzzle p;
  p.part(trominoL(), 1, 1);  // shape 0
  p.result(box(4, 1, 1, voxel_c::VARIABLE));
  p.part(monomino(), 0, 1);
  Probe s(*p.problem);
  EXPECT_EQ(build(s), assembler_c::ERR_PIECE_UNPLACEABLE);
  EXPECT_EQ(s.getErrorsParam(), 0u);
}

// A part with minimum 0 may end up without rows. Its column stays empty, and two monominoes still
// fill the result.
TEST(MatrixRefusal, OptionalPartThatFitsNowhereIsAccepted) {
  Puzzle p;
  p.result(box(2, 1, 1));
  p.part(trominoL(), 0, 1);
  p.part(monomino(), 0, 2);
  Probe s(*p.problem);
  EXPECT_EQ(build(s), assembler_c::ERR_NONE);
  EXPECT_EQ(s.colCount[1], 0u);
}

// The exception carries the text of the failed condition, so comparing it pins which check refused
// the problem.
TEST(MatrixRefusal, MissingResultIsAnInternalError) {
  Puzzle p;
  p.part(monomino(), 0, 1);
  Probe s(*p.problem);
  try {
    s.createMatrix(false, false, false);
    FAIL() << "no exception";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "problem.resultValid()");
  }
}

TEST(SymmetryBreaking, AsymmetricResultSwitchesNoTestOn) {
  // Four different colours around one corner leave the cube only the identity.
  Puzzle p;
  for (int c = 0; c < 4; c++) p.puzzle->addColor(c, c, c);
  Cells cells = box(2, 2, 2);
  // Cells 1, 2 and 4 are the three neighbours of corner 0.
  cells[0].value = coloured(1);
  cells[1].value = coloured(2);
  cells[2].value = coloured(3);
  cells[4].value = coloured(4);
  p.result(cells);
  p.part(monomino(), 0, 8);
  // Guards the premise of the test: with no rotation mapping the result onto itself, no two
  // assemblies are turned copies of each other and there is nothing to filter. Repeating a colour
  // could bring a symmetry back.
  ASSERT_EQ(getResultShape(*p.problem)->selfSymmetries(), 0);
  Probe s(*p.problem);
  ASSERT_EQ(build(s), assembler_c::ERR_NONE);
  EXPECT_FALSE(s.checkTransformed);
  EXPECT_EQ(s.mirrorPairs, nullptr);
  EXPECT_EQ(s.colCount[1], 8u) << "all placements kept";
}

TEST(SymmetryBreaking, PivotRowsKeepOneOrientationPerClass) {
  // L tromino and monomino in a 2x2 square: the square's rotations map the
  // L's four placements onto each other, so the pivot keeps one.
  Puzzle p;
  p.result(box(2, 2, 1));
  p.part(monomino(), 1, 1);
  p.part(trominoL(), 1, 1);
  Probe s(*p.problem);
  ASSERT_EQ(build(s), assembler_c::ERR_NONE);
  // Only the pivot's rows are cut, from 4 to 1. The monomino keeps its 4 cells, since cutting the
  // rows of both parts independently could lose assemblies.
  EXPECT_EQ(s.rowsOfPart(1).size(), 1u);
  EXPECT_EQ(s.rowsOfPart(0).size(), 4u);
  // The flat pieces are their own mirror images: mirrored assemblies are tested.
  EXPECT_TRUE(s.checkTransformed);
  EXPECT_NE(s.mirrorPairs, nullptr);
  EXPECT_EQ(s.pivotPiece, 1u);
  testing::internal::CaptureStderr();
  // The 4 assemblies are turns of one another, so both counts come to 1. An ASSERT between capture
  // and release would return with stderr still captured; EXPECT carries on to the release.
  EXPECT_EQ(solve(*p.problem).size(), Oracle(*p.problem).classes(true));
  EXPECT_EQ(solve(*p.problem, {.dropMirror = true}).size(), Oracle(*p.problem).classes(false));
  testing::internal::GetCapturedStderr();
}

TEST(SymmetryBreaking, PartWithoutPiecesNeverBecomesPivot) {
  // The asymmetric part has maximum 0. As pivot it would switch no test on
  // (it has no symmetry left and no range) and restrict nothing, and the
  // screw, which has no mirror partner, stops the mirror analysis.
  Puzzle p;
  // The screw and two dominoes fill 4 + 2 * 2 = 8 cells, so the problem is solvable without the
  // five-cell part.
  p.result(box(2, 2, 2));
  p.part({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 1, 1);
  p.part(domino(), 2, 2);
  p.part({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}, {1, 0, 1}}, 0, 0);
  ASSERT_EQ(p.problem->getPartShape(2)->selfSymmetries(), 0);
  Probe s(*p.problem);
  ASSERT_EQ(build(s), assembler_c::ERR_NONE);
  EXPECT_TRUE(s.checkTransformed);
  testing::internal::CaptureStderr();
  // Turned copies that slip through would raise the solver's number above the oracle's.
  EXPECT_EQ(solve(*p.problem).size(), Oracle(*p.problem).classes(true));
  testing::internal::GetCapturedStderr();
}

TEST(SymmetryBreaking, MirrorPairs) {
  // The two screws of the soma set are mirror images of each other.
  const Cells screw = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}};
  const Cells otherScrew = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 1}};
  struct Row {
    const char* what;
    bool partner;
    bool ranged;
    bool stored;
  };
  const std::vector<Row> table = {
      {"chiral piece without partner", false, false, false},
      {"chiral piece with its partner", true, false, true},
      {"chiral piece without partner among ranged parts", false, true, true},
  };
  for (const Row& row : table) {
    Puzzle p;
    // All 8 cells are variable, so volume refuses no row of the table: the pieces take 4, 8, or 4
    // to 6 units.
    p.result(box(2, 2, 2, voxel_c::VARIABLE));
    p.part(screw, 1, 1);
    if (row.partner) p.part(otherScrew, 1, 1);
    if (row.ranged) p.part(monomino(), 0, 2);
    Probe s(*p.problem);
    ASSERT_EQ(build(s), assembler_c::ERR_NONE) << row.what;
    // With fixed counts, a chiral piece without its counterpart rules out any mirrored assembly,
    // so no pairs are kept. Beside ranged parts the pairs are stored even then.
    EXPECT_EQ(s.mirrorPairs != nullptr, row.stored) << row.what;
    if (row.stored) {
      EXPECT_TRUE(s.checkTransformed) << row.what;
    }
  }
}

// The switches act separately: dropping mirrors removes the mirror pairs but leaves the test of
// turned assemblies on, while keeping rotations turns that test off.
TEST(SymmetryBreaking, DropMirrorAndKeepRotations) {
  Puzzle p;
  p.result(box(2, 2, 1));
  p.part(monomino(), 0, 4);
  Probe mirrorDropped(*p.problem);
  ASSERT_EQ(build(mirrorDropped, nullptr, true, false), assembler_c::ERR_NONE);
  EXPECT_EQ(mirrorDropped.mirrorPairs, nullptr);
  EXPECT_TRUE(mirrorDropped.checkTransformed);
  Probe allKept(*p.problem);
  ASSERT_EQ(build(allKept, nullptr, false, true), assembler_c::ERR_NONE);
  EXPECT_FALSE(allKept.checkTransformed);
}

TEST(PlacementLookup, EveryNodeOfARowGivesItsRecord) {
  Puzzle p;
  p.result(box(3, 2, 1));
  p.part(domino(), 0, 3);
  Probe s(*p.problem);
  ASSERT_EQ(build(s, nullptr, false, true), assembler_c::ERR_NONE);
  // The ring of right links visits the piece, cell and range nodes of a row. Each must lead to the
  // same record, whichever of them a caller holds.
  for (const auto& record : s.piecePositions) {
    uint32_t n = record.node;
    do {
      uint32_t part;
      uint8_t trans;
      int32_t x, y, z;
      s.getPieceInformation(n, part, trans, x, y, z);
      EXPECT_EQ(std::make_tuple(part, trans, x, y, z),
                std::make_tuple(record.part, record.transformation, record.x, record.y, record.z));
      n = s.right[n];
    } while (n != record.node);
  }
  uint32_t part;
  uint8_t trans;
  int32_t x, y, z;
  try {
    // The node before the first row is a column head and belongs to no placement.
    s.getPieceInformation(s.firstRowNode - 1, part, trans, x, y, z);
    FAIL() << "no exception";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "getPieceInformation: no piece position for node");
  }
}

TEST(PlacementLookup, CanPlace) {
  Puzzle p;
  p.puzzle->addColor(255, 0, 0);
  p.puzzle->addColor(0, 255, 0);
  // Red lies at (0,0), green at (1,0), uncoloured cells at (2,0) and (0,1). The cells (1,1) and
  // (2,1) are inside the bounding box but empty.
  p.result({{0, 0, 0, coloured(1)}, {1, 0, 0, coloured(2)}, {2, 0, 0}, {0, 1, 0}});
  const unsigned plain = p.part(domino(), 0, 1);
  const unsigned red = p.part({{0, 0, 0, coloured(1)}, {1, 0, 0}}, 0, 1);
  const unsigned green = p.part({{0, 0, 0, coloured(2)}, {1, 0, 0}}, 0, 1);
  // Of the coloured pairs only red on red is allowed. Uncoloured cells of a piece need no
  // permission, as the plain domino across red and green shows.
  p.problem->allowPlacement(1, 1);
  Probe s(*p.problem);
  ASSERT_EQ(build(s), assembler_c::ERR_NONE);
  const auto shape = [&](unsigned id) { return p.puzzle->getShape(id); };
  EXPECT_TRUE(s.canPlace(shape(plain), 0, 0, 0));
  EXPECT_TRUE(s.canPlace(shape(plain), 1, 0, 0));
  EXPECT_FALSE(s.canPlace(shape(plain), 1, 1, 0)) << "filled cell on an empty cell";
  EXPECT_TRUE(s.canPlace(shape(red), 0, 0, 0));
  EXPECT_FALSE(s.canPlace(shape(red), 1, 0, 0)) << "red on green is not allowed";
  EXPECT_FALSE(s.canPlace(shape(green), 0, 0, 0)) << "green on red is not allowed";
  try {
    // The domino would reach x = 3 in a result 3 wide. That breaks a precondition and throws; a
    // yes or no is given only for cells inside the box.
    s.canPlace(shape(plain), 2, 0, 0);
    FAIL() << "no exception";
  } catch (const assert_exception& e) {
    EXPECT_STREQ(e.what(), "(x<sx)&&(y<sy)&&(z<sz)");
  }
}

}  // namespace

namespace {

TEST(MatrixDump, ChecksEveryLinkOfTheMatrix) {
  Puzzle p;
  p.result(box(2, 1, 1));
  p.part(monomino(), 0, 2);
  Probe s(*p.problem);
  ASSERT_EQ(build(s), assembler_c::ERR_NONE);
  // The arrays are read through references at each call, so a link changed in s shows in the next
  // dump.
  const auto dump = [&] {
    testing::internal::CaptureStdout();
    printMatrix(s.up, s.down, s.left, s.right, s.colCount, s.weight, s.colMin, s.colMax);
    return testing::internal::GetCapturedStdout();
  };
  const std::string sound = dump();
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test. The 11 nodes are 5 heads and 2 rows of 3.
  EXPECT_EQ(sound.rfind("checked 11 nodes for consistency\n", 0), 0u) << sound;
  // A broken left link shows from both of its ends.
  s.left[6] = 6;
  const std::string broken = dump();
  // Node 5 points right to 6, whose left link no longer comes back, hence lr 5. Node 6 points left
  // to itself, whose right link goes on to 7, hence rl 6.
  EXPECT_NE(broken.find("lr 5\n"), std::string::npos) << broken;
  EXPECT_NE(broken.find("rl 6\n"), std::string::npos) << broken;
}

}  // namespace
