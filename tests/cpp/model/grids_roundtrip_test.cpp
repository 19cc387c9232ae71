// Puzzle files with shapes of every grid type survive a save and a load
// unchanged, down to the bytes of the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <unistd.h>
#include <vector>

#include "model_test_support.h"

using namespace modeltest;

namespace {

// One row of the test table. build() uses the fourth result cell and the first two piece cells by
// index, so a new row needs at least that many.
struct GridShapes {
  gridType_c::gridType type;
  const char* name;
  // Cells of the grid: a result and a piece; the first piece cell is coloured.
  std::vector<Cell> result, piece;
};

// The coordinates must be real cells of their grid, which is why they differ between rows. For the
// spheres, for instance, every listed cell has an even coordinate sum.
const GridShapes kGrids[] = {
    {gridType_c::GRID_CUBES, "cubes", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 0, 0}, {1, 0, 0}}},
    {gridType_c::GRID_PRISMS, "prisms", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 1}}, {{1, 0, 0}, {2, 0, 0}}},
    {gridType_c::GRID_SPHERES, "spheres", {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {1, 0, 1}}, {{0, 0, 0}, {1, 1, 0}}},
    {gridType_c::GRID_TETRA_24, "tetra24", {{0, 1, 2}, {0, 2, 1}, {2, 1, 0}, {7, 5, 11}}, {{0, 1, 2}, {0, 2, 1}}},
    {gridType_c::GRID_TETRA_5, "tetra5", {{1, 1, 1}, {2, 0, 0}, {4, 1, 1}, {3, 0, 0}}, {{1, 1, 1}, {2, 0, 0}}},
};

// Binary mode and the stream buffer iterators keep line ends and white space as they are. A file
// that cannot be opened gives an empty string, not an error.
std::string fileBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GridsRoundTrip : public ::testing::TestWithParam<GridShapes> {
protected:
  // Process id and grid name keep test processes running side by side out of each other's
  // directories.
  std::filesystem::path dir = std::filesystem::temp_directory_path() /
                              ("zx-grids-roundtrip-" + std::to_string(getpid()) + "-" + GetParam().name);

  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }

  std::unique_ptr<puzzle_c> build() {
    const GridShapes& g = GetParam();
    auto puzzle = std::make_unique<puzzle_c>(new gridType_c(g.type));
    puzzle->addColor(200, 10, 30);
    // The result is added first and so becomes shape 0, which the test relies on when it checks
    // the cells.
    const unsigned result = addPiece(*puzzle, g.result);
    const unsigned piece = addPiece(*puzzle, g.piece);
    voxel_c* p = puzzle->getShape(piece);
    p->setColor(g.piece[0][0], g.piece[0][1], g.piece[0][2], 1);
    // The second piece cell is not the origin in any row, so a hotspot lost in the file and read
    // back as 0 0 0 would be noticed.
    p->setHotspot(g.piece[1][0], g.piece[1][1], g.piece[1][2]);
    p->setName(std::string("piece on ") + g.name);
    p->setWeight(3);
    voxel_c* r = puzzle->getShape(result);
    r->setState(g.result[3][0], g.result[3][1], g.result[3][2], voxel_c::VARIABLE);
    problem_c* problem = puzzle->getProblem(puzzle->addProblem());
    problem->setResultId(result);
    // Minimum and maximum differ, so a file that mixed up the two or stored only one would not
    // give the same puzzle.
    problem->setShapeMinimum(piece, 1);
    problem->setShapeMaximum(piece, 2);
    return puzzle;
  }
};

TEST_P(GridsRoundTrip, SavedAndLoadedPuzzleIsTheSameFile) {
  const std::unique_ptr<puzzle_c> original = build();
  for (const Cell& c : GetParam().result)
    ASSERT_TRUE(original->getShape(0)->validCoordinate(c[0], c[1], c[2])) << "test cells must be cells of the grid";
  const std::filesystem::path first = dir / "first.zxpuzzle", second = dir / "second.zxpuzzle";
  original->save(first);
  const std::unique_ptr<puzzle_c> loaded = puzzle_c::load(first);
  ASSERT_EQ(loaded->getGridType()->getType(), GetParam().type);
  // An ASSERT, because the loop below indexes both puzzles with the same shape number.
  ASSERT_EQ(loaded->getNumberOfShapes(), original->getNumberOfShapes());
  for (unsigned s = 0; s < original->getNumberOfShapes(); s++) {
    const voxel_c* a = original->getShape(s);
    const voxel_c* b = loaded->getShape(s);
    // typeid of the dereferenced pointers compares the classes of the actual objects, not the
    // common voxel_c.
    EXPECT_EQ(typeid(*b), typeid(*a)) << "the grid type builds the shape class of its grid";
    EXPECT_TRUE(*a == *b) << s;
    EXPECT_EQ((std::array<int, 3>{b->getHx(), b->getHy(), b->getHz()}),
              (std::array<int, 3>{a->getHx(), a->getHy(), a->getHz()}));
    EXPECT_EQ(b->getName(), a->getName());
    EXPECT_EQ(b->getWeight(), a->getWeight());
    EXPECT_EQ(b->selfSymmetries(), a->selfSymmetries());
  }
  loaded->save(second);
  // The colour definition and the problem have no check of their own above; if loading lost them,
  // the second file would differ here.
  EXPECT_EQ(fileBytes(second), fileBytes(first));
  // Two unreadable files would both give an empty string and compare equal, so this line keeps the
  // check above meaningful.
  EXPECT_FALSE(fileBytes(first).empty());
}

// The name becomes part of the test name, where gtest accepts only unique names of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(EveryGrid, GridsRoundTrip, ::testing::ValuesIn(kGrids),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
