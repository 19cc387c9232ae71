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

  // Face geometry: the cube (cx, cy, cz) = (x, y, z) / 5, rounded down, has
  // edge 2 and its origin at 2 · (cx, cy, cz); face n of a tetrahedron lies
  // towards neighbour n. A coordinate without a tetrahedron is refused.
  void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                         std::vector<float>& corners) const override;
  void calculateSize(float* x, float* y, float* z) const override;
  void recalcSpaceCoordinates(float* x, float* y, float* z) const override;
};

// Box rules shared by both tetrahedral grids, whose patterns repeat every
// `period` coordinates.
namespace tetraGrid {

constexpr int floorDiv(int v, int n) { return v >= 0 ? v / n : -((-v + n - 1) / n); }
constexpr int floorMod(int v, int n) { return v - n * floorDiv(v, n); }
constexpr unsigned roundUp(unsigned s, unsigned unit) { return (s + unit - 1) / unit * unit; }

// The corners of one tetrahedron, in whatever unit its grid measures them.
struct corners_s {
  int c[4][3];
};

constexpr int sharedCorners(const corners_s& p, const corners_s& q) {
  int shared = 0;
  for (int i = 0; i < 4; i++)
    for (int j = 0; j < 4; j++)
      shared += p.c[i][0] == q.c[j][0] && p.c[i][1] == q.c[j][1] && p.c[i][2] == q.c[j][2];
  return shared;
}

// Neighbour offsets are listed component by component, negative values
// first by magnitude, then 0 and the positive values.
constexpr int orderKey(int v) { return v < 0 ? -v : 10 + v; }

constexpr bool listedBefore(const int a[3], const int b[3]) {
  for (int i = 0; i < 3; i++)
    if (a[i] != b[i]) return orderKey(a[i]) < orderKey(b[i]);
  return false;
}

// Adds offset d to a neighbour list of `count` entries kept in listing
// order. The count grows even when the list is full, so that a table
// builder can check afterwards that every row found exactly its share.
template <int N>
constexpr void insertListed(int (&list)[N][3], int& count, const int d[3]) {
  int n = count++;
  if (n >= N) return;
  for (; n > 0 && listedBefore(d, list[n - 1]); n--)
    for (int i = 0; i < 3; i++) list[n][i] = list[n - 1][i];
  for (int i = 0; i < 3; i++) list[n][i] = d[i];
}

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
