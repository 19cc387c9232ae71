/*
 * Checks the puzzle's own lists of colours, shapes and problems, and how changes to one reach into
 * the others. Removing a colour must rewrite shape cells and the colour pairs of problems;
 * removing or exchanging shapes must rewrite the ids that problems store. The tests make a change
 * through the puzzle and then read the effect from the shape or problem concerned. The last test
 * takes a whole copy and destroys its source to show that nothing is shared.
 */
#include <gtest/gtest.h>

#include "model_test_support.h"

using namespace modeltest;

TEST(PuzzleColours, TableHoldsAtMost63Colours) {
  auto puzzle = cubePuzzle();
  EXPECT_EQ(puzzle->addColor(10, 20, 30), 0u);
  // Colours are indexed from 0, so the 63 that fit have the indices 0 to 62 and 63 is the first
  // one refused.
  for (unsigned i = 1; i < 63; i++) EXPECT_EQ(puzzle->addColor(i, 0, 0), i);
  EXPECT_EQ(errorOf([&] { puzzle->addColor(1, 1, 1); }), "colors.size() < 63");
  EXPECT_EQ(puzzle->colorNumber(), 63u);

  unsigned char r, g, b;
  puzzle->getColor(0, &r, &g, &b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{10, 20, 30}));
  puzzle->changeColor(0, 1, 2, 255);
  puzzle->getColor(0, &r, &g, &b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 2, 255}));
  EXPECT_EQ(errorOf([&] { puzzle->getColor(63, &r, &g, &b); }), "idx < colors.size()");
  EXPECT_EQ(errorOf([&] { puzzle->changeColor(63, 0, 0, 0); }), "idx < colors.size()");

  // The whole table is replaced. Red is in the lowest byte, so 0x030201 reads as red 1, green 2
  // and blue 3.
  puzzle->adoptColors({0x030201});
  EXPECT_EQ(puzzle->colorNumber(), 1u);
  puzzle->getColor(0, &r, &g, &b);
  EXPECT_EQ((std::array<int, 3>{r, g, b}), (std::array<int, 3>{1, 2, 3}));
}

TEST(PuzzleColours, RemovingAColourRenumbersShapesAndPairs) {
  auto puzzle = cubePuzzle();
  for (int i = 1; i <= 3; i++) puzzle->addColor(i, i, i);
  // Here colours are counted from 1, as in the cells, because 0 is the neutral colour and can't be
  // removed; getColor counts the same table from 0.
  EXPECT_EQ(errorOf([&] { puzzle->removeColor(0); }), "col >= 1 && col <= colors.size()");
  EXPECT_EQ(errorOf([&] { puzzle->removeColor(4); }), "col >= 1 && col <= colors.size()");

  // cells of colours 0 to 3, filled and variable, and an empty one
  const unsigned s = addShape(*puzzle, 6, 1, 1, {});
  voxel_c* shape = puzzle->getShape(s);
  // A cell keeps its state in the low two bits and its colour number above them, hence the shift
  // by 2.
  const voxel_type before[] = {voxel_type(voxel_c::FILLED | 2 << 2), voxel_type(voxel_c::FILLED | 3 << 2),
                               voxel_type(voxel_c::FILLED | 1 << 2), voxel_type(voxel_c::VARIABLE | 3 << 2),
                               voxel_type(voxel_c::VARIABLE | 2 << 2), voxel_c::FILLED};
  for (unsigned x = 0; x < 6; x++) shape->set(x, 0, 0, before[x]);
  shape->selfSymmetries();

  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  p.allowPlacement(3, 1);
  p.allowPlacement(2, 1);
  p.allowPlacement(1, 2);
  p.allowPlacement(3, 3);
  p.solveState = problem_c::SS_SOLVING;

  // Cells of colour 2 become neutral, those of colour 3 become colour 2 and those of colour 1
  // stay; whether a cell is filled or variable must not change.
  puzzle->removeColor(2);
  const voxel_type after[] = {voxel_c::FILLED, voxel_type(voxel_c::FILLED | 2 << 2),
                              voxel_type(voxel_c::FILLED | 1 << 2), voxel_type(voxel_c::VARIABLE | 2 << 2),
                              voxel_c::VARIABLE, voxel_c::FILLED};
  for (unsigned x = 0; x < 6; x++) EXPECT_EQ(shape->get(x, 0, 0), after[x]) << x;
  // The pairs (2, 1) and (1, 2) name the removed colour and go. The pairs (3, 1) and (3, 3) become
  // (2, 1) and (2, 2), which are stored less one as (1 << 16) | 0 and (1 << 16) | 1.
  EXPECT_EQ(p.colorConstraints, (std::set<uint32_t>{(1u << 16) | 0, (1u << 16) | 1}));
  EXPECT_EQ(p.solveState, problem_c::SS_SOLVING);
  ASSERT_EQ(puzzle->colorNumber(), 2u);
  unsigned char r, g, b;
  puzzle->getColor(1, &r, &g, &b);
  // The former third colour, made of 3s, has moved up to index 1.
  EXPECT_EQ(r, 3);

  puzzle->removeColor(2);
  EXPECT_EQ(puzzle->colorNumber(), 1u);
  EXPECT_EQ(shape->get(1, 0, 0), voxel_c::FILLED);
  EXPECT_TRUE(p.colorConstraints.empty());
}

TEST(PuzzleShapes, AddRemoveAndExchange) {
  auto puzzle = cubePuzzle();
  EXPECT_EQ(puzzle->addShape(2, 3, 4), 0u);
  EXPECT_EQ(puzzle->getShape(0)->getXYZ(), 24u);
  EXPECT_EQ(puzzle->getShape(0)->countState(voxel_c::EMPTY), 24u);
  EXPECT_EQ(puzzle->addShape(puzzle->getGridType()->getVoxel(1, 1, 1, voxel_c::FILLED)), 1u);
  EXPECT_EQ(puzzle->addShape(std::unique_ptr<voxel_c>(puzzle->getGridType()->getVoxel(2, 1, 1, 0))), 2u);

  problem_c& p = *puzzle->getProblem(puzzle->addProblem());
  p.setResultId(2);
  // Setting a minimum creates the part, so shape 1 is part 0 and shape 2 is part 1; shape 2 is the
  // result as well.
  p.setShapeMinimum(1, 1);
  p.setShapeMinimum(2, 1);

  puzzle->exchangeShapes(0, 2);
  EXPECT_EQ(puzzle->getShape(0)->getY(), 1u);
  EXPECT_EQ(p.getResultId(), 0u);
  EXPECT_EQ(p.getShapeIdOfPart(1), 0u);
  puzzle->exchangeShapes(1, 1);
  // Two equal exchanges cancel out, so the ids must be back where they were.
  puzzle->exchangeShapes(0, 2);
  puzzle->exchangeShapes(0, 2);
  EXPECT_EQ(p.getResultId(), 0u);

  // After the exchange this is the unused 2 by 3 by 4 shape, so no part is lost and no id needs to
  // change.
  puzzle->removeShape(2);
  EXPECT_EQ(puzzle->getNumberOfShapes(), 2u);
  EXPECT_EQ(p.getShapeIdOfPart(0), 1u);
  EXPECT_EQ(p.getShapeIdOfPart(1), 0u);
  // Shape 0 is both the result and the shape of a part, and both references go; the remaining
  // part's id drops from 1 to 0.
  puzzle->removeShape(0);
  EXPECT_FALSE(p.resultValid());
  EXPECT_EQ(p.parts.size(), 1u);
  EXPECT_EQ(p.getShapeIdOfPart(0), 0u);

  EXPECT_EQ(errorOf([&] { puzzle->getShape(1); }), "idx < shapes.size()");
  EXPECT_EQ(errorOf([&] { puzzle->removeShape(1); }), "idx < shapes.size()");
  EXPECT_EQ(errorOf([&] { puzzle->exchangeShapes(1, 0); }), "s1 < shapes.size()");
  EXPECT_EQ(errorOf([&] { puzzle->exchangeShapes(0, 1); }), "s2 < shapes.size()");

  std::vector<std::unique_ptr<voxel_c>> replacement;
  replacement.emplace_back(puzzle->getGridType()->getVoxel(5, 1, 1, 0));
  replacement.emplace_back(puzzle->getGridType()->getVoxel(6, 1, 1, 0));
  // The list is replaced and not extended: one shape was left and two are there afterwards.
  puzzle->adoptShapes(std::move(replacement));
  EXPECT_EQ(puzzle->getNumberOfShapes(), 2u);
  EXPECT_EQ(puzzle->getShape(1)->getX(), 6u);
}

TEST(PuzzleShapes, ShapesOfAnotherGridTypeAreRefused) {
  auto puzzle = cubePuzzle();
  gridType_c prisms(gridType_c::GRID_PRISMS);
  EXPECT_EQ(errorOf([&] { puzzle->addShape(prisms.getVoxel(2, 2, 2, 0)); }),
            "gt->getType() == p->getGridType()->getType()");
  // The refusal comes before the list is touched, so no half-added shape remains.
  EXPECT_EQ(puzzle->getNumberOfShapes(), 0u);
}

TEST(PuzzleProblems, AddRemoveAndExchange) {
  auto puzzle = cubePuzzle();
  addBox(*puzzle, 1, 1, 1);
  EXPECT_EQ(puzzle->addProblem(), 0u);
  puzzle->getProblem(0)->name = "first";
  puzzle->getProblem(0)->setShapeMinimum(0, 2);
  // The source of the copy may be a problem of the same puzzle; the copy brings the minimum of 2
  // along.
  EXPECT_EQ(puzzle->addProblem(puzzle->getProblem(0)), 1u);
  puzzle->getProblem(1)->name = "second";
  EXPECT_EQ(puzzle->getProblem(1)->getShapeMinimum(0), 2u);
  puzzle->exchangeProblems(0, 1);
  EXPECT_EQ(puzzle->getProblem(0)->name, "second");
  puzzle->removeProblem(0);
  EXPECT_EQ(puzzle->getNumberOfProblems(), 1u);
  EXPECT_EQ(puzzle->getProblem(0)->name, "first");
  EXPECT_EQ(errorOf([&] { puzzle->getProblem(1); }), "p < problems.size()");
  EXPECT_EQ(errorOf([&] { puzzle->removeProblem(1); }), "idx < problems.size()");
  EXPECT_EQ(errorOf([&] { puzzle->exchangeProblems(1, 0); }), "p1 < problems.size()");
  EXPECT_EQ(errorOf([&] { puzzle->exchangeProblems(0, 1); }), "p2 < problems.size()");
}

TEST(PuzzleCopy, TheCopyIsIndependent) {
  auto original = cubePuzzle();
  addBox(*original, 2, 1, 1);
  original->getShape(0)->setHotspot(1, 0, 0);
  original->getShape(0)->setName("bar");
  original->getShape(0)->setWeight(3);
  original->addColor(1, 2, 3);
  original->setComment("text");
  original->setCommentPopup(true);
  problem_c& p = *original->getProblem(original->addProblem());
  p.setResultId(0);
  p.name = "kept?";

  auto copy = std::make_unique<puzzle_c>(original.get());
  // The copy has its own grid type object, and its shapes must refer to that one, since the
  // source's goes away with the source.
  EXPECT_NE(copy->getGridType(), original->getGridType());
  EXPECT_EQ(copy->getGridType()->getType(), gridType_c::GRID_CUBES);
  EXPECT_EQ(copy->getShape(0)->getGridType(), copy->getGridType());
  EXPECT_EQ(copy->getShape(0)->getHx(), 1);
  EXPECT_EQ(copy->getShape(0)->getName(), "bar");
  EXPECT_EQ(copy->getShape(0)->getWeight(), 3);
  EXPECT_TRUE(*copy->getShape(0) == *original->getShape(0));
  EXPECT_EQ(copy->getComment(), "text");
  EXPECT_TRUE(copy->getCommentPopup());
  EXPECT_EQ(copy->colorNumber(), 1u);
  EXPECT_EQ(&copy->getProblem(0)->puzzle, copy.get());
  EXPECT_EQ(copy->getProblem(0)->getResultId(), 0u);

  // First a change to the source, then its destruction: the copy must neither see the new cell
  // value nor reach into freed memory.
  original->getShape(0)->set(0, 0, 0, voxel_c::EMPTY);
  original.reset();
  EXPECT_EQ(copy->getShape(0)->getState(0, 0, 0), voxel_c::FILLED);
  EXPECT_EQ(getResultShape(*copy->getProblem(0)), copy->getShape(0));
  // Problem names aren't copied, not even with a whole puzzle.
  EXPECT_EQ(copy->getProblem(0)->name, "");
}
