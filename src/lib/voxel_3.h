#ifndef ZARVIX_VOXEL_3_H
#define ZARVIX_VOXEL_3_H

#include "voxel_0.h"

// Shape of the grid that cuts every cube into 24 tetrahedra. A cube is a
// block of 5 × 5 × 5 coordinates; a local position holds a tetrahedron when
// its folded values (0 and 4 give 0, 1 and 3 give 1, 2 gives 2) are 0, 1 and
// 2 in some order. The tetrahedron's corners are the cube's centre, the
// centre of the face on the axis folded to 0 and the two ends of the edge of
// that face on the side named by the axis folded to 1.
class voxel_3_c : public voxel_0_c {
public:
  static constexpr unsigned int PERIOD = 5;

  voxel_3_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0)
      : voxel_0_c(x, y, z, gt, fill) {}
  voxel_3_c(xmlParser_c& xml, const gridType_c* gt) : voxel_0_c(xml, gt) {}
  voxel_3_c(const voxel_c& orig) : voxel_0_c(orig) {}
  voxel_3_c(const voxel_c* orig) : voxel_0_c(orig) {}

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
};

// Box rules shared by both tetrahedral grids, whose patterns repeat every
// `period` coordinates.
namespace tetraGrid {

constexpr int floorDiv(int v, int n) { return v >= 0 ? v / n : -((-v + n - 1) / n); }
constexpr int floorMod(int v, int n) { return v - n * floorDiv(v, n); }
constexpr unsigned roundUp(unsigned s, unsigned unit) { return (s + unit - 1) / unit * unit; }

// Rounds the box up to whole periods, so that every transformation maps
// tetrahedron positions onto tetrahedron positions, then turns it as a cube
// shape.
bool transformWholePeriods(voxel_0_c& v, unsigned period, unsigned nr);

// Grows the box by whole periods so that (px, py, pz) lies inside it.
void resizeIncludeWholePeriods(voxel_c& v, unsigned period, int& px, int& py, int& pz);

// Crops the box to the contents but keeps their place within the period;
// the sizes end as multiples of `unit`.
void minimizeWithinPeriod(voxel_c& v, unsigned period, unsigned unit);

}  // namespace tetraGrid

#endif
