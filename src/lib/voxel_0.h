#ifndef ZARVIX_VOXEL_0_H
#define ZARVIX_VOXEL_0_H

#include <array>

#include "voxel.h"

// Shape of the cube grid: every cell is a unit cube at integer coordinates.
class voxel_0_c : public voxel_c {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 24;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 48;

  voxel_0_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0)
      : voxel_c(x, y, z, gt, fill) {}
  voxel_0_c(xmlParser_c& xml, const gridType_c* gt) : voxel_c(xml, gt) {}
  voxel_0_c(const voxel_c& orig) : voxel_c(orig) {}
  voxel_0_c(const voxel_c* orig) : voxel_c(orig) {}

  bool getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                   int* zn) const override;
  void transformPoint(int* x, int* y, int* z, unsigned int trans) const override;
  void getTransformMatrix(unsigned int trans, double* m) const override;
  void resizeInclude(int& px, int& py, int& pz) override;
  void scale(unsigned int amount, bool grid) override;
  bool scaleDown(unsigned char by, bool action) override;
  bool transform(unsigned int nr) override;
  bool validCoordinate(int x, int y, int z) const override;
  bool onGrid(int x, int y, int z) const override;

  // Face geometry: cell (x, y, z) is the unit cube from (x, y, z) to
  // (x + 1, y + 1, z + 1); face n lies towards neighbour n.
  void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                         std::vector<float>& corners) const override;
  void calculateSize(float* x, float* y, float* z) const override;
  // The cube mesher's printable mesh; the flat mesh when it fails.
  Polyhedron* getSTLMesh() const override;

  // M[trans] row by row (row r gives new coordinate r), trans below 48.
  static constexpr std::array<int, 9> matrix(unsigned int trans) {
    std::array<int, 9> m{};
    for (unsigned i = 0; i < 9; i++) m[i] = rotations[trans % 24][i];
    if (trans >= 24)
      for (unsigned r = 0; r < 3; r++) m[3 * r] = -m[3 * r];
    return m;
  }

private:
  // The 24 rotations; transformation 24 + i negates the first column of i.
  static constexpr int rotations[24][9] = {
      {1, 0, 0, 0, 1, 0, 0, 0, 1},    {1, 0, 0, 0, 0, -1, 0, 1, 0},  {1, 0, 0, 0, -1, 0, 0, 0, -1},
      {1, 0, 0, 0, 0, 1, 0, -1, 0},   {0, 0, -1, 0, 1, 0, 1, 0, 0},  {0, -1, 0, 0, 0, -1, 1, 0, 0},
      {0, 0, 1, 0, -1, 0, 1, 0, 0},   {0, 1, 0, 0, 0, 1, 1, 0, 0},   {-1, 0, 0, 0, 1, 0, 0, 0, -1},
      {-1, 0, 0, 0, 0, -1, 0, -1, 0}, {-1, 0, 0, 0, -1, 0, 0, 0, 1}, {-1, 0, 0, 0, 0, 1, 0, 1, 0},
      {0, 0, 1, 0, 1, 0, -1, 0, 0},   {0, 1, 0, 0, 0, -1, -1, 0, 0}, {0, 0, -1, 0, -1, 0, -1, 0, 0},
      {0, -1, 0, 0, 0, 1, -1, 0, 0},  {0, -1, 0, 1, 0, 0, 0, 0, 1},  {0, 0, 1, 1, 0, 0, 0, 1, 0},
      {0, 1, 0, 1, 0, 0, 0, 0, -1},   {0, 0, -1, 1, 0, 0, 0, -1, 0}, {0, 1, 0, -1, 0, 0, 0, 0, 1},
      {0, 0, -1, -1, 0, 0, 0, 1, 0},  {0, -1, 0, -1, 0, 0, 0, 0, -1}, {0, 0, 1, -1, 0, 0, 0, -1, 0},
  };

  bool blocksUniform(unsigned int by, unsigned int i, unsigned int j, unsigned int k) const;
};

#endif
