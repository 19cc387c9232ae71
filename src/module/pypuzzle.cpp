/*
 * Creates, loads, saves and edits a puzzle document and hands out wrappers for its shapes and
 * problems. Each wrapper receives the same shared pointer, so it keeps the document alive after
 * the PyPuzzle is gone, and its edits show up here. Sizes and texts are checked before the
 * document is changed. New shapes and problems are addressed by the index the puzzle returns for
 * them.
 */
#include "pypuzzle.h"

#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "filetext.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"

namespace {

// The largest shape the puzzle file can hold.
constexpr uint32_t max_dimension = 65536;
// A cube of 1024 x 1024 x 1024 is exactly 2^30 cells and still allowed.
constexpr uint64_t max_cells = uint64_t{1} << 30;

// A NUL would end the name where the system reads it, and another file
// would be opened.
std::filesystem::path utf8_path(const std::string& filename) {
  if (filename.find('\0') != std::string::npos) throw std::invalid_argument("embedded null character");
  // Going through u8string makes the path read the bytes as UTF-8; a plain std::string would be
  // read in the platform's own narrow encoding.
  return std::filesystem::path(std::u8string(filename.begin(), filename.end()));
}

void check_shape_size(uint32_t sx, uint32_t sy, uint32_t sz) {
  // The limit per side also keeps the product below within 64 bits, as 65536 cubed is 2^48. So
  // 65536 x 16384 x 1 passes and 65536 x 16385 x 1 fails on the product.
  if (sx > max_dimension || sy > max_dimension || sz > max_dimension)
    throw std::invalid_argument("Shape dimension above 65536");
  if (uint64_t{sx} * sy * sz > max_cells) throw std::invalid_argument("Shape has more than 2^30 voxels");
}

}  // namespace

PyPuzzle::PyPuzzle()
    : puzzle(std::make_shared<puzzle_c>(std::make_unique<gridType_c>(gridType_c::GRID_CUBES))) {}

PyPuzzle::PyPuzzle(std::unique_ptr<puzzle_c> loaded) {
  // Checked before the move, so a constructed object starts with a document.
  if (!loaded) throw std::invalid_argument("Puzzle pointer is null");
  puzzle = std::move(loaded);
}

std::shared_ptr<PyPuzzle> PyPuzzle::load(const std::string& filename) {
  return std::make_shared<PyPuzzle>(puzzle_c::load(utf8_path(filename)));
}

void PyPuzzle::save(const std::string& filename) const { puzzle->save(utf8_path(filename)); }

std::string PyPuzzle::comment() const { return puzzle->getComment(); }
void PyPuzzle::set_comment(const std::string& c) const {
  require_file_text(c);
  puzzle->setComment(c);
}
uint32_t PyPuzzle::num_shapes() const { return puzzle->getNumberOfShapes(); }
uint32_t PyPuzzle::num_problems() const { return puzzle->getNumberOfProblems(); }

PyShape PyPuzzle::add_shape(uint32_t sx, uint32_t sy, uint32_t sz, const std::string& name) const {
  check_shape_size(sx, sy, sz);
  // Must come before addShape: a refused name would otherwise leave an unnamed shape behind.
  require_file_text(name);
  const uint32_t index = puzzle->addShape(sx, sy, sz);
  if (!name.empty()) puzzle->getShape(index)->setName(name);
  return PyShape(puzzle, index);
}

std::vector<PyShape> PyPuzzle::shapes() const {
  std::vector<PyShape> list;
  list.reserve(puzzle->getNumberOfShapes());
  for (uint32_t i = 0; i < puzzle->getNumberOfShapes(); ++i) list.emplace_back(puzzle, i);
  return list;
}

// The PyShape constructor checks the index and throws out_of_range.
PyShape PyPuzzle::shape(uint32_t index) const { return PyShape(puzzle, index); }

PyProblem PyPuzzle::add_problem(const std::string& name) const {
  require_file_text(name);
  const uint32_t index = puzzle->addProblem();
  if (!name.empty()) puzzle->getProblem(index)->name = name;
  return PyProblem(puzzle, index);
}

std::vector<PyProblem> PyPuzzle::problems() const {
  std::vector<PyProblem> list;
  list.reserve(puzzle->getNumberOfProblems());
  for (uint32_t i = 0; i < puzzle->getNumberOfProblems(); ++i) list.emplace_back(puzzle, i);
  return list;
}

PyProblem PyPuzzle::problem(uint32_t index) const { return PyProblem(puzzle, index); }

std::string puzzle_repr(const PyPuzzle& puzzle) {
  std::ostringstream out;
  out << "<Puzzle problems=" << puzzle.num_problems() << " shapes=" << puzzle.num_shapes() << ">";
  return out.str();
}
