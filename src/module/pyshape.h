#ifndef ZARVIX_PYSHAPE_H
#define ZARVIX_PYSHAPE_H

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "voxel.h"

class puzzle_c;

// One shape of a puzzle, named by its index. Every member reads or edits the
// puzzle's shape at the moment of the call.
class PyShape {
public:
  using Coordinate = std::array<uint32_t, 3>;

  PyShape(std::shared_ptr<puzzle_c> puzzle, uint32_t index);

  // The shape behind the wrapper; the index is checked again on every call.
  voxel_c& voxel() const;

  std::string name() const;
  void set_name(const std::string& name) const;
  uint32_t size_x() const;
  uint32_t size_y() const;
  uint32_t size_z() const;
  std::tuple<uint32_t, uint32_t, uint32_t> dimensions() const;

  voxel_type get(uint32_t x, uint32_t y, uint32_t z) const;
  void set(uint32_t x, uint32_t y, uint32_t z, int32_t val) const;
  int get_state(uint32_t x, uint32_t y, uint32_t z) const;
  void set_state(uint32_t x, uint32_t y, uint32_t z, int32_t state) const;
  unsigned int get_color(uint32_t x, uint32_t y, uint32_t z) const;
  void set_color(uint32_t x, uint32_t y, uint32_t z, uint32_t color) const;
  bool is_filled(uint32_t x, uint32_t y, uint32_t z) const;
  bool is_empty(uint32_t x, uint32_t y, uint32_t z) const;
  bool is_variable(uint32_t x, uint32_t y, uint32_t z) const;

  // Makes every listed voxel FILLED without colour; the bounding box is
  // recomputed once at the end, also when a coordinate fails its check.
  void fill(const std::vector<Coordinate>& coords) const;

  uint32_t count_filled() const;
  uint32_t count_empty() const;

  std::shared_ptr<puzzle_c> puzzle;
  uint32_t index;
};

std::string shape_repr(const PyShape& shape);

#endif
