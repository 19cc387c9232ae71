#ifndef ZARVIX_STL_0_H
#define ZARVIX_STL_0_H

#include <string>

#include "stl.h"

// The exporter of the cube, prism and tetrahedral grids: bevelled cells
// shrunk by an offset, scaled to a unit size per axis.
class stlExporter_0_c : public stlExporter_c {
 public:
  unsigned int numParameters() const override;
  const char* getParameterName(unsigned int index) const override;
  const char* getParameterTooltip(unsigned int index) const override;
  parameterType getParameterType(unsigned int index) const override;
  double getParameter(unsigned int index) const override;
  void setParameter(unsigned int index, double value) override;
  Polyhedron* getMesh(const voxel_c& shape) const override;

  // The printable mesh in output units; they check no parameter.
  Polyhedron* getCubeMesh(const voxel_c& shape, double unitY, double unitZ) const;
  Polyhedron* getMinkowskiMesh(const voxel_c& shape, double unitY, double unitZ) const;

 private:
  using mesher_t = Polyhedron* (*)(const voxel_c&, double gap, double bevel, bool interiorChamfers, std::string& err);

  void checkParameters(const voxel_c& shape) const;
  // Offset and bevel go to the mesher in cells of the x unit, so the
  // scaling stretches them along y and z with the cell.
  Polyhedron* scaledMesh(mesher_t mesher, const voxel_c& shape, double unitY, double unitZ) const;
  // Refuses the unit whose scaling would carry a vertex out of float range.
  void refuseOverflowingUnits(const Polyhedron& mesh, const float (&factors)[3]) const;

  double bevel = 0.3;
  double unitSize = 10;
  double unitSizeY = 0;
  double unitSizeZ = 0;
  double offset = 0.01;
  bool interiorChamfers = true;

  // The double parameters by index; the last parameter is interiorChamfers.
  static constexpr double stlExporter_0_c::*FIELDS[5] = {
      &stlExporter_0_c::unitSize, &stlExporter_0_c::unitSizeY, &stlExporter_0_c::unitSizeZ,
      &stlExporter_0_c::bevel,    &stlExporter_0_c::offset,
  };
};

#endif
