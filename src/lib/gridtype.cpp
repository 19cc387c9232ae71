/*
 * Turns a grid number into the shape and symmetry classes that belong to it, and reads and writes
 * that number as XML. Shape creation in all its forms goes through one template switch, while the
 * symmetries are made on first request and then kept.
 */
#include "gridtype.h"

#include <cstdlib>
#include <string>

#include "assertion.h"
#include "symmetries_0.h"
#include "symmetries_1.h"
#include "symmetries_2.h"
#include "voxel_0.h"
#include "voxel_1.h"
#include "voxel_2.h"
#include "voxel_3.h"
#include "voxel_4.h"
#include "xmlparser.h"
#include "xmlwriter.h"

namespace {

// Both checked constructors use this as the upper limit. A further grid needs it raised, and a
// case in each of the switches below.
constexpr unsigned MAX_GRID_TYPE = gridType_c::GRID_TETRA_5;

// The one switch that picks the shape class of a grid.
template <typename... Args>
voxel_c* newVoxel(gridType_c::gridType type, Args&&... args) {
  // The arguments are forwarded unchanged, so each shape class must offer a constructor for every
  // argument list used by the getVoxel methods.
  switch (type) {
    case gridType_c::GRID_CUBES: return new voxel_0_c(std::forward<Args>(args)...);
    case gridType_c::GRID_PRISMS: return new voxel_1_c(std::forward<Args>(args)...);
    case gridType_c::GRID_SPHERES: return new voxel_2_c(std::forward<Args>(args)...);
    case gridType_c::GRID_TETRA_24: return new voxel_3_c(std::forward<Args>(args)...);
    case gridType_c::GRID_TETRA_5: return new voxel_4_c(std::forward<Args>(args)...);
  }
  return nullptr;
}

// Both tetrahedral grids share the symmetry class of the cubes.
symmetries_c* newSymmetries(gridType_c::gridType type) {
  switch (type) {
    case gridType_c::GRID_CUBES: return new symmetries_0_c();
    case gridType_c::GRID_PRISMS: return new symmetries_1_c();
    case gridType_c::GRID_SPHERES: return new symmetries_2_c();
    case gridType_c::GRID_TETRA_24: return new symmetries_0_c();
    case gridType_c::GRID_TETRA_5: return new symmetries_0_c();
  }
  return nullptr;
}

}  // namespace

gridType_c::gridType_c() : type(GRID_CUBES) {}

gridType_c::gridType_c(gridType t) : type(t) {
  // Taken as unsigned, one comparison covers both ends of the range.
  if (unsigned(t) > MAX_GRID_TYPE) zx_te("0", std::source_location::current());
}

// Only the type is taken over; the copy creates its own symmetries when asked.
gridType_c::gridType_c(const gridType_c& orig) : type(orig.type) {}

gridType_c::gridType_c(xmlParser_c& xml) : type(GRID_CUBES) {
  xml.require(xmlParser_c::START_TAG, "gridType");
  std::string text = xml.getAttributeValue("type");
  if (text.empty()) xml.exception("grid type needs a valid 'type' attribute");
  // Negative numbers are huge when taken as unsigned.
  long number = std::strtol(text.c_str(), nullptr, 10);
  // The range is tested before the cast, so type never holds a number without a grid.
  if (number < 0 || number > long(MAX_GRID_TYPE)) xml.exception("puzzle with unknown grid type");
  type = gridType(number);
  xml.skipSubTree();
}

gridType_c::~gridType_c() = default;

// The number itself is stored, so renumbering the enumerators would change the meaning of saved
// files.
void gridType_c::save(xmlWriter_c& xml) const {
  xml.newTag("gridType");
  xml.newAttrib("type", (unsigned long)type);
  xml.endTag("gridType");
}

// The shape is newly allocated for the caller and is handed a pointer to this grid type.
voxel_c* gridType_c::getVoxel(unsigned int x, unsigned int y, unsigned int z, voxel_type fill) const {
  return newVoxel(type, x, y, z, this, fill);
}

voxel_c* gridType_c::getVoxel(xmlParser_c& xml) const { return newVoxel(type, xml, this); }

voxel_c* gridType_c::getVoxel(const voxel_c& orig) const { return newVoxel(type, orig); }

voxel_c* gridType_c::getVoxel(const voxel_c* orig) const { return newVoxel(type, orig); }

// The object stays owned by this grid type, so callers must not delete it.
symmetries_c* gridType_c::getSymmetries() const {
  if (!symmetries) symmetries.reset(newSymmetries(type));
  return symmetries.get();
}

unsigned int gridType_c::getCapabilities() const {
  switch (type) {
    case GRID_CUBES:
    case GRID_PRISMS: return 7;
    case GRID_SPHERES:
    case GRID_TETRA_24:
    case GRID_TETRA_5: return 5;
  }
  return 0;
}
