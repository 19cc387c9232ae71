#ifndef ZARVIX_UNIONFIND_H
#define ZARVIX_UNIONFIND_H

#include <cstdint>
#include <vector>

// The root of v's set in a union-find parent table, halving the path on
// the way: every entry visited is pointed to its grandparent.
inline uint64_t findRoot(std::vector<uint64_t>& parent, uint64_t v) {
  while (parent[v] != v) {
    parent[v] = parent[parent[v]];
    v = parent[v];
  }
  return v;
}

#endif
