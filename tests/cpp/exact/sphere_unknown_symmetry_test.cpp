// Solving with sphere-grid shapes whose self-symmetry set lies outside the
// grid's catalogue of groups.
#include "test_puzzles.h"

#include <gtest/gtest.h>

using namespace zxtest;

namespace {

// Two separate spheres at the offset (2, -3, 1): their self-symmetry set
// {0, 60, 82, 137, 151, 158} is no group of the catalogue.
const Cells kApartPair = {{0, 3, 1}, {2, 0, 2}};

TEST(SphereUnknownSymmetry, PieceAndResultOutsideTheCatalogueSolve) {
  TestPuzzle t(gridType_c::GRID_SPHERES);
  t.result(kApartPair);
  t.piece(kApartPair);
  for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
  for (bool keepRotations : {false, true}) {
    SolveOptions options;
    options.keepRotations = keepRotations;
    const std::vector<Placements> found = solveSerial(*t.problem, options);
    // The piece covers the result in one way only: its symmetric turns give
    // the same cells.
    EXPECT_EQ(found.size(), 1u) << keepRotations;
  }
}

TEST(SphereUnknownSymmetry, PieceOutsideTheCatalogueBesideAnother) {
  // The pair apart fits the result only on its own two cells; a single
  // sphere fills the third.
  TestPuzzle t(gridType_c::GRID_SPHERES);
  t.result({{0, 3, 1}, {2, 0, 2}, {4, 4, 0}});
  t.piece(kApartPair);
  t.piece({{0, 0, 0}});
  for (unsigned s = 0; s < t.puzzle->getNumberOfShapes(); s++) t.puzzle->getShape(s)->initHotspot();
  EXPECT_EQ(solveSerial(*t.problem).size(), 1u);
}

}  // namespace
