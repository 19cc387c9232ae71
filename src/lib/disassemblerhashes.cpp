/*
 * Both classes store node pointers compared by arrangement, take one reference per stored node and
 * give it back in clear, which the destructors also call.
 */
#include "disassemblerhashes.h"

#include "assertion.h"

nodeHash::nodeHash() { nodes.max_load_factor(1.0); }

nodeHash::~nodeHash() { clear(); }

disassemblerNode_c* nodeHash::insert(disassemblerNode_c* n) {
  const auto [found, added] = nodes.insert(n);
  if (added) {
    n->incRefCount();
    return nullptr;
  }
  disassemblerNode_c* m = *found;
  // The content can change in place because an equal arrangement has the same hash, so the member
  // stays in its right bucket.
  if (n->getMoveCount() < m->getMoveCount()) m->replaceNode(n);
  return m;
}

bool nodeHash::contains(const disassemblerNode_c* n) const {
  return nodes.find(const_cast<disassemblerNode_c*>(n)) != nodes.end();
}

void nodeHash::clear() {
  for (disassemblerNode_c* n : nodes) disassemblerNode_c::release(n);
  nodes.clear();
}

countingNodeHash::countingNodeHash() : scanPos(0), scanActive(false) { nodes.max_load_factor(1.0); }

countingNodeHash::~countingNodeHash() { clear(); }

bool countingNodeHash::insert(disassemblerNode_c* n) {
  if (!nodes.insert(n).second) return true;
  n->incRefCount();
  list.push_back(n);
  return false;
}

void countingNodeHash::initScan() {
  zx_assert(!scanActive);
  scanActive = true;
  // Members added during the scan lie beyond this position and are not visited; the scan must be
  // read to its null, or cleared, before another starts.
  scanPos = list.size();
}

const disassemblerNode_c* countingNodeHash::nextScan() {
  zx_assert(scanActive);
  if (scanPos == 0) {
    scanActive = false;
    return nullptr;
  }
  return list[--scanPos];
}

void countingNodeHash::clear() {
  for (disassemblerNode_c* n : list) disassemblerNode_c::release(n);
  list.clear();
  nodes.clear();
  scanPos = 0;
  scanActive = false;
}
