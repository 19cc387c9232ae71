/*
 * Reads and edits one shape of a shared puzzle, down to single voxels. Access goes through
 * voxel(), which compares the index with the current shape count and fetches the shape anew, so no
 * reference is kept between calls. Single edits go straight to the shape, while a bulk fill holds
 * back the bounding-box work until its end.
 */
#include "pyshape.h"

#include <sstream>
#include <stdexcept>

#include "filetext.h"
#include "puzzle.h"

namespace {

// Switches automatic bounding-box recalculation off for a bulk edit and on
// again (recalculating) however the edit ends.
class BulkEdit {
public:
  // The shape must outlive this object. Recalculation is switched on at the end whatever its
  // setting was before.
  explicit BulkEdit(voxel_c& v) : shape(v) { shape.setAutoRecalc(false); }
  ~BulkEdit() { shape.setAutoRecalc(true); }
  // A copy would switch recalculation on when it ended, while the other edit was still running.
  BulkEdit(const BulkEdit&) = delete;
  BulkEdit& operator=(const BulkEdit&) = delete;

private:
  voxel_c& shape;
};

}  // namespace

PyShape::PyShape(std::shared_ptr<puzzle_c> p, uint32_t i) : puzzle(std::move(p)), index(i) {
  if (!puzzle) throw std::invalid_argument("Puzzle pointer is null");
  if (index >= puzzle->getNumberOfShapes()) throw std::out_of_range("Shape index out of range");
}

voxel_c& PyShape::voxel() const {
  // The check at construction cannot notice a shape count that has shrunk since, so it is repeated
  // before the pointer is used.
  if (index >= puzzle->getNumberOfShapes()) throw std::out_of_range("Shape index out of range");
  return *puzzle->getShape(index);
}

std::string PyShape::name() const { return voxel().getName(); }
void PyShape::set_name(const std::string& n) const {
  require_file_text(n);
  voxel().setName(n);
}
uint32_t PyShape::size_x() const { return voxel().getX(); }
uint32_t PyShape::size_y() const { return voxel().getY(); }
uint32_t PyShape::size_z() const { return voxel().getZ(); }

std::tuple<uint32_t, uint32_t, uint32_t> PyShape::dimensions() const {
  const voxel_c& v = voxel();
  return {v.getX(), v.getY(), v.getZ()};
}

voxel_type PyShape::get(uint32_t x, uint32_t y, uint32_t z) const { return voxel().get(x, y, z); }

void PyShape::set(uint32_t x, uint32_t y, uint32_t z, int32_t val) const {
  voxel().set(x, y, z, static_cast<voxel_type>(val));
}

int PyShape::get_state(uint32_t x, uint32_t y, uint32_t z) const { return voxel().getState(x, y, z); }

void PyShape::set_state(uint32_t x, uint32_t y, uint32_t z, int32_t state) const {
  voxel().setState(x, y, z, state);
}

unsigned int PyShape::get_color(uint32_t x, uint32_t y, uint32_t z) const { return voxel().getColor(x, y, z); }

void PyShape::set_color(uint32_t x, uint32_t y, uint32_t z, uint32_t color) const {
  voxel().setColor(x, y, z, color);
}

bool PyShape::is_filled(uint32_t x, uint32_t y, uint32_t z) const {
  return voxel().getState(x, y, z) == voxel_c::FILLED;
}

bool PyShape::is_empty(uint32_t x, uint32_t y, uint32_t z) const {
  return voxel().getState(x, y, z) == voxel_c::EMPTY;
}

bool PyShape::is_variable(uint32_t x, uint32_t y, uint32_t z) const {
  return voxel().getState(x, y, z) == voxel_c::VARIABLE;
}

void PyShape::fill(const std::vector<Coordinate>& coords) const {
  voxel_c& v = voxel();
  // Its destructor runs on return and also when set throws. Voxels set before the throw stay
  // filled: if the third of five coordinates is refused, the first two remain.
  BulkEdit bulk(v);
  for (const Coordinate& c : coords) v.set(c[0], c[1], c[2], voxel_c::FILLED);
}

uint32_t PyShape::count_filled() const { return voxel().countState(voxel_c::FILLED); }
uint32_t PyShape::count_empty() const { return voxel().countState(voxel_c::EMPTY); }

std::string shape_repr(const PyShape& shape) {
  std::ostringstream out;
  out << "<Shape #" << shape.index << " '" << shape.name() << "' size=(" << shape.size_x() << ","
      << shape.size_y() << "," << shape.size_z() << ") filled=" << shape.count_filled() << ">";
  return out.str();
}
