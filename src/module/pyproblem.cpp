/*
 * Edits and reads one problem of a shared puzzle and starts solves of it. The wrapper holds the
 * puzzle by shared pointer plus an index and looks the problem up anew in each call, so wrappers
 * of the same problem see one another's edits. Shape indices, counts and names are checked before
 * the puzzle is changed. A solve runs on a copy under the same problem index.
 */
#include "pyproblem.h"

#include <sstream>
#include <stdexcept>

#include "filetext.h"
#include "problem.h"
#include "puzzle.h"
#include "solutioniterator.h"
#include "voxel.h"

namespace {

// The puzzle file keeps piece counts in 16 bits.
constexpr uint32_t max_piece_count = 65535;

void check_piece_count(uint32_t count) {
  if (count > max_piece_count) throw std::invalid_argument("Piece count above 65535");
}

}  // namespace

PyProblem::PyProblem(std::shared_ptr<puzzle_c> p, uint32_t i) : puzzle(std::move(p)), index(i) {
  if (!puzzle) throw std::invalid_argument("Puzzle pointer is null");
  if (index >= puzzle->getNumberOfProblems()) throw std::out_of_range("Problem index out of range");
}

// Relies on the range check made at construction; the reference is fetched per call and not kept.
problem_c& PyProblem::problem() const { return *puzzle->getProblem(index); }

std::string PyProblem::name() const { return problem().name; }
void PyProblem::set_name(const std::string& n) const {
  require_file_text(n);
  problem().name = n;
}
uint32_t PyProblem::num_pieces() const { return problem().getNumberOfPieces(); }

// The result is signed because 0 is itself a shape index: -1 stands for a problem without a valid
// result shape.
int32_t PyProblem::result_shape_index() const {
  const problem_c& p = problem();
  return p.resultValid() ? static_cast<int32_t>(p.getResultId()) : -1;
}

void PyProblem::check_shape_index(uint32_t shape_index) const {
  if (shape_index >= puzzle->getNumberOfShapes()) throw std::out_of_range("Shape index out of range");
}

void PyProblem::set_result(uint32_t shape_index) const {
  check_shape_index(shape_index);
  problem().setResultId(shape_index);
}

void PyProblem::set_piece_count(uint32_t shape_index, uint32_t count) const {
  set_piece_range(shape_index, count, count);
}

void PyProblem::set_piece_range(uint32_t shape_index, uint32_t min_count, uint32_t max_count) const {
  check_shape_index(shape_index);
  problem_c& p = problem();
  // Both counts are checked before either is stored, so a count of 65536 in one of them leaves the
  // old range untouched.
  check_piece_count(min_count);
  check_piece_count(max_count);
  p.setShapeMinimum(shape_index, min_count);
  p.setShapeMaximum(shape_index, max_count);
}

uint32_t PyProblem::get_piece_min(uint32_t shape_index) const {
  check_shape_index(shape_index);
  return problem().getShapeMinimum(shape_index);
}

uint32_t PyProblem::get_piece_max(uint32_t shape_index) const {
  check_shape_index(shape_index);
  return problem().getShapeMaximum(shape_index);
}

std::shared_ptr<puzzle_c> PyProblem::snapshot_for_solve() const {
  for (unsigned int s = 0; s < puzzle->getNumberOfShapes(); ++s) puzzle->getShape(s)->initHotspot();
  // The cast selects the puzzle_c constructor that takes a const pointer, which builds a second
  // puzzle; copying the shared pointer would only share this one.
  return std::make_shared<puzzle_c>(static_cast<const puzzle_c*>(puzzle.get()));
}

std::unique_ptr<SolutionIterator> PyProblem::solve(bool disassemble, bool reduce, bool keep_rotations,
                                                   bool keep_mirror, uint32_t threads) const {
  return std::make_unique<SolutionIterator>(snapshot_for_solve(), index, disassemble, reduce, keep_rotations,
                                            keep_mirror, threads);
}

std::string problem_repr(const PyProblem& problem) {
  std::ostringstream out;
  out << "<Problem index=" << problem.index << " name='" << problem.name() << "' pieces=" << problem.num_pieces()
      << ">";
  return out.str();
}
