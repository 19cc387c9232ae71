#ifndef ZARVIX_LOOPSET_H
#define ZARVIX_LOOPSET_H

#include <memory>
#include <set>

// The elements met on one walk around a face loop. Loops are short, so it
// searches a small array and moves to an ordered set only for long loops.
template <class T>
class loopSet {
public:
  // False when the element was met before.
  bool insert(const T& v) {
    if (big) return big->insert(v).second;
    for (int i = 0; i < n; ++i)
      if (small[i] == v) return false;
    if (n < SMALL) {
      small[n++] = v;
      return true;
    }
    big = std::make_unique<std::set<T>>(small, small + n);
    return big->insert(v).second;
  }

private:
  static constexpr int SMALL = 16;
  T small[SMALL];
  int n = 0;
  // Made only for a long loop: the checks build one set per half-edge.
  std::unique_ptr<std::set<T>> big;
};

#endif
