#ifndef ZARVIX_VOXEL_2_H
#define ZARVIX_VOXEL_2_H

#include <array>
#include <cstdint>

#include "voxel.h"

// Shape of the sphere grid: spheres on a face-centred cubic lattice. Only
// coordinates with an even sum x + y + z are cells. Of the 240 numbered
// transformations only the 48 signed permutations map the whole lattice onto
// itself; the others turn a shape only when every offset between its cells
// lands on a lattice vector, so `transform` can refuse.
class voxel_2_c : public voxel_c {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 120;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 240;
  // The distance of neighbouring cell centres along an axis, in mesh units.
  static constexpr double HALF_SQRT2 = 0.7071067811865476;

  voxel_2_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0)
      : voxel_c(x, y, z, gt, fill) {}
  voxel_2_c(xmlParser_c& xml, const gridType_c* gt) : voxel_c(xml, gt) {}
  voxel_2_c(const voxel_c& orig) : voxel_c(orig) {}
  voxel_2_c(const voxel_c* orig) : voxel_c(orig) {}

  bool getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                   int* zn) const override;
  void transformPoint(int* x, int* y, int* z, unsigned int trans) const override;
  void getTransformMatrix(unsigned int trans, double* m) const override;
  void minimizePiece() override;
  void resizeInclude(int& px, int& py, int& pz) override;
  bool transform(unsigned int nr) override;
  void initHotspot() override;
  bool validCoordinate(int x, int y, int z) const override;
  bool onGrid(int x, int y, int z) const override;

  // The drawing mesh is the sphere mesh at one subdivision, not finalized;
  // the wireframe view shows the drawing mesh; the printable mesh is the
  // sphere mesh at two subdivisions.
  Polyhedron* getDrawingMesh() const override;
  Polyhedron* getWireframeMesh() const override;
  Polyhedron* getSTLMesh() const override;
  // Face geometry: a rhombic dodecahedron around (x, y, z) · √2/2 + 0.5 whose
  // face n lies towards neighbour n; bevel and offset do not apply, and face
  // 12 and above are refused.
  void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                         std::vector<float>& corners) const override;
  void calculateSize(float* x, float* y, float* z) const override;
  void recalcSpaceCoordinates(float* x, float* y, float* z) const override;

  using voxel_c::getMeshInternal;
  // The sphere mesher, finalized. Lengths in output units: every cell is a
  // sphere of the radius less the offset, joined to its non-empty neighbours
  // by necks (connection and curvature radius relative, 0 to 1). An inner
  // radius above 1e-6 hollows the spheres; a hole diameter drills drain holes
  // along the axes, square ones when it is negative. Never null; the mesh is
  // empty when no sound surface can be made: an inner radius not above the
  // offset, or details so small beside the coordinates that float corners
  // no longer close the surface. Parameter bounds belong to the exporter.
  virtual Polyhedron* getMesh(float radius, float connectionRadius, float curvatureRadius, float offset,
                              int recursions, float innerRadius, float holeDiameter) const;
  // The same, left unfinalized when drawing.
  virtual Polyhedron* getMeshInternal(float radius, float connectionRadius, float curvatureRadius, float offset,
                                      int recursions, float innerRadius, float holeDiameter, bool drawing) const;

  // 3·M[trans] row by row (row r gives new coordinate r), trans below 240:
  // every matrix entry is a whole number of thirds.
  static constexpr std::array<int, 9> matrixThirds(unsigned int trans) {
    std::array<int, 9> m{};
    for (unsigned i = 0; i < 9; i++) m[i] = rotations[trans % NUM_TRANSFORMATIONS][i];
    if (trans >= NUM_TRANSFORMATIONS)
      for (unsigned r = 0; r < 3; r++) m[3 * r] = -m[3 * r];
    return m;
  }

private:
  // The 120 rotations as 3·M; transformation 120 + i negates the first
  // column of i.
  static constexpr int8_t rotations[NUM_TRANSFORMATIONS][9] = {
      { 3,  0,  0,  0,  3,  0,  0,  0,  3},  // 0
      { 0,  0,  3,  0, -3,  0,  3,  0,  0},  // 1
      { 0, -3,  0,  3,  0,  0,  0,  0,  3},  // 2
      { 0,  3,  0,  0,  0,  3,  3,  0,  0},  // 3
      {-3,  0,  0,  0, -3,  0,  0,  0,  3},  // 4
      { 0,  0, -3,  0,  3,  0,  3,  0,  0},  // 5
      { 0,  3,  0, -3,  0,  0,  0,  0,  3},  // 6
      { 0, -3,  0,  0,  0, -3,  3,  0,  0},  // 7
      { 0,  0,  3,  3,  0,  0,  0,  3,  0},  // 8
      { 3,  0,  0,  0,  0,  3,  0, -3,  0},  // 9
      {-3,  0,  0,  0,  0,  3,  0,  3,  0},  // 10
      { 0,  0, -3,  3,  0,  0,  0, -3,  0},  // 11
      { 0,  0, -3, -3,  0,  0,  0,  3,  0},  // 12
      {-3,  0,  0,  0,  0, -3,  0, -3,  0},  // 13
      { 3,  0,  0,  0,  0, -3,  0,  3,  0},  // 14
      { 0,  0,  3, -3,  0,  0,  0, -3,  0},  // 15
      { 0,  0,  3,  0,  3,  0, -3,  0,  0},  // 16
      { 3,  0,  0,  0, -3,  0,  0,  0, -3},  // 17
      { 0, -3,  0,  0,  0,  3, -3,  0,  0},  // 18
      { 0,  3,  0,  3,  0,  0,  0,  0, -3},  // 19
      { 0,  0, -3,  0, -3,  0, -3,  0,  0},  // 20
      {-3,  0,  0,  0,  3,  0,  0,  0, -3},  // 21
      { 0,  3,  0,  0,  0, -3, -3,  0,  0},  // 22
      { 0, -3,  0, -3,  0,  0,  0,  0, -3},  // 23
      { 1,  2,  2, -2, -1,  2,  2, -2,  1},  // 24
      { 2, -2,  1,  2,  1, -2,  1,  2,  2},  // 25
      { 1, -2,  2,  2, -1, -2,  2,  2,  1},  // 26
      { 2,  2,  1, -2,  1,  2,  1, -2,  2},  // 27
      {-1, -2,  2,  2,  1,  2, -2,  2,  1},  // 28
      { 1,  2, -2, -2,  2,  1,  2,  1,  2},  // 29
      {-1,  2, -2, -2,  1,  2,  2,  2,  1},  // 30
      { 1, -2,  2,  2,  2,  1, -2,  1,  2},  // 31
      { 1, -2, -2,  2, -1,  2, -2, -2,  1},  // 32
      { 2,  2, -1, -2,  1, -2, -1,  2,  2},  // 33
      { 1,  2, -2, -2, -1, -2, -2,  2,  1},  // 34
      { 2, -2, -1,  2,  1,  2, -1, -2,  2},  // 35
      {-1,  2,  2, -2,  1, -2, -2, -2,  1},  // 36
      { 1, -2, -2,  2,  2, -1,  2, -1,  2},  // 37
      {-1, -2, -2,  2,  1, -2,  2, -2,  1},  // 38
      { 1,  2,  2, -2,  2, -1, -2, -1,  2},  // 39
      { 2,  1,  2,  1,  2, -2, -2,  2,  1},  // 40
      { 1,  2, -2,  2,  1,  2,  2, -2, -1},  // 41
      { 2,  1, -2,  1,  2,  2,  2, -2,  1},  // 42
      { 1,  2,  2,  2,  1, -2, -2,  2, -1},  // 43
      { 2, -1,  2, -1,  2,  2, -2, -2,  1},  // 44
      { 1, -2, -2, -2,  1, -2,  2,  2, -1},  // 45
      { 2, -1, -2, -1,  2, -2,  2,  2,  1},  // 46
      { 1, -2,  2, -2,  1,  2, -2, -2, -1},  // 47
      {-2, -2,  1,  2, -1,  2, -1,  2,  2},  // 48
      {-2,  1, -2, -2, -2,  1, -1,  2,  2},  // 49
      {-2,  1, -2,  1, -2, -2, -2, -2,  1},  // 50
      { 2, -1,  2,  2,  2, -1, -1,  2,  2},  // 51
      {-1,  2,  2, -2, -2,  1,  2, -1,  2},  // 52
      {-2, -2,  1, -1,  2,  2, -2,  1, -2},  // 53
      { 2,  2, -1, -1,  2,  2,  2, -1,  2},  // 54
      { 1, -2, -2, -2, -2,  1, -2,  1, -2},  // 55
      { 2,  2, -1,  1, -2, -2, -2,  1, -2},  // 56
      {-2, -2,  1,  1, -2, -2,  2, -1,  2},  // 57
      {-1,  2,  2,  2,  2, -1, -2,  1, -2},  // 58
      {-2, -2,  1, -2,  1, -2,  1, -2, -2},  // 59
      {-1,  2,  2,  2, -1,  2,  2,  2, -1},  // 60
      { 2, -1,  2, -2, -2,  1,  1, -2, -2},  // 61
      {-2,  1, -2, -1,  2,  2,  2,  2, -1},  // 62
      { 2,  2, -1,  2, -1,  2,  1, -2, -2},  // 63
      {-2,  1, -2,  2,  2, -1,  1, -2, -2},  // 64
      { 2, -1,  2,  1, -2, -2,  2,  2, -1},  // 65
      {-2,  2,  1, -1, -2,  2,  2,  1,  2},  // 66
      {-2, -1, -2, -1, -2,  2, -2,  2,  1},  // 67
      { 2, -2, -1,  1,  2, -2,  2,  1,  2},  // 68
      {-1, -2,  2,  2, -2, -1,  2,  1,  2},  // 69
      { 2,  1,  2, -2,  2,  1, -1, -2,  2},  // 70
      {-2,  2,  1,  2,  1,  2,  1,  2, -2},  // 71
      {-2, -1, -2, -2,  2,  1,  1,  2, -2},  // 72
      {-2, -1, -2,  2, -2, -1, -1, -2,  2},  // 73
      { 2, -2, -1, -2, -1, -2,  1,  2, -2},  // 74
      {-2,  2,  1, -2, -1, -2, -1, -2,  2},  // 75
      { 2,  1,  2,  2, -2, -1,  1,  2, -2},  // 76
      {-2,  2,  1,  1,  2, -2, -2, -1, -2},  // 77
      { 2,  1,  2, -1, -2,  2,  2, -2, -1},  // 78
      {-1, -2,  2, -2,  2,  1, -2, -1, -2},  // 79
      { 2, -2, -1, -1, -2,  2, -2, -1, -2},  // 80
      {-2, -1, -2,  1,  2, -2,  2, -2, -1},  // 81
      { 1,  2, -2,  2, -2, -1, -2, -1, -2},  // 82
      {-1, -2,  2, -2, -1, -2,  2, -2, -1},  // 83
      {-2, -1,  2,  2, -2,  1,  1,  2,  2},  // 84
      {-2,  2, -1, -2, -1,  2,  1,  2,  2},  // 85
      {-2, -1,  2, -1, -2, -2,  2, -2,  1},  // 86
      { 2,  1, -2, -2,  2, -1,  1,  2,  2},  // 87
      { 2, -2,  1,  1,  2,  2, -2, -1,  2},  // 88
      { 1,  2,  2,  2, -2,  1,  2,  1, -2},  // 89
      {-1, -2, -2,  2, -2,  1, -2, -1,  2},  // 90
      {-2,  2, -1,  1,  2,  2,  2,  1, -2},  // 91
      {-2,  2, -1, -1, -2, -2, -2, -1,  2},  // 92
      {-1, -2, -2, -2,  2, -1,  2,  1, -2},  // 93
      { 2, -2,  1, -1, -2, -2,  2,  1, -2},  // 94
      { 2, -2,  1, -2, -1,  2, -1, -2, -2},  // 95
      { 2,  1, -2,  2, -2,  1, -1, -2, -2},  // 96
      {-2, -1,  2,  1,  2,  2, -2,  2, -1},  // 97
      {-2,  2, -1,  2,  1, -2, -1, -2, -2},  // 98
      {-1, -2, -2, -2, -1,  2, -2,  2, -1},  // 99
      {-2, -1,  2, -2,  2, -1, -1, -2, -2},  // 100
      { 2,  1, -2, -1, -2, -2, -2,  2, -1},  // 101
      {-2,  1,  2,  1, -2,  2,  2,  2,  1},  // 102
      { 2, -1, -2,  2,  2,  1,  1, -2,  2},  // 103
      {-2, -2, -1,  2, -1, -2,  1, -2,  2},  // 104
      {-2,  1,  2, -2, -2, -1,  1, -2,  2},  // 105
      { 2,  2,  1,  1, -2,  2,  2, -1, -2},  // 106
      {-2, -2, -1,  1, -2,  2, -2,  1,  2},  // 107
      {-1,  2, -2,  2,  2,  1,  2, -1, -2},  // 108
      {-1,  2, -2, -2, -2, -1, -2,  1,  2},  // 109
      {-2, -2, -1, -1,  2, -2,  2, -1, -2},  // 110
      { 2,  2,  1, -1,  2, -2, -2,  1,  2},  // 111
      { 1, -2,  2, -2, -2, -1,  2, -1, -2},  // 112
      { 2,  2,  1,  2, -1, -2, -1,  2, -2},  // 113
      {-2,  1,  2,  2,  2,  1, -1,  2, -2},  // 114
      { 2, -1, -2,  1, -2,  2, -2, -2, -1},  // 115
      {-2, -2, -1, -2,  1,  2, -1,  2, -2},  // 116
      {-1,  2, -2,  2, -1, -2, -2, -2, -1},  // 117
      { 2, -1, -2, -2, -2, -1, -1,  2, -2},  // 118
      {-2,  1,  2, -1,  2, -2, -2, -2, -1},  // 119
  };
};

#endif
