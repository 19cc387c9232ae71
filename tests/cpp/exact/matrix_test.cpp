/*
 * Checks the exact-cover matrix that assembler_0_c builds, from the problems it accepts down to
 * the links between nodes. Most tests build a small puzzle, call createMatrix and then read the
 * solver's inner state through matrixProbe. The matrix must exist before rows are walked or
 * counted, while canPlace and canHandle are asked without one. Row counts are compared with
 * CubeOracle, which finds placements by its own means, so an error in the solver's symmetry
 * reduction does not also change the expected numbers. Further tests compare whole solution sets
 * of puzzles that should act alike.
 */
#include "cube_oracle.h"

#include <gtest/gtest.h>

#include <functional>

using namespace zxtest;

namespace {

/* A 2x1x1 result and parts of monominoes with the given counts. */
struct CountCase {
  // Becomes part of the generated test's name, so it has to be unique within the list and keep to
  // letters, digits and underscores.
  const char* name;
  // One pair of minimum and maximum per part, in part order.
  std::vector<std::pair<uint16_t, uint16_t>> minMax;
  bool handled;
};

class PartCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(PartCounts, OnlyPartsUsedOnceOrNeverAreHandled) {
  TestPuzzle t;
  t.resultBox(2, 1, 1);
  for (const auto& [min, max] : GetParam().minMax)
    t.problem->parts.push_back(std::make_unique<part_c>(addShape(*t.puzzle, {{0, 0, 0}}), min, max));
  EXPECT_EQ(assembler_0_c::canHandle(*t.problem), GetParam().handled);
  assembler_0_c solver(*t.problem);
  const assembler_c::errState code = solver.createMatrix(false, false, false);
  // An accepted problem may still fail for another reason, so this compares only whether the count
  // error appears, not the whole code.
  EXPECT_EQ(code == assembler_c::ERR_UNHANDLED_DEFINITIONS, !GetParam().handled);
  if (!GetParam().handled) {
    // Searching after the refusal must be harmless and give nothing.
    EXPECT_TRUE(collect(solver).empty());
  }
}

// The range 0 to 0 is accepted because such a part is simply left out, but 0 to 1 is refused, as
// the solver would have to choose whether to use it.
INSTANTIATE_TEST_SUITE_P(Matrix, PartCounts,
                         ::testing::Values(CountCase{"all_once", {{1, 1}, {1, 1}}, true},
                                           CountCase{"unused_part", {{1, 1}, {0, 0}, {1, 1}}, true},
                                           CountCase{"optional_part", {{1, 1}, {0, 1}}, false},
                                           CountCase{"twice", {{2, 2}}, false},
                                           CountCase{"once_or_twice", {{1, 2}}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// One puzzle that createMatrix must refuse. The meaning of `param` depends on the code: a number
// of cells for the two unit errors, a shape id for an unplaceable piece.
struct ErrorCase {
  const char* name;
  // A plain function pointer, so the lambdas in the list below must not capture anything.
  TestPuzzle (*make)();
  assembler_c::errState code;
  unsigned param;
};

class SetupErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(SetupErrors, CodeAndNumberAreReported) {
  TestPuzzle t = GetParam().make();
  assembler_0_c solver(*t.problem);
  // The number is 0 before any matrix was tried, so a later value comes from createMatrix.
  EXPECT_EQ(solver.getErrorsParam(), 0u);
  EXPECT_EQ(solver.createMatrix(false, false, false), GetParam().code);
  EXPECT_EQ(solver.getErrorsParam(), GetParam().param);
  // A failed matrix is never searched.
  EXPECT_TRUE(collect(solver).empty());
  EXPECT_EQ(solver.getIterations(), 0u);
  EXPECT_EQ(solver.getRunThreads(), 1u);
}

/* A result of `filled` filled and `variable` variable cells in a row. */
TestPuzzle line(unsigned filled, unsigned variable) {
  TestPuzzle t;
  const unsigned r = t.resultBox(filled + variable, 1, 1);
  // The box starts out filled and its tail is then changed: line(3, 2) keeps cells 0 to 2 filled
  // and makes cells 3 and 4 variable.
  for (unsigned x = filled; x < filled + variable; x++) t.puzzle->getShape(r)->setState(x, 0, 0, voxel_c::VARIABLE);
  return t;
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, SetupErrors,
    ::testing::Values(
        ErrorCase{"too_many_units",
                  [] {
                    // Two dominoes need 4 cells and the result has 3 even with its variable one,
                    // so 1 is too many.
                    TestPuzzle t = line(2, 1);
                    t.piece({{0, 0, 0}, {1, 0, 0}});
                    t.piece({{0, 0, 0}, {1, 0, 0}});
                    return t;
                  },
                  assembler_c::ERR_TOO_MANY_UNITS, 1},
        ErrorCase{"too_few_units",
                  [] {
                    // Four cells must be filled and the domino brings 2, so 2 are missing.
                    TestPuzzle t = line(4, 0);
                    t.piece({{0, 0, 0}, {1, 0, 0}});
                    return t;
                  },
                  assembler_c::ERR_TOO_FEW_UNITS, 2},
        ErrorCase{"too_few_with_variable_cells",
                  [] {
                    // Variable cells may stay empty, so the shortage is measured against the 3
                    // filled ones: 3 - 2 = 1.
                    TestPuzzle t = line(3, 2);
                    t.piece({{0, 0, 0}, {1, 0, 0}});
                    return t;
                  },
                  assembler_c::ERR_TOO_FEW_UNITS, 1},
        ErrorCase{"unplaceable_part",
                  [] {
                    // The cell counts match, 1 + 3 = 4, so the unit checks pass and the row of
                    // three fails only because it is longer than the box. The result is shape 0
                    // and the pieces are shapes 1 and 2, which makes the reported 2 a shape id and
                    // not the part number 1.
                    TestPuzzle t;
                    t.resultBox(2, 2, 1);
                    t.piece({{0, 0, 0}});
                    t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
                    return t;
                  },
                  assembler_c::ERR_PIECE_UNPLACEABLE, 2},
        ErrorCase{"unplaceable_shape_zero",
                  [] {
                    // The piece is added before the result and so gets shape id 0. The code alone
                    // must tell this failure apart, because the number equals that of a solver
                    // without an error.
                    TestPuzzle t;
                    t.piece({{0, 0, 0}, {1, 1, 0}});
                    t.resultBox(2, 1, 1);
                    return t;
                  },
                  assembler_c::ERR_PIECE_UNPLACEABLE, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Matrix, SpareVariableCellsBecomeHoles) {
  TestPuzzle t = line(2, 3);
  t.piece({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // The result has 2 + 3 = 5 cells and the piece covers 3, which leaves 2 empty.
  EXPECT_EQ(solver.holes, 2u);
}

/* Walks a circular list through `next` from `start`, excluding it. */
std::vector<uint32_t> walk(const std::vector<uint32_t>& next, uint32_t start) {
  std::vector<uint32_t> visited;
  // The size limit ends the walk if damaged links never lead back to `start`; the overlong list
  // then fails the caller's comparison instead of hanging the test.
  for (uint32_t n = next[start]; n != start && visited.size() <= next.size(); n = next[n]) visited.push_back(n);
  return visited;
}

// Node 0 is the root of the required columns. Columns 1 and 2 stand for the pieces, 3 and 4 for
// the filled cells, 5 and 6 for the variable cells. Node 7 heads a separate ring for the variable
// cells, and rows begin at node 8.
TEST(Matrix, HeadersColumnsAndRowsAreLaidOutInOrder) {
  TestPuzzle t = lineWithVariableCells();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Two pieces, two filled and two variable cells.
  EXPECT_EQ(solver.optionalStart, 5u);
  EXPECT_EQ(solver.optionalHead, 7u);
  EXPECT_EQ(walk(solver.right, 0), (std::vector<uint32_t>{1, 2, 3, 4}));
  // The walk to the left must give the reverse order, which shows that both directions are linked.
  EXPECT_EQ(walk(solver.left, 0), (std::vector<uint32_t>{4, 3, 2, 1}));
  // Variable columns hang on their own ring, so the required columns can run out while some of
  // these are still uncovered.
  EXPECT_EQ(walk(solver.right, 7), (std::vector<uint32_t>{5, 6}));

  ASSERT_FALSE(solver.piecePositions.empty());
  EXPECT_EQ(solver.piecePositions[0].node, solver.optionalHead + 1);
  for (size_t i = 0; i < solver.piecePositions.size(); i++) {
    const auto& record = solver.piecePositions[i];
    // A record points at the first node of its row, which lies in the piece's column. Piece
    // numbers start at 0 and columns at 1, hence the + 1.
    EXPECT_EQ(solver.colCount[record.node], record.piece + 1);
    const std::vector<uint32_t> row = walk(solver.right, record.node);
    // Nodes of a row are numbered without gaps: a piece of two cells whose row starts at 8 uses 8,
    // 9 and 10, and the next row starts at 11.
    for (size_t k = 0; k < row.size(); k++) EXPECT_EQ(row[k], record.node + 1 + k);
    // The next row starts right after this one.
    const uint32_t end = i + 1 < solver.piecePositions.size() ? solver.piecePositions[i + 1].node : solver.left.size();
    EXPECT_EQ(end, record.node + 1 + row.size());
  }
  for (uint32_t col = 1; col < solver.optionalHead; col++) {
    std::vector<uint32_t> down;
    // upDown holds two links per node, up at 2 * n and down at 2 * n + 1, so the down link of node
    // 8 is entry 17.
    for (uint32_t n = solver.upDown[2 * col + 1]; n != col; n = solver.upDown[2 * n + 1]) {
      EXPECT_EQ(solver.colCount[n], col);
      down.push_back(n);
    }
    // colCount has two uses: in a header it is the number of rows in the column, in a row's node
    // it is the column's number.
    EXPECT_EQ(solver.colCount[col], down.size()) << "column " << col;
    EXPECT_TRUE(std::is_sorted(down.begin(), down.end()));
  }
}

TEST(Matrix, ResultWithoutVariableCellsHasAnEmptyOptionalList) {
  TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // The head node exists even without variable cells. Its links lead back to itself, so loops over
  // the ring end at once.
  EXPECT_EQ(solver.optionalStart, solver.optionalHead);
  EXPECT_EQ(solver.right[solver.optionalHead], solver.optionalHead);
  EXPECT_EQ(solver.left[solver.optionalHead], solver.optionalHead);
}

TEST(Matrix, PrintMatrixChecksLinksAndDrawsRows) {
  // A domino in a 2x1x1 box: three required columns and one row over all of them.
  TestPuzzle t;
  t.resultBox(2, 1, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  ::testing::internal::CaptureStdout();
  // The 8 nodes are the root, three column headers, the optional head and the three nodes 5, 6 and
  // 7 of the only row.
  printMatrix(solver.left, solver.right, solver.upDown, solver.colCount, 3, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "checked 8 nodes for consistency\n3 0\nnnn\n111\n");

  // The damage goes into a copy, so the solver's own links stay whole.
  std::vector<uint32_t> left = solver.left;
  // Node 5 should have 7 on its left. With 6 there, going left and then right from 5 ends at 7,
  // reported as "lr 5", and going right and then left from 7 ends at 6, reported as "rl 7".
  left[5] = 6;
  ::testing::internal::CaptureStdout();
  printMatrix(left, solver.right, solver.upDown, solver.colCount, 3, 0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lr 5\nrl 7\nchecked 8 nodes for consistency\n3 0\nnnn\n111\n");
}

/* Rows per piece in the solver's matrix. */
std::vector<size_t> rowsPerPiece(const matrixProbe& solver) {
  // Sized by the number of pieces, so a piece without rows shows up as 0.
  std::vector<size_t> count(solver.pieces, 0);
  for (const auto& record : solver.piecePositions) count[record.piece]++;
  return count;
}

TEST(SymmetryBreaking, AsymmetricResultGetsEveryPlacementAndNoDuplicateTest) {
  // Seed 1, a 3x3x2 box, 4 pieces, 3 empty cells, no spare variable cells and no block of holes.
  // The assertion below guards this choice: another seed or size may give a symmetric result, for
  // which the test's expectations do not hold.
  TestPuzzle t = randomPuzzle({1, 3, 3, 2, 4, 3, 0, false});
  ASSERT_EQ(getResultShape(*t.problem)->selfSymmetries(), 0);
  const CubeOracle oracle(*t.problem);
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  EXPECT_FALSE(solver.avoidTransformedAssemblies);
  EXPECT_EQ(solver.avoidTransformedMirror, nullptr);
  const std::vector<size_t> rows = rowsPerPiece(solver);
  for (unsigned p = 0; p < solver.pieces; p++) EXPECT_EQ(rows[p], oracle.placementCount(p)) << "piece " << p;
}

TEST(SymmetryBreaking, OnlyThePivotLosesOrientationsAlsoWithKeptRotations) {
  TestPuzzle t = somaCube();
  const CubeOracle oracle(*t.problem);
  for (bool keepRotations : {false, true}) {
    SCOPED_TRACE(keepRotations);
    matrixProbe solver(*t.problem);
    ASSERT_EQ(solver.createMatrix(false, keepRotations, false), assembler_c::ERR_NONE);
    // Keeping rotations turns off the test for transformed duplicates, yet the pivot's rows are
    // still reduced, as the count below demands in both runs.
    EXPECT_EQ(solver.avoidTransformedAssemblies, !keepRotations);
    const std::vector<size_t> rows = rowsPerPiece(solver);
    unsigned reduced = 0;
    for (unsigned p = 0; p < solver.pieces; p++) {
      // Breaking symmetry may remove rows but never add any.
      EXPECT_LE(rows[p], oracle.placementCount(p));
      if (rows[p] < oracle.placementCount(p)) {
        reduced++;
        EXPECT_EQ(p, solver.avoidTransformedPivot);
      }
    }
    // Reducing two pieces could lose assemblies, since one rotation of the whole cannot bring both
    // into their kept orientations.
    EXPECT_EQ(reduced, 1u);
  }
}

TEST(SymmetryBreaking, MirrorPairsAreListedBothWays) {
  TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  ASSERT_NE(solver.avoidTransformedMirror, nullptr);
  unsigned partner = 0;
  unsigned char trans = 0;
  // The two screws (pieces 4 and 5) are mirror images; the others are their own.
  ASSERT_TRUE(solver.avoidTransformedMirror->getPieceInfo(4, &partner, &trans));
  EXPECT_EQ(partner, 5u);
  // Transformation numbers from 24 on are the mirrored ones; a smaller number would claim that a
  // rotation turns one screw into the other.
  EXPECT_GE(trans, 24);
  ASSERT_TRUE(solver.avoidTransformedMirror->getPieceInfo(5, &partner, &trans));
  EXPECT_EQ(partner, 4u);
  // Pieces that are their own mirror image have no entry, so the lookup returns false.
  for (unsigned p = 0; p < 4; p++) EXPECT_FALSE(solver.avoidTransformedMirror->getPieceInfo(p, &partner, &trans));
  EXPECT_FALSE(solver.avoidTransformedMirror->getPieceInfo(6, &partner, &trans));
}

TEST(SymmetryBreaking, ChiralPieceWithoutPartnerLeavesNoMirrorList) {
  TestPuzzle t;
  t.resultBox(2, 2, 2);
  // A screw of four cells, which no rotation turns into its mirror image. The four single cells
  // below fill the rest, 4 + 4 = 8, so the matrix itself succeeds.
  t.piece({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 1}});
  for (int i = 0; i < 4; i++) t.piece({{0, 0, 0}});
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // A mirrored assembly would need the opposite screw, which this puzzle does not have, so there
  // is nothing to fold.
  EXPECT_EQ(solver.avoidTransformedMirror, nullptr);
}

TEST(SymmetryBreaking, DropMirrorDeletesTheMirrorList) {
  TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  // The first argument drops mirrors. Rotated duplicates must still be tested for, so only the
  // list goes away.
  ASSERT_EQ(solver.createMatrix(true, false, false), assembler_c::ERR_NONE);
  EXPECT_EQ(solver.avoidTransformedMirror, nullptr);
  EXPECT_TRUE(solver.avoidTransformedAssemblies);
}

TEST(SymmetryBreaking, CheckForTransformedAssembliesSetsTheTest) {
  TestPuzzle t = somaCube();
  matrixProbe solver(*t.problem);
  auto mirror = std::make_unique<mirrorInfo_c>();
  // The address is taken before the move empties `mirror`, to show later that the solver keeps
  // this very object.
  const mirrorInfo_c* given = mirror.get();
  solver.checkForTransformedAssemblies(3, std::move(mirror));
  EXPECT_TRUE(solver.avoidTransformedAssemblies);
  EXPECT_EQ(solver.avoidTransformedPivot, 3u);
  EXPECT_EQ(solver.avoidTransformedMirror.get(), given);
}

TEST(PieceRows, InformationAndWalkingFollowTheRecords) {
  TestPuzzle t = lineWithVariableCells();
  matrixProbe solver(*t.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  unsigned char tran;
  int x, y, z;
  unsigned piece;

  // The inner loop goes once around the row's ring. Its start is also its end, so `k == 0` lets
  // the first pass through.
  for (const auto& record : solver.piecePositions) {
    // Every node of a row leads to the row's record.
    for (uint32_t n = record.node, k = 0; k == 0 || n != record.node; n = solver.right[n], k++) {
      EXPECT_EQ(solver.getPieceInformation(n, &tran, &x, &y, &z, &piece), record.piece);
      EXPECT_EQ(std::make_tuple(tran, x, y, z), std::make_tuple(record.transformation, record.x, record.y, record.z));
    }
  }

  for (unsigned p = 0; p < solver.pieces; p++) {
    std::vector<uint32_t> nodes;
    for (const auto& record : solver.piecePositions)
      if (record.piece == p) nodes.push_back(record.node);
    ASSERT_EQ(solver.getPiecePlacementCount(p), nodes.size());
    // Node 0 with step 0 asks for the piece's first placement. Later calls pass the node they got
    // back, with 1 for the next placement and -1 for the previous one.
    unsigned node = solver.getPiecePlacement(0, 0, p, &tran, &x, &y, &z);
    EXPECT_EQ(node, nodes[0]);
    for (size_t k = 1; k < nodes.size(); k++) {
      node = solver.getPiecePlacement(node, 1, p, &tran, &x, &y, &z);
      EXPECT_EQ(node, nodes[k]);
    }
    // After the loop `node` is the piece's last row, so one step back must give the last but one;
    // a piece with a single row has none.
    if (nodes.size() > 1) {
      EXPECT_EQ(solver.getPiecePlacement(node, -1, p, &tran, &x, &y, &z), nodes[nodes.size() - 2]);
    }
  }

  // A header has no record, and a row of another piece is refused.
  const auto failure = [](auto call) -> std::string {
    try {
      call();
    } catch (const assert_exception& e) {
      return e.what();
    }
    // A call that does not throw returns this text, which matches no expected message and so fails
    // the comparison.
    return "no failure";
  };
  // Columns are rings, so the up link of header 1 is the last row of piece 0, and the down link of
  // header 2 is the first row of piece 1. A step down from that last row arrives at header 1,
  // which has no record.
  const uint32_t lastOfPiece0 = solver.upDown[2 * 1], firstOfPiece1 = solver.upDown[2 * 2 + 1];
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[&] { solver.getPieceInformation(solver.optionalHead, &tran, &x, &y, &z, &piece); },
       "getPieceInformation: no piece position for node"},
      {[&] { solver.getPiecePlacement(lastOfPiece0, 1, 0, &tran, &x, &y, &z); },
       "getPieceInformation: no piece position for node"},
      {[&] { solver.getPiecePlacement(firstOfPiece1, 0, 0, &tran, &x, &y, &z); }, "pi == piece"},
  };
  for (const auto& [call, text] : cases) EXPECT_EQ(failure(call), text);
}

TEST(PieceRows, CanPlaceChecksCellsColoursAndTheBox) {
  TestPuzzle t;
  t.puzzle->addColor(1, 1, 1);
  t.puzzle->addColor(2, 2, 2);
  // The cell at x = 2 is left empty, so the domino at 1 covers one filled and one empty cell.
  const unsigned r = t.result({{0, 0, 0}, {1, 0, 0}, {3, 0, 0}});
  t.puzzle->getShape(r)->setColor(3, 0, 0, 2);
  const unsigned redId = addShape(*t.puzzle, {{0, 0, 0}});
  t.puzzle->getShape(redId)->setColor(0, 0, 0, 1);
  const voxel_c* red = t.puzzle->getShape(redId);
  const voxel_c* domino = t.puzzle->getShape(addShape(*t.puzzle, {{0, 0, 0}, {1, 0, 0}}));
  // Neither shape is a part of the problem and no matrix is built; canPlace needs just the result
  // and the colour rules.
  assembler_0_c solver(*t.problem);
  EXPECT_TRUE(solver.canPlace(domino, 0, 0, 0));
  EXPECT_FALSE(solver.canPlace(domino, 1, 0, 0));  // over the empty cell
  EXPECT_TRUE(solver.canPlace(red, 1, 0, 0));
  EXPECT_FALSE(solver.canPlace(red, 3, 0, 0));  // colour 1 on colour 2 without a rule
  // The rule is added after the solver was made and must still count, so canPlace has to look it
  // up at each call.
  t.problem->allowPlacement(1, 2);
  EXPECT_TRUE(solver.canPlace(red, 3, 0, 0));
  // The domino would cover x = 3 and x = 4, and 4 lies outside the box. That throws instead of
  // returning false, so callers must keep the shape's box within the result's.
  EXPECT_THROW(solver.canPlace(domino, 3, 0, 0), assert_exception);
}

/* Two pieces in a 3x1x1 row, given with or without an unused part between them. */
TestPuzzle twoPiecesInARow(bool unusedPartBetween) {
  TestPuzzle t;
  t.resultBox(3, 1, 1);
  t.piece({{0, 0, 0}, {1, 0, 0}});
  if (unusedPartBetween) {
    // A shape that fits nowhere and would outnumber the result's cells.
    const unsigned big = addBox(*t.puzzle, 4, 4, 1);
    t.problem->parts.push_back(std::make_unique<part_c>(big, 0, 0));
  }
  t.piece({{0, 0, 0}});
  return t;
}

TEST(Matrix, PartWithMaximumZeroIsSkipped) {
  TestPuzzle with = twoPiecesInARow(true), without = twoPiecesInARow(false);
  matrixProbe solver(*with.problem);
  ASSERT_EQ(solver.createMatrix(false, false, false), assembler_c::ERR_NONE);
  // Three parts give two pieces, so after a skipped part the matrix's piece numbers differ from
  // the part numbers.
  EXPECT_EQ(solver.pieces, 2u);
  EXPECT_EQ(solver.holes, 0u);
  const std::vector<Placements> found = collect(solver);
  // The domino can lie at either end, but a half turn maps one assembly onto the other, so one is
  // reported.
  EXPECT_EQ(found.size(), 1u);
  EXPECT_EQ(asSet(found), asSet(solveSerial(*without.problem)));
  EXPECT_EQ(asSet(solveSerial(*with.problem, {.keepRotations = true})),
            asSet(solveSerial(*without.problem, {.keepRotations = true})));
}

TEST(Matrix, RepeatedShapeIdActsLikeTwoEqualShapes) {
  TestPuzzle repeated, copies;
  for (TestPuzzle* t : {&repeated, &copies}) t->resultBox(4, 1, 1);
  const unsigned domino = addShape(*repeated.puzzle, {{0, 0, 0}, {1, 0, 0}});
  const unsigned monomino = addShape(*repeated.puzzle, {{0, 0, 0}});
  // Two parts share one shape id here, while `copies` gets a shape of its own for each piece. The
  // parts come in the same order in both puzzles, although the domino's shape was added first
  // here.
  repeated.problem->parts.push_back(std::make_unique<part_c>(monomino, 1, 1));
  repeated.problem->parts.push_back(std::make_unique<part_c>(monomino, 1, 1));
  repeated.problem->parts.push_back(std::make_unique<part_c>(domino, 1, 1));
  copies.piece({{0, 0, 0}});
  copies.piece({{0, 0, 0}});
  copies.piece({{0, 0, 0}, {1, 0, 0}});
  for (bool keepRotations : {false, true}) {
    SCOPED_TRACE(keepRotations);
    const std::vector<Placements> found = solveSerial(*repeated.problem, {.keepRotations = keepRotations});
    // Without this check two empty results would compare equal and the test would pass for
    // nothing.
    EXPECT_FALSE(found.empty());
    EXPECT_EQ(asSet(found), asSet(solveSerial(*copies.problem, {.keepRotations = keepRotations})));
  }
}

}  // namespace
