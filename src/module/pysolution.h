#ifndef ZARVIX_PYSOLUTION_H
#define ZARVIX_PYSOLUTION_H

#include <cstdint>
#include <string>
#include <vector>

// Where one piece of a found assembly sits; a plain value that does not
// refer to the puzzle.
struct PyPlacement {
  uint32_t piece_id = 0;
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  uint8_t transformation = 255;
  bool is_placed = false;
};

// One solution a solve delivers, with its disassembly figures when the
// assembly was taken apart.
struct PySolution {
  uint32_t assembly_number = 0;
  uint32_t solution_number = 0;
  std::vector<PyPlacement> placements;
  bool has_disassembly = false;
  std::string moves_text;
  uint32_t total_moves = 0;
  uint32_t level = 0;
};

std::string placement_repr(const PyPlacement& placement);
std::string solution_repr(const PySolution& solution);

#endif
