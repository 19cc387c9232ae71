#ifndef ZARVIX_PYPUZZLE_H
#define ZARVIX_PYPUZZLE_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pyproblem.h"
#include "pyshape.h"

class puzzle_c;

// A puzzle document as Python holds it; shapes and problems handed out
// share the document.
class PyPuzzle {
public:
  // An empty puzzle on the cube grid.
  PyPuzzle();
  explicit PyPuzzle(std::unique_ptr<puzzle_c> loaded);

  static std::shared_ptr<PyPuzzle> load(const std::string& filename);
  void save(const std::string& filename) const;

  std::string comment() const;
  void set_comment(const std::string& comment) const;
  uint32_t num_shapes() const;
  uint32_t num_problems() const;

  PyShape add_shape(uint32_t sx, uint32_t sy, uint32_t sz, const std::string& name) const;
  std::vector<PyShape> shapes() const;
  PyShape shape(uint32_t index) const;

  PyProblem add_problem(const std::string& name) const;
  std::vector<PyProblem> problems() const;
  PyProblem problem(uint32_t index) const;

  std::shared_ptr<puzzle_c> puzzle;
};

std::string puzzle_repr(const PyPuzzle& puzzle);

#endif
