/*
 * Exports a voxel shape as a mesh scaled separately along each axis. Parameters are reached by
 * index, with their texts in PARAMETERS and the values of the real ones in FIELDS. getMesh checks
 * the parameters, fills in the y and z units and picks a mesher by grid type. The mesher works in
 * cells, and scaledMesh then brings its result to output units after testing that the floats can
 * hold it.
 */
#include "stl_0.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "cubepolyhedron.h"
#include "gridtype.h"
#include "minkmesh.h"
#include "modifiers.h"
#include "polyhedron.h"
#include "vertex.h"
#include "voxel.h"

namespace {

constexpr unsigned int NUM_PARAMETERS = 6;
// This last index lies outside FIELDS, which holds only the five doubles, so the accessors must
// test for it before they index that array.
constexpr unsigned int INTERIOR_CHAMFERS = 5;

// Below this a unit counts as not set (y and z) or as too small.
constexpr double MIN_UNIT = 1e-5;

// The row number is the parameter index, so the order must match FIELDS. refuseOverflowingUnits
// also relies on rows 0 to 2 being the x, y and z units.
const stlExporter_c::parameterInfo_s PARAMETERS[NUM_PARAMETERS] = {
    {"Unit Size",
     " Basic unit size of the voxel, used for the x direction and as the default for the y and z direction ",
     stlExporter_c::PARAM_DOUBLE},
    {"Unit Size Y",
     " Unit size in the y direction, 0 means same as the basic unit size. Bevel and offset stretch along with a "
     "changed y unit ",
     stlExporter_c::PARAM_DOUBLE},
    {"Unit Size Z",
     " Unit size in the z direction, 0 means same as the basic unit size. Bevel and offset stretch along with a "
     "changed z unit ",
     stlExporter_c::PARAM_DOUBLE},
    {"Bevel", " Size of the bevel at the edges ", stlExporter_c::PARAM_DOUBLE},
    {"Offset", " By how much should faces be inset into the voxel ", stlExporter_c::PARAM_DOUBLE},
    {"Interior chamfers", " Chamfer the concave (interior) edges as well as the convex ones ",
     stlExporter_c::PARAM_BOOL},
};

bool unitSet(double unit) { return unit > MIN_UNIT; }

// A unit of y or z that is not set takes the basic unit.
double unitOr(double unit, double basic) { return unitSet(unit) ? unit : basic; }

}  // namespace

unsigned int stlExporter_0_c::numParameters() const { return NUM_PARAMETERS; }

const char* stlExporter_0_c::getParameterName(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].name : nullptr;
}

const char* stlExporter_0_c::getParameterTooltip(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].tooltip : "";
}

stlExporter_c::parameterType stlExporter_0_c::getParameterType(unsigned int index) const {
  return index < NUM_PARAMETERS ? PARAMETERS[index].type : PARAM_DOUBLE;
}

double stlExporter_0_c::getParameter(unsigned int index) const {
  if (index == INTERIOR_CHAMFERS) return interiorChamfers ? 1 : 0;
  return index < NUM_PARAMETERS ? this->*FIELDS[index] : 0;
}

void stlExporter_0_c::setParameter(unsigned int index, double value) {
  if (index == INTERIOR_CHAMFERS)
    interiorChamfers = value != 0;
  else if (index < NUM_PARAMETERS)
    this->*FIELDS[index] = value;
}

// NaN passes these comparisons, since each is false for it; getMesh catches it afterwards with
// requireFiniteParameters.
void stlExporter_0_c::checkParameters(const voxel_c& shape) const {
  refuseIf(shape.countState(voxel_c::VARIABLE) > 0, "Shapes with variable voxels cannot be exported");
  refuseIf(unitSize < MIN_UNIT, "Unit size too small");
  // Exactly 0 is let through because it means that the basic unit applies; 0.000001 is refused.
  refuseIf(unitSizeY < 0 || (unitSizeY > 0 && unitSizeY < MIN_UNIT), "Unit size y too small");
  refuseIf(unitSizeZ < 0 || (unitSizeZ > 0 && unitSizeZ < MIN_UNIT), "Unit size z too small");
  refuseIf(offset < 0, "Offset cannot be negative");
  refuseIf(bevel < 0, "Bevel cannot be negative");
}

Polyhedron* stlExporter_0_c::getMesh(const voxel_c& shape) const {
  checkParameters(shape);
  const double unitY = unitOr(unitSizeY, unitSize);
  const double unitZ = unitOr(unitSizeZ, unitSize);
  const bool cubes = shape.getGridType()->getType() == gridType_c::GRID_CUBES;
  refuseIf(!cubes && !minkMesh::handles(shape), "No mesher for this grid");
  requireFiniteParameters();
  return cubes ? getCubeMesh(shape, unitY, unitZ) : getMinkowskiMesh(shape, unitY, unitZ);
}

Polyhedron* stlExporter_0_c::getCubeMesh(const voxel_c& shape, double unitY, double unitZ) const {
  return scaledMesh(cubePolyhedron, shape, unitY, unitZ);
}

Polyhedron* stlExporter_0_c::getMinkowskiMesh(const voxel_c& shape, double unitY, double unitZ) const {
  return scaledMesh(minkMesh::polyhedron, shape, unitY, unitZ);
}

Polyhedron* stlExporter_0_c::scaledMesh(mesher_t mesher, const voxel_c& shape, double unitY, double unitZ) const {
  std::string err;
  // With offset 0.01, bevel 0.3 and unit 10 the mesher gets 0.001 and 0.03 cells; a y unit of 20
  // then stretches the bevel to 0.6 along y. The division needs a unit size that checkParameters
  // has accepted. The unique_ptr frees the mesh when the overflow test throws.
  std::unique_ptr<Polyhedron> mesh(mesher(shape, offset / unitSize, bevel / unitSize, interiorChamfers, err));
  if (!mesh) throw stlException_c(err);
  // The test and the scaling share these float factors, so that the test judges the very values
  // used for scaling.
  const float factors[3] = {float(unitSize), float(unitY), float(unitZ)};
  refuseOverflowingUnits(*mesh, factors);
  scalePolyhedron(*mesh, factors[0], factors[1], factors[2]);
  return mesh.release();
}

void stlExporter_0_c::refuseOverflowingUnits(const Polyhedron& mesh, const float (&factors)[3]) const {
  // The largest absolute coordinate per axis is enough, because scaling by a positive factor keeps
  // the order of sizes. A largest coordinate of 4 with a factor of 1e38 gives 4e38, beyond the
  // float maximum of about 3.4e38, and is refused.
  float largest[3] = {0, 0, 0};
  for (int i = 0; i < mesh.numVertices(); i++)
    for (int axis = 0; axis < 3; axis++)
      largest[axis] = std::max(largest[axis], std::fabs(mesh.vertex(i)->position()[axis]));
  // The unit that scales an axis is the basic one unless its own is set.
  const unsigned int units[3] = {0, unitSet(unitSizeY) ? 1u : 0u, unitSet(unitSizeZ) ? 2u : 0u};
  for (int axis = 0; axis < 3; axis++)
    if (!std::isfinite(largest[axis] * factors[axis]))
      throw stlException_c(std::string("The parameter \"") + PARAMETERS[units[axis]].name +
                           "\" is too large for this shape");
}
