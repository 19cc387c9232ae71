#ifndef ZARVIX_DISASSEMBLERNODE_H
#define ZARVIX_DISASSEMBLERNODE_H

#include <cstdint>
#include <memory>

class assembly_c;

// One arrangement of the pieces during the disassembly search: per piece its
// position and transformation, or, for a piece that has left, the direction
// it left along. The chain of predecessors is the move sequence that leads
// here. Nodes are shared by intrusive reference counts; the holder whose
// decRefCount() reaches 0 deletes the node.
class disassemblerNode_c {
public:
  // Coordinates stay strictly inside +-maxMove.
  static constexpr int maxMove = 32767;

  // A successor of comefrom; the caller fills every piece.
  disassemblerNode_c(unsigned int piecenumber, disassemblerNode_c* comefrom, int dir, int amount, int step);
  // The start node of a partial search; the caller fills every piece.
  explicit disassemblerNode_c(unsigned int piecenumber);
  // The start node of an assembly: its placed pieces, in placement order.
  explicit disassemblerNode_c(const assembly_c* assm);

  disassemblerNode_c(const disassemblerNode_c&) = delete;
  disassemblerNode_c& operator=(const disassemblerNode_c&) = delete;
  ~disassemblerNode_c();

  // Hash and equality ignore a shift common to all pieces.
  unsigned int hash() const;
  bool operator==(const disassemblerNode_c& b) const;

  // Whether some piece has left.
  bool is_separation() const;

  // Piece i of comefrom shifted by (tx, ty, tz).
  void set(unsigned int i, int tx, int ty, int tz);
  // Piece i at an absolute position and transformation.
  void set(unsigned int i, int x, int y, int z, unsigned int trans);
  // Piece i has left along (x, y, z).
  void setRemove(unsigned int i, int x, int y, int z);

  // Takes over the content and predecessor of n, an equal arrangement reached
  // by another path; this node keeps its identity and reference count.
  void replaceNode(const disassemblerNode_c* n);

  int getX(unsigned int nr) const;
  int getY(unsigned int nr) const;
  int getZ(unsigned int nr) const;
  int getTransformation(unsigned int nr) const;
  bool is_piece_removed(unsigned int nr) const { return getTransformation(nr) == -1; }

  const disassemblerNode_c* getComefrom() const { return comefrom; }
  int getDirection() const { return dir; }
  int getAmount() const { return amount; }
  int getMoveCount() const { return moveCount; }
  unsigned int getPiecenumber() const { return piecenumber; }
  int getRefCount() const { return refcount; }

  void incRefCount() { refcount++; }
  // Drops one reference; true when it was the last one.
  bool decRefCount();
  // Drops one reference of n and deletes it when that was the last one.
  static void release(disassemblerNode_c* n);

private:
  disassemblerNode_c* comefrom;
  unsigned int piecenumber;
  std::unique_ptr<int16_t[]> dat;
  int refcount;
  int dir;
  int amount;
  mutable unsigned int hashValue;
  int moveCount;
};

// Holds one reference of a node and drops it at the end of its scope.
struct disassemblerNodeRelease {
  void operator()(disassemblerNode_c* n) const { disassemblerNode_c::release(n); }
};
typedef std::unique_ptr<disassemblerNode_c, disassemblerNodeRelease> disassemblerNodeRef;

#endif
