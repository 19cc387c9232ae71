#ifndef ZARVIX_GROUPING_H
#define ZARVIX_GROUPING_H

#include <cstddef>
#include <cstdint>
#include <vector>

// The group rules of one disassembly: every set of pieces that cannot be
// taken apart must be placed in one group, and each part may put only a
// limited number of pieces into each group. The sets' groups are chosen by
// a backtracking search, like an odometer whose fastest wheel is the newest
// set.
class grouping_c {
public:
  struct set {
    uint32_t currentGroup;
    std::vector<uint32_t> pieces;  // the part of every piece of the set
  };

  grouping_c();

  // Part `part` may put `count` more pieces into group `group`; group 0
  // (no group) is ignored.
  void addPieces(unsigned int part, unsigned int group, unsigned int count);
  // Gives every count back and removes all sets.
  void reSet();
  void newSet();
  // Adds a piece of the part to the newest set; false when the sets can no
  // longer all be placed in groups.
  bool addPieceToSet(unsigned int part);

private:
  struct budget_s {
    uint32_t part;
    uint32_t group;
    int32_t count;
  };

  std::vector<set> sets;
  std::vector<budget_s> budget;
  uint32_t numGroups;
  bool failed;

  budget_s* findRow(uint32_t part, uint32_t group);
  // Takes one count per entry of set s for group g; all or nothing.
  bool takeCounts(const set& s, uint32_t g);
  // Gives back one count per entry of set s for group g, for its first n
  // entries.
  void giveBack(const set& s, uint32_t g, size_t n);
};

#endif
