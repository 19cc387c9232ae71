#ifndef ZARVIX_VOXEL_1_H
#define ZARVIX_VOXEL_1_H

#include <array>

#include "voxel.h"

// Shape of the prism grid: every layer z is a plane of equilateral
// triangles of side 1 and every cell a triangular prism of height 1. Cell
// (x, y, z) points up when x + y is even and down when it is odd, so only
// translations with an even x + y keep the cells' orientations.
class voxel_1_c : public voxel_c {
public:
  static constexpr unsigned int NUM_TRANSFORMATIONS = 12;
  static constexpr unsigned int NUM_TRANSFORMATIONS_MIRROR = 24;
  // √3/2, the height of a triangle row.
  static constexpr double ROW_HEIGHT = 0.8660254037844386;

  voxel_1_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0)
      : voxel_c(x, y, z, gt, fill) {}
  voxel_1_c(xmlParser_c& xml, const gridType_c* gt) : voxel_c(xml, gt) {}
  voxel_1_c(const voxel_c& orig) : voxel_c(orig) {}
  voxel_1_c(const voxel_c* orig) : voxel_c(orig) {}

  bool getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                   int* zn) const override;
  void transformPoint(int* x, int* y, int* z, unsigned int trans) const override;
  void getTransformMatrix(unsigned int trans, double* m) const override;
  void minimizePiece() override;
  bool identicalInBB(const voxel_c* op, bool includeColors = true) const override;
  void resizeInclude(int& px, int& py, int& pz) override;
  void scale(unsigned int amount, bool grid) override;
  bool transform(unsigned int nr) override;
  bool validCoordinate(int x, int y, int z) const override;
  bool onGrid(int x, int y, int z) const override;

  // Face geometry: a prism of height 1 over an equilateral triangle of side
  // 1 whose origin is (x / 2, y · √3/2, z); face n lies towards neighbour n.
  void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                         std::vector<float>& corners) const override;
  void calculateSize(float* x, float* y, float* z) const override;
  void recalcSpaceCoordinates(float* x, float* y, float* z) const override;

  // M[trans] row by row, trans below 24: Rz(60°·i) for i < 6, Rz(60°·i)
  // after the half turn diag(-1, 1, -1) for 6 + i, and 12 + j is j after the
  // reflection x -> -x.
  static constexpr std::array<double, 9> matrix(unsigned int trans) {
    constexpr double c[6] = {1, 0.5, -0.5, -1, -0.5, 0.5};
    constexpr double s[6] = {0, ROW_HEIGHT, ROW_HEIGHT, 0, -ROW_HEIGHT, -ROW_HEIGHT};
    const unsigned i = trans % 6;
    std::array<double, 9> m = {c[i], -s[i], 0, s[i], c[i], 0, 0, 0, 1};
    if (trans % NUM_TRANSFORMATIONS >= 6) negateColumns(m, true, true);
    if (trans >= NUM_TRANSFORMATIONS) negateColumns(m, true, false);
    return m;
  }

  // Record r of the face table read by the mesh code: a base point relative
  // to the cell's origin (x/2, y·√3/2, z), a first and a second vector.
  // Records 0-17 belong to up-pointing cells, 18-35 to down-pointing ones;
  // within each half 0-8 lie at z = 0 and 9-17 at z = 1, three per corner.
  static constexpr std::array<double, 9> faceRecord(unsigned int r) {
    constexpr double q = 2 * ROW_HEIGHT;  // √3
    // The up-pointing cell's records at z = 0.
    constexpr double bottomUp[9][9] = {
        {0, 0, 0, q, 1, 1, q / 3, 1, 1},
        {0, 0, 0, q, 1, 1, q, 1, 0},
        {0, 0, 0, q, 1, 1, 2 * q / 3, 0, 1},
        {0.5, ROW_HEIGHT, 0, 0, -2, 1, -q / 3, -1, 1},
        {0.5, ROW_HEIGHT, 0, 0, -2, 1, q / 3, -1, 1},
        {0.5, ROW_HEIGHT, 0, 0, -2, 1, 0, -2, 0},
        {1, 0, 0, -q, 1, 1, -q / 3, 1, 1},
        {1, 0, 0, -q, 1, 1, -q, 1, 0},
        {1, 0, 0, -q, 1, 1, -2 * q / 3, 0, 1},
    };
    std::array<double, 9> f{};
    for (unsigned i = 0; i < 9; i++) f[i] = bottomUp[r % 9][i];
    if (r % 18 >= 9) {
      // The top face: the base point moves up and the vectors turn down.
      f[2] = 1;
      f[5] = negated(f[5]);
      f[8] = negated(f[8]);
    }
    if (r >= 18) {
      // A down-pointing cell is the up-pointing one reflected in its row.
      f[1] = ROW_HEIGHT - f[1];
      f[4] = negated(f[4]);
      f[7] = negated(f[7]);
    }
    return f;
  }

private:
  static constexpr double negated(double v) { return v == 0 ? 0 : -v; }
  static constexpr void negateColumns(std::array<double, 9>& m, bool first, bool third) {
    for (unsigned r = 0; r < 3; r++) {
      if (first) m[3 * r] = negated(m[3 * r]);
      if (third) m[3 * r + 2] = negated(m[3 * r + 2]);
    }
  }
};

#endif
