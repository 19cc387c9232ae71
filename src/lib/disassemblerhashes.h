#ifndef ZARVIX_DISASSEMBLERHASHES_H
#define ZARVIX_DISASSEMBLERHASHES_H

#include <cstdint>
#include <unordered_set>
#include <vector>

#include "disassemblernode.h"

struct disassemblerNodePtrHash {
  size_t operator()(const disassemblerNode_c* n) const { return n->hash(); }
};

struct disassemblerNodePtrEqual {
  bool operator()(const disassemblerNode_c* a, const disassemblerNode_c* b) const { return *a == *b; }
};

typedef std::unordered_set<disassemblerNode_c*, disassemblerNodePtrHash, disassemblerNodePtrEqual> nodeSet_t;

// The arrangements seen on one level of the breadth-first search; every
// member holds one reference of its node.
class nodeHash {
public:
  nodeHash();
  nodeHash(const nodeHash&) = delete;
  nodeHash& operator=(const nodeHash&) = delete;
  ~nodeHash();

  // Null when n was added; otherwise the equal member, which takes over n's
  // shorter path when n has the smaller move count.
  disassemblerNode_c* insert(disassemblerNode_c* n);
  bool contains(const disassemblerNode_c* n) const;
  void clear();

private:
  nodeSet_t nodes;
};

// The sliding moves found for one direction, kept in the order found so that
// each new move can be combined with the earlier ones, newest first.
class countingNodeHash {
public:
  countingNodeHash();
  countingNodeHash(const countingNodeHash&) = delete;
  countingNodeHash& operator=(const countingNodeHash&) = delete;
  ~countingNodeHash();

  // True when an equal member exists (nothing changes); false when n was
  // added.
  bool insert(disassemblerNode_c* n);

  void initScan();
  // The next member of the scan, newest first; null ends the scan.
  const disassemblerNode_c* nextScan();

  void clear();

private:
  nodeSet_t nodes;
  std::vector<disassemblerNode_c*> list;
  uint64_t scanPos;
  bool scanActive;
};

#endif
