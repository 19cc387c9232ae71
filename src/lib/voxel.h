#ifndef ZARVIX_VOXEL_H
#define ZARVIX_VOXEL_H

#include <cstdint>
#include <string>
#include <vector>

#include "assertion.h"
#include "symmetries.h"

class gridType_c;
class xmlParser_c;
class xmlWriter_c;
class Polyhedron;

// One cell: bits 0-1 the state (voxel_c::VoxelState), bits 2-7 the colour,
// 0 meaning no colour constraint.
typedef uint8_t voxel_type;

// A shape: a box of sx × sy × sz voxel bytes on one grid type, with its
// bounding box, hotspot, name, weight, cached self-symmetry group and, per
// numbered transformation, the cached hotspot and bounding box after it.
// Each grid type derives its own class; shapes are created only through
// gridType_c::getVoxel.
class voxel_c {
public:
  enum VoxelState { EMPTY = 0, FILLED = 1, VARIABLE = 2 };
  enum VoxelAction { ACT_FIXED = 0, ACT_VARIABLE = 1, ACT_DECOLOR = 2 };

  // Cache sentinels of transformCache.
  static constexpr int32_t TRANSFORM_UNKNOWN = -30000;
  static constexpr int32_t TRANSFORM_IMPOSSIBLE = -30001;
  static constexpr symmetries_t SYMMETRY_UNKNOWN = 255;

  voxel_c(unsigned int x, unsigned int y, unsigned int z, const gridType_c* gt, voxel_type fill = 0);
  voxel_c(const voxel_c& orig);
  voxel_c(const voxel_c* orig);
  voxel_c(xmlParser_c& xml, const gridType_c* gt);
  voxel_c& operator=(const voxel_c&) = delete;

  virtual ~voxel_c();

  // Geometry of the grid.
  virtual bool getNeighbor(unsigned int index, unsigned int kind, int x, int y, int z, int* xn, int* yn,
                           int* zn) const = 0;
  virtual void transformPoint(int* x, int* y, int* z, unsigned int trans) const = 0;
  virtual void getTransformMatrix(unsigned int trans, double* m) const = 0;
  virtual void minimizePiece();
  // Whether the bounding boxes hold the same cells; shapes without a
  // non-empty cell all hold the same nothing.
  virtual bool identicalInBB(const voxel_c* op, bool includeColors = true) const;
  virtual void resizeInclude(int& px, int& py, int& pz) = 0;
  virtual void scale(unsigned int amount, bool grid);
  virtual bool scaleDown(unsigned char by, bool action);
  virtual bool transform(unsigned int nr) = 0;
  virtual void initHotspot();
  virtual bool validCoordinate(int x, int y, int z) const = 0;
  virtual bool onGrid(int x, int y, int z) const = 0;

  // Meshes; each returned Polyhedron is owned by the caller. The drawing
  // mesh holds the outer and bevel faces of the cells that show and is not
  // finalized; the wireframe mesh has its bevel strips and gap bands merged
  // and its holes filled; the flat mesh is the plain outer surface.
  virtual Polyhedron* getDrawingMesh() const;
  virtual Polyhedron* getWireframeMesh() const;
  virtual Polyhedron* getFlatMesh() const;
  virtual Polyhedron* getSTLMesh() const;
  // Appends the corners of face n >= 0 (the one towards neighbour n) or of
  // bevel face -n of a cell, three floats per corner, inset by the offset
  // and cut back by the bevel; nothing when the cell has no such face.
  virtual void getConnectionFace(int x, int y, int z, int face, double bevel, double offset,
                                 std::vector<float>& corners) const;
  // The extent of the box in mesh units.
  virtual void calculateSize(float* x, float* y, float* z) const;
  // Turns a point in grid coordinates into mesh units, in place.
  virtual void recalcSpaceCoordinates(float* x, float* y, float* z) const;
  // The face mesher: the outer faces of the non-empty cells inset by the
  // offset, with bevel faces when the bevel is above 0 and, when the offset
  // is above 0 and not drawing, the bands that join touching cells across
  // the gap. Finalized unless drawing.
  virtual Polyhedron* getMeshInternal(double bevel, double offset, bool drawing) const;

  // Sizes and cells.
  unsigned int getX() const { return sx; }
  unsigned int getY() const { return sy; }
  unsigned int getZ() const { return sz; }
  unsigned int getXYZ() const { return voxels; }

  unsigned int getIndex(unsigned int x, unsigned int y, unsigned int z) const {
    zx_assert((x<sx)&&(y<sy)&&(z<sz));
    return x + sx * (y + sy * z);
  }
  bool indexToXYZ(unsigned int index, unsigned int* x, unsigned int* y, unsigned int* z) const;

  voxel_type get(unsigned int p) const {
    zx_assert(p<voxels);
    return space[p];
  }
  voxel_type get(unsigned int x, unsigned int y, unsigned int z) const { return space[getIndex(x, y, z)]; }
  // A voxel byte holds the state in its low two bits, the colour above them.
  static constexpr voxel_type STATE_MASK = 3;
  static int stateOf(voxel_type v) { return v & STATE_MASK; }
  int getState(unsigned int p) const { return stateOf(get(p)); }
  int getState(unsigned int x, unsigned int y, unsigned int z) const { return stateOf(get(x, y, z)); }
  unsigned int getColor(unsigned int x, unsigned int y, unsigned int z) const { return get(x, y, z) >> 2; }
  // Whether (x, y, z) lies outside the box or holds an EMPTY cell.
  bool isEmpty2(int x, int y, int z) const;

  void set(unsigned int x, unsigned int y, unsigned int z, voxel_type v);
  void setState(unsigned int x, unsigned int y, unsigned int z, int state);
  void setColor(unsigned int x, unsigned int y, unsigned int z, unsigned int color);

  unsigned int count(voxel_type val) const;
  unsigned int countState(int state) const;

  // Bounding box of the non-empty cells, inclusive.
  unsigned int bbMinX() const { return bx1; }
  unsigned int bbMaxX() const { return bx2; }
  unsigned int bbMinY() const { return by1; }
  unsigned int bbMaxY() const { return by2; }
  unsigned int bbMinZ() const { return bz1; }
  unsigned int bbMaxZ() const { return bz2; }
  void recalcBoundingBox();
  void setAutoRecalc(bool on);

  // Hotspot and bounding box after transformation trans; false when the
  // grid cannot turn this shape by trans.
  bool getHotspot(unsigned char trans, int* x, int* y, int* z) const;
  bool getBoundingBox(unsigned char trans, int* x1, int* y1, int* z1, int* x2, int* y2, int* z2) const;

  // Whole-box edits.
  void resize(unsigned int x, unsigned int y, unsigned int z, voxel_type fill);
  void translate(int dx, int dy, int dz, voxel_type fill);
  void copy(const voxel_c* orig);

  int getHx() const { return hx; }
  int getHy() const { return hy; }
  int getHz() const { return hz; }
  void setHotspot(int x, int y, int z);

  const std::string& getName() const { return name; }
  void setName(const std::string& n) { name = n; }
  int getWeight() const { return weight; }
  void setWeight(int w) { weight = w; }

  const gridType_c* getGridType() const { return gt; }

  symmetries_t selfSymmetries() const;

  // Comparison.
  bool identicalWithRots(const voxel_c* op, bool includeMirror, bool includeColors) const;
  unsigned char getMirrorTransform(const voxel_c* op) const;
  bool operator==(const voxel_c& op) const;

  // Connectivity: cells connect through neighbour kinds 0 .. type.
  void unionFind(int* tree, char type, bool inverse, voxel_type value, bool outsideZ) const;
  bool connected(char type, bool inverse, voxel_type value, bool outsideZ = true) const;
  void fillHoles(char type);
  bool neighbour(unsigned int p, voxel_type value) const;

  // Bulk edits.
  void actionOnSpace(VoxelAction action, bool inside);
  bool unionintersect(const voxel_c* va, int x1, int y1, int z1, const voxel_c* vb, int x2, int y2, int z2);

  void save(xmlWriter_c& xml) const;

protected:
  const gridType_c* gt;
  uint32_t sx, sy, sz;
  uint32_t voxels;
  std::vector<voxel_type> space;
  uint32_t bx1, bx2, by1, by2, bz1, bz2;
  uint8_t autoRecalc;
  mutable symmetries_t selfSymmetry;
  int32_t hx, hy, hz;
  std::string name;
  int32_t weight;
  // Per transformation: the turned hotspot (x, y, z), then the turned bounding
  // box (x1, x2, y1, y2, z1, z2); each part is filled on first use.
  static constexpr size_t TRANSFORM_HOTSPOT = 0;
  static constexpr size_t TRANSFORM_BOX = 3;
  static constexpr size_t TRANSFORM_ENTRY = 9;
  mutable std::vector<int32_t> transformCache;

  // Replaces the cells by a new box; the bounding box is recalculated.
  void replaceSpace(uint32_t x, uint32_t y, uint32_t z, std::vector<voxel_type>&& cells);
  // Marks every cached transformed hotspot and bounding box as unknown.
  void clearTransformCache() const;
  // The cell count of a box, refused when it does not fit 32 bits.
  static uint32_t cellCount(uint64_t x, uint64_t y, uint64_t z);

private:
  void initTransformCache();
  // Fills the box part (or the hotspot part) of the cache entries of trans
  // by turning a copy of the shape.
  void computeTransformation(unsigned char trans, bool box) const;
  // Whether the bounding box holds no non-empty cell (an inverted box, or
  // the single empty cell of a recalculated empty shape).
  bool hasNoContents() const;
  bool isMember(int x, int y, int z, bool inverse, voxel_type value) const;
  static int findRoot(int* tree, int i);
  bool onSurface(unsigned int x, unsigned int y, unsigned int z) const;
  void readContent(xmlParser_c& xml, const std::string& text);
};

#endif
