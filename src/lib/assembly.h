#ifndef ZARVIX_ASSEMBLY_H
#define ZARVIX_ASSEMBLY_H

#include <cstdint>
#include <memory>
#include <vector>

class gridType_c;
class problem_c;
class symmetries_c;
class voxel_c;
class xmlParser_c;
class xmlWriter_c;

/* The transformation of a piece that is not placed. */
constexpr unsigned char UNPLACED_TRANS = 255;

/* Where one piece sits: its transformation and the position of its hotspot
 * in the coordinates of the result shape.
 */
class placement_c {
public:
  placement_c(unsigned char tran, int x, int y, int z) : transformation(tran), x(x), y(y), z(z) {}

  unsigned char getTransformation() const { return transformation; }
  int getX() const { return x; }
  int getY() const { return y; }
  int getZ() const { return z; }

  unsigned char transformation;
  int32_t x;
  int32_t y;
  int32_t z;
};

/* Pieces that are mirror images of each other: entries (piece, partner,
 * mirrored transformation turning the piece's shape into the partner's).
 */
class mirrorInfo_c {
public:
  mirrorInfo_c() = default;

  void addPieces(unsigned int p1, unsigned int p2, unsigned char trans);
  /* The first entry of piece p: its partner and transformation. */
  bool getPieceInfo(unsigned int p, unsigned int* p2, unsigned char* trans) const;

private:
  struct entry {
    uint32_t piece1;
    uint32_t piece2;
    uint8_t transformation;
  };
  std::vector<entry> entries;
};

/* One way of putting the pieces of a problem into its result shape: one
 * placement per piece, in piece order.
 */
class assembly_c {
public:
  /* An empty assembly over the symmetry service of the puzzle's grid. */
  explicit assembly_c(const symmetries_c* sym);
  /* Reads an assembly element that must hold exactly `pieces` entries. */
  assembly_c(xmlParser_c& pars, unsigned int pieces, const gridType_c* gt);
  explicit assembly_c(const assembly_c* orig);

  void addPlacement(unsigned char tran, int x, int y, int z);
  void addNonPlacement();

  void save(xmlWriter_c& xml) const;

  unsigned char getTransformation(unsigned int num) const;
  int getX(unsigned int num) const;
  int getY(unsigned int num) const;
  int getZ(unsigned int num) const;
  bool isPlaced(unsigned int num) const;
  unsigned int placementCount() const { return static_cast<unsigned int>(placements.size()); }
  /* The number of placed pieces. */
  unsigned int placedCount() const;

  /* Orders the placed entries of each part's run of pieces. */
  void sort(const problem_c& puz);
  /* Turns the whole assembly by trans about the result shape; false when
   * that is impossible (the entries may then be changed already).
   */
  bool transform(unsigned char trans, const problem_c& puz, const mirrorInfo_c* mir);
  /* True when this assembly is smaller than b; entry pivot is compared first. */
  bool compare(const assembly_c& b, unsigned int pivot) const;
  bool containsMirroredPieces() const;
  /* True when every part has at least its minimum of placed pieces. */
  bool validSolution(const problem_c& puz) const;
  /* The duplicate test: whether a turned (and, with complete, shifted)
   * variant of this assembly is smaller than it.
   */
  bool smallerRotationExists(const problem_c& puz, unsigned int pivot, const mirrorInfo_c* mir,
                             bool complete) const;
  /* A new shape holding the cells of all placed pieces. */
  std::unique_ptr<voxel_c> createSpace(const problem_c& puz) const;

  void exchangeShape(unsigned int s1, unsigned int s2);
  /* -1 / 1 when at the first index where only one of the two is placed this
   * assembly is the unplaced / the placed one; 0 otherwise.
   */
  int comparePieces(const assembly_c* b) const;
  void removePieces(unsigned int from, unsigned int cnt);
  void addNonPlacedPieces(unsigned int from, unsigned int cnt);

  std::vector<placement_c> placements;
  const symmetries_c* sym;

private:
  bool mirrorPass(const problem_c& puz, const mirrorInfo_c& mir);
  bool fitsAt(const problem_c& puz, const voxel_c& space, int dx, int dy, int dz) const;
  bool smallerShiftExists(const problem_c& puz, assembly_c& tmp, unsigned int pivot) const;
  void shift(int dx, int dy, int dz);
};

#endif
