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

// Tells a walk along next() links that comes back to its start from one
// that runs into a cycle elsewhere, without remembering every element: a
// mark moves to the current element after 1, 2, 4, 8, ... steps, so a walk
// caught in a cycle soon meets its mark again.
template <class T>
class walkGuard {
public:
  explicit walkGuard(const T& start) : mark(start) {}
  // False when the walk has met the element before.
  bool step(const T& e) {
    if (e == mark) return false;
    if (++sinceMark == markEvery) {
      mark = e;
      markEvery *= 2;
      sinceMark = 0;
    }
    return true;
  }

private:
  T mark;
  unsigned long sinceMark = 0, markEvery = 1;
};

#endif
