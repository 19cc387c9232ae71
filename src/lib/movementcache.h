#ifndef ZARVIX_MOVEMENTCACHE_H
#define ZARVIX_MOVEMENTCACHE_H

#include <cstdint>
#include <memory>
#include <vector>

class problem_c;
class voxel_c;
class gridType_c;

// Tells how far one piece can slide along each movement direction of the
// grid before it touches another piece at a given offset. Answers are
// memoised per pair of parts, transformations and offset for the life of
// the cache; 32000 means the pieces never touch.
class movementCache_c {
protected:
  // The distances for shape sh1 moving, shape sh2 standing (dx, dy, dz) away.
  virtual std::vector<unsigned int> moCalcValues(const voxel_c* sh1, const voxel_c* sh2, int dx, int dy,
                                                 int dz) = 0;

public:
  explicit movementCache_c(const problem_c& problem);
  movementCache_c(const movementCache_c&) = delete;
  movementCache_c& operator=(const movementCache_c&) = delete;
  virtual ~movementCache_c();

  virtual unsigned int numDirections() = 0;
  virtual void getDirection(unsigned int dir, int* x, int* y, int* z) = 0;

  // Writes numDirections() distances to out: how far piece1 (transformation
  // t1) slides along each direction before it touches piece2 (transformation
  // t2), whose position lies (dx, dy, dz) from piece1's.
  void getMoValue(int dx, int dy, int dz, unsigned char t1, unsigned char t2, unsigned int piece1,
                  unsigned int piece2, unsigned int* out);

  // The part's shape turned by t, made on first request.
  const voxel_c* getTransformedShape(unsigned int part, unsigned char t);

  // Places every used entry into a new table of `entries` entries (a power
  // of two).
  void rehashMoTable(unsigned long entries);

  uint64_t tableSize() const { return moTableMask + 1; }
  uint64_t entriesInUse() const { return moEntries; }

private:
  static constexpr unsigned int maxDirections = 8;

  struct alignas(64) moEntry_s {
    uint32_t part1;
    uint32_t part2;
    int32_t dx, dy, dz;
    uint16_t t1;
    uint16_t t2;
    uint32_t move[maxDirections];
    uint8_t used;
  };

  // One part's shape and its turned copies (slot 0 stays empty: the
  // problem's own shape serves for the identity).
  struct partShapes_s {
    const voxel_c* shape;
    std::vector<std::unique_ptr<voxel_c>> turned;
  };

  std::unique_ptr<moEntry_s[]> moTable;
  uint64_t moEntries;
  uint64_t moTableMask;
  std::vector<partShapes_s> shapes;
  std::vector<uint32_t> pieceToPart;
  uint32_t num_parts;
  uint32_t num_transformations;
  const gridType_c* gt;

  static uint32_t moHash(int dx, int dy, int dz, unsigned char t1, unsigned char t2, uint32_t part1,
                         uint32_t part2);
};

#endif
