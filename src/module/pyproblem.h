#ifndef ZARVIX_PYPROBLEM_H
#define ZARVIX_PYPROBLEM_H

#include <cstdint>
#include <memory>
#include <string>

class problem_c;
class puzzle_c;
class SolutionIterator;

// One problem of a puzzle, named by its index. Every member reads or edits
// the puzzle's problem at the moment of the call.
class PyProblem {
public:
  PyProblem(std::shared_ptr<puzzle_c> puzzle, uint32_t index);

  problem_c& problem() const;

  std::string name() const;
  void set_name(const std::string& name) const;
  uint32_t num_pieces() const;
  int32_t result_shape_index() const;

  void set_result(uint32_t shape_index) const;
  void set_piece_count(uint32_t shape_index, uint32_t count) const;
  void set_piece_range(uint32_t shape_index, uint32_t min_count, uint32_t max_count) const;
  uint32_t get_piece_min(uint32_t shape_index) const;
  uint32_t get_piece_max(uint32_t shape_index) const;

  // Starts a solve on a copy of the puzzle taken now, so that later edits of
  // this puzzle, or other solves of it, never meet the running search.
  std::unique_ptr<SolutionIterator> solve(bool disassemble, bool reduce, bool keep_rotations, bool keep_mirror,
                                          uint32_t threads) const;

  std::shared_ptr<puzzle_c> puzzle;
  uint32_t index;

private:
  void check_shape_index(uint32_t shape_index) const;
  // The puzzle as the solve will see it: every shape's hotspot is reset
  // first, in the original too, as a solve always does.
  std::shared_ptr<puzzle_c> snapshot_for_solve() const;
};

std::string problem_repr(const PyProblem& problem);

#endif
