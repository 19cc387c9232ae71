/*
 * Stores an arrangement as four 16-bit values per piece: x, y, z and transformation, with −1 as
 * the transformation of a piece that has left. Each node owns a reference to its predecessor, so
 * holding the last node keeps the whole move chain alive. The array starts uninitialised, so all
 * pieces must be set before hashing or comparing; the setters also drop the cached hash. The
 * reference counts are plain integers and need a single thread or outside locking.
 */
#include "disassemblernode.h"

#include <cstdlib>
#include <cstring>

#include "assembly.h"
#include "assertion.h"

disassemblerNode_c::disassemblerNode_c(unsigned int pn, disassemblerNode_c* cf, int d, int a, int step)
    : comefrom(cf), piecenumber(pn), dat(new int16_t[4 * pn]), refcount(1), dir(d), amount(a), hashValue(0) {
  zx_assert(comefrom);
  comefrom->incRefCount();
  moveCount = comefrom->moveCount + step;
}

disassemblerNode_c::disassemblerNode_c(unsigned int pn)
    : comefrom(nullptr), piecenumber(pn), dat(new int16_t[4 * pn]), refcount(1), dir(0), amount(0), hashValue(0),
      moveCount(0) {}

disassemblerNode_c::disassemblerNode_c(const assembly_c* assm) : disassemblerNode_c(assm->placedCount()) {
  unsigned int i = 0;
  for (unsigned int j = 0; j < assm->placementCount(); j++) {
    if (assm->getTransformation(j) == UNPLACED_TRANS) continue;
    zx_assert(abs(assm->getX(j)) < maxMove && abs(assm->getY(j)) < maxMove && abs(assm->getZ(j)) < maxMove);
    set(i++, assm->getX(j), assm->getY(j), assm->getZ(j), assm->getTransformation(j));
  }
}

disassemblerNode_c::~disassemblerNode_c() {
  // Walk the predecessor chain in a loop, so that a long chain cannot
  // exhaust the stack.
  disassemblerNode_c* p = comefrom;
  while (p && p->decRefCount()) {
    disassemblerNode_c* next = p->comefrom;
    // Cleared before the delete, so the nested destructor finds no chain to walk; this loop takes
    // over that reference.
    p->comefrom = nullptr;
    delete p;
    p = next;
  }
}

bool disassemblerNode_c::decRefCount() {
  zx_assert(refcount > 0);
  return --refcount == 0;
}

void disassemblerNode_c::release(disassemblerNode_c* n) {
  if (n->decRefCount()) delete n;
}

unsigned int disassemblerNode_c::hash() const {
  if (hashValue) return hashValue;
  // Only transformations and offsets from piece 0 enter the hash: x values 3 and 5 hash like 10
  // and 12. Unsigned wrap-around keeps this true for negative offsets.
  uint32_t h = uint32_t(dat[3]) + 402537276u;
  const uint32_t x0 = uint32_t(dat[0]), y0 = uint32_t(dat[1]), z0 = uint32_t(dat[2]);
  for (unsigned int k = 1; k < piecenumber; k++) {
    const int16_t* p = &dat[4 * k];
    h = (((((h + uint32_t(p[0]) - x0) * 1343u) + uint32_t(p[1]) - y0) * 923u + uint32_t(p[2]) - z0) * 113u +
         uint32_t(p[3])) *
        23u;
  }
  // 0 means not yet computed, so a real 0 is stored as 1.
  hashValue = h ? h : 1;
  return hashValue;
}

// Both nodes must have the same number of pieces, since the loop runs over this node's count
// alone.
bool disassemblerNode_c::operator==(const disassemblerNode_c& b) const {
  if (piecenumber == 0) return true;
  if (dat[3] != b.dat[3]) return false;
  for (unsigned int k = 1; k < piecenumber; k++) {
    const int16_t* p = &dat[4 * k];
    const int16_t* q = &b.dat[4 * k];
    if (p[0] - dat[0] != q[0] - b.dat[0] || p[1] - dat[1] != q[1] - b.dat[1] || p[2] - dat[2] != q[2] - b.dat[2] ||
        p[3] != q[3])
      return false;
  }
  return true;
}

bool disassemblerNode_c::is_separation() const {
  for (unsigned int i = 0; i < piecenumber; i++)
    if (dat[4 * i + 3] == -1) return true;
  return false;
}

void disassemblerNode_c::set(unsigned int i, int tx, int ty, int tz) {
  zx_assert(i < piecenumber);
  zx_assert(comefrom);
  zx_assert(abs(comefrom->dat[4*i+0]+tx) < maxMove && abs(comefrom->dat[4*i+1]+ty) < maxMove && abs(comefrom->dat[4*i+2]+tz) < maxMove);
  dat[4 * i + 0] = int16_t(comefrom->dat[4 * i + 0] + tx);
  dat[4 * i + 1] = int16_t(comefrom->dat[4 * i + 1] + ty);
  dat[4 * i + 2] = int16_t(comefrom->dat[4 * i + 2] + tz);
  dat[4 * i + 3] = comefrom->dat[4 * i + 3];
  hashValue = 0;
}

void disassemblerNode_c::set(unsigned int i, int x, int y, int z, unsigned int trans) {
  zx_assert(i < piecenumber);
  zx_assert(abs(x) < maxMove && abs(y) < maxMove && abs(z) < maxMove);
  dat[4 * i + 0] = int16_t(x);
  dat[4 * i + 1] = int16_t(y);
  dat[4 * i + 2] = int16_t(z);
  dat[4 * i + 3] = int16_t(trans);
  hashValue = 0;
}

void disassemblerNode_c::setRemove(unsigned int i, int x, int y, int z) {
  zx_assert(i < piecenumber);
  zx_assert(abs(x) < maxMove && abs(y) < maxMove && abs(z) < maxMove);
  dat[4 * i + 0] = int16_t(x);
  dat[4 * i + 1] = int16_t(y);
  dat[4 * i + 2] = int16_t(z);
  dat[4 * i + 3] = -1;
  hashValue = 0;
}

// nodeHash calls this on a stored member, so the hash must not change. The two arrangements may
// still differ by a common shift, so the positions are copied as well, to continue from those of
// the new predecessor.
void disassemblerNode_c::replaceNode(const disassemblerNode_c* n) {
  zx_assert(piecenumber == n->piecenumber);
  zx_assert(hashValue == n->hashValue);
  memcpy(dat.get(), n->dat.get(), 4 * piecenumber * sizeof(int16_t));
  dir = n->dir;
  amount = n->amount;
  moveCount = n->moveCount;
  // The new predecessor is referenced before the old one is released: they may be the same node,
  // or the old chain may hold its last other reference.
  if (n->comefrom) n->comefrom->incRefCount();
  if (comefrom) release(comefrom);
  comefrom = n->comefrom;
}

// For a removed piece, this and the next two return the direction it left along, not a position.
int disassemblerNode_c::getX(unsigned int nr) const {
  zx_assert(nr < piecenumber);
  return dat[4 * nr + 0];
}

int disassemblerNode_c::getY(unsigned int nr) const {
  zx_assert(nr < piecenumber);
  return dat[4 * nr + 1];
}

int disassemblerNode_c::getZ(unsigned int nr) const {
  zx_assert(nr < piecenumber);
  return dat[4 * nr + 2];
}

int disassemblerNode_c::getTransformation(unsigned int nr) const {
  zx_assert(nr < piecenumber);
  return dat[4 * nr + 3];
}
