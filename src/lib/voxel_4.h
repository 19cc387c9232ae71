#ifndef ZARVIX_VOXEL_4_H
#define ZARVIX_VOXEL_4_H

#include "voxel_0.h"

// Shape of the grid that cuts every cube into 5 tetrahedra. A cube is a
// block of 3 × 3 × 3 coordinates: the central tetrahedron at local (1, 1, 1)
// has four alternate cube corners as its corners, and the four corner
// tetrahedra sit at the local positions (0 or 2 on every axis) of the other
// four cube corners. Which four alternates with the block's parity, so the
// pattern repeats every two blocks.
class voxel_4_c : public voxel_0_c {
public:
  static constexpr unsigned int BLOCK = 3;
  static constexpr unsigned int PERIOD = 6;

  voxel_4_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0)
      : voxel_0_c(x, y, z, gt, fill) {}
  voxel_4_c(xmlParser_c& xml, const gridType_c* gt) : voxel_0_c(xml, gt) {}
  voxel_4_c(const voxel_c& orig) : voxel_0_c(orig) {}
  voxel_4_c(const voxel_c* orig) : voxel_0_c(orig) {}

  bool getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                   int* zn) const override;
  void minimizePiece() override;
  bool identicalInBB(const voxel_c* op, bool includeColors = true) const override;
  void resizeInclude(int& px, int& py, int& pz) override;
  void scale(unsigned int amount, bool grid) override;
  bool scaleDown(unsigned char by, bool action) override;
  bool transform(unsigned int nr) override;
  bool validCoordinate(int x, int y, int z) const override;
  bool onGrid(int x, int y, int z) const override;

  // Face geometry: the unit cube (x, y, z) / 3, rounded down; face n of a
  // tetrahedron lies towards neighbour n. A coordinate without a tetrahedron
  // is refused.
  void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                         std::vector<float>& corners) const override;
  void calculateSize(float* x, float* y, float* z) const override;
  void recalcSpaceCoordinates(float* x, float* y, float* z) const override;
};

#endif
