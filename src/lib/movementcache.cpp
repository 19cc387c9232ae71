/*
 * Answers how far one piece slides before it touches another, working out each answer once and
 * serving later requests from an open-addressed hash table. getMoValue turns piece numbers into
 * part numbers, probes the table and, on a miss, fetches both turned shapes, lets the grid's
 * subclass measure them and stores the result. Turned shapes are made on demand and kept for the
 * life of the cache, apart from the table, so growing the table leaves them alone.
 */
#include "movementcache.h"

#include <cstring>

#include "assertion.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "symmetries.h"
#include "voxel.h"

namespace {
constexpr uint64_t initialTableSize = 1024;
}

movementCache_c::movementCache_c(const problem_c& problem)
    : moTable(new moEntry_s[initialTableSize]()),
      moEntries(0),
      moTableMask(initialTableSize - 1),
      num_parts(uint32_t(problem.parts.size())),
      gt(problem.puzzle.getGridType()) {
  num_transformations = gt->getSymmetries()->getNumTransformations();
  shapes.resize(num_parts);
  for (uint32_t p = 0; p < num_parts; p++) {
    shapes[p].shape = problem.getPartShape(p);
    shapes[p].turned.resize(num_transformations);
    // Numbers the pieces part by part, once per possible copy: maxima of 2 and 1 give 0, 0, 1.
    // Copies of one part therefore share their table entries.
    pieceToPart.insert(pieceToPart.end(), problem.getPartMaximum(p), p);
  }
}

movementCache_c::~movementCache_c() = default;

uint32_t movementCache_c::moHash(int dx, int dy, int dz, unsigned char t1, unsigned char t2, uint32_t part1,
                                 uint32_t part2) {
  // Unsigned arithmetic wraps, so negative offsets hash without signed overflow.
  return uint32_t(dx) * 269488144u + uint32_t(dy) * 344016916u - uint32_t(dz) * 1793828527u +
         uint32_t(t1) * 441750554u + uint32_t(t2) * 1520800769u + part1 * 17144324u - part2 * 1695275390u;
}

const voxel_c* movementCache_c::getTransformedShape(unsigned int part, unsigned char t) {
  zx_assert(part < num_parts);
  zx_assert(t < num_transformations);
  if (t == 0) return shapes[part].shape;
  std::unique_ptr<voxel_c>& slot = shapes[part].turned[t];
  if (!slot) {
    std::unique_ptr<voxel_c> sh(gt->getVoxel(shapes[part].shape));
    zx_assert(sh->transform(t));
    slot = std::move(sh);
  }
  return slot.get();
}

void movementCache_c::getMoValue(int dx, int dy, int dz, unsigned char t1, unsigned char t2, unsigned int piece1,
                                 unsigned int piece2, unsigned int* out) {
  zx_assert(piece1 < pieceToPart.size());
  zx_assert(piece2 < pieceToPart.size());
  const uint32_t part1 = pieceToPart[piece1];
  const uint32_t part2 = pieceToPart[piece2];
  const unsigned int dirs = numDirections();

  uint64_t slot = moHash(dx, dy, dz, t1, t2, part1, part2) & moTableMask;
  for (;;) {
    moEntry_s& e = moTable[slot];
    if (!e.used) break;
    if (e.part1 == part1 && e.part2 == part2 && e.dx == dx && e.dy == dy && e.dz == dz && e.t1 == t1 &&
        e.t2 == t2) {
      memcpy(out, e.move, dirs * sizeof(unsigned int));
      return;
    }
    slot = (slot + 1) & moTableMask;
  }

  const std::vector<unsigned int> answer =
      moCalcValues(getTransformedShape(part1, t1), getTransformedShape(part2, t2), dx, dy, dz);

  moEntry_s& e = moTable[slot];
  e.used = 1;
  e.part1 = part1;
  e.part2 = part2;
  e.dx = dx;
  e.dy = dy;
  e.dz = dz;
  e.t1 = t1;
  e.t2 = t2;
  for (size_t d = 0; d < answer.size() && d < maxDirections; d++) e.move[d] = answer[d];
  memcpy(out, e.move, dirs * sizeof(unsigned int));

  moEntries++;
  // Growing at seven tenths full keeps free entries to end every probe; the first table of 1024
  // doubles on its 717th entry. This step comes last because e refers to the old table, which
  // rehashing frees.
  if (10 * moEntries >= 7 * tableSize()) rehashMoTable(2 * tableSize());
}

void movementCache_c::rehashMoTable(unsigned long entries) {
  // A table that is not a power of two, or too small to take every entry,
  // would make the probing loop forever.
  zx_assert((entries & (entries - 1)) == 0 && entries > moEntries);
  std::unique_ptr<moEntry_s[]> table(new moEntry_s[entries]());
  const uint64_t mask = entries - 1;
  for (uint64_t i = 0; i < tableSize(); i++) {
    const moEntry_s& e = moTable[i];
    if (!e.used) continue;
    // The slot depends on the mask, so each entry is hashed anew. Keys need no comparison, as the
    // old table holds each one once.
    uint64_t slot = moHash(e.dx, e.dy, e.dz, uint8_t(e.t1), uint8_t(e.t2), e.part1, e.part2) & mask;
    while (table[slot].used) slot = (slot + 1) & mask;
    table[slot] = e;
  }
  moTable = std::move(table);
  moTableMask = mask;
}
