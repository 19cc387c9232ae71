#ifndef ZARVIX_MOVEMENTANALYSATOR_H
#define ZARVIX_MOVEMENTANALYSATOR_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "disassemblerhashes.h"
#include "movementcache.h"

class problem_c;
class disassemblerNode_c;

// Min-plus closure of an n × n matrix stored row by row, in place: for every
// pivot p and row r != p whose entry w = m[r][p] is at most 29999, every
// m[r][c] becomes min(m[r][c], w + m[p][c]). The three forms give identical
// results; the AVX-512 form needs a processor with AVX-512F, the AVX2 form
// one with AVX2.
void closure_full_helper(unsigned int* m, unsigned int n);
void closure_full_helper2(unsigned int* m, unsigned int n);
void closure_full_plain(unsigned int* m, unsigned int n);
// The plain form on an n × n matrix whose entry (r, c) lies at
// m[r * rowStride + c * colStride], such as one direction's slice of the
// free-distance matrix.
void closure_full_strided(unsigned int* m, unsigned int n, size_t rowStride, size_t colStride);

// The move generator of the disassembler: hands out the successors of a
// search node one at a time, from a matrix of free distances between every
// two pieces along every grid direction, closed under the min-plus rule.
class movementAnalysator_c {
public:
  explicit movementAnalysator_c(const problem_c& puzzle);
  movementAnalysator_c(const movementAnalysator_c&) = delete;
  movementAnalysator_c& operator=(const movementAnalysator_c&) = delete;
  ~movementAnalysator_c();

  // Chooses the closure kernels from the processor and the environment.
  void selectKernels();

  // Starts the successors of node, whose pieces are the problem's pieces
  // named in `pieces`; the list must stay alive while successors are made.
  void init_find(disassemblerNode_c* node, const std::vector<unsigned int>& pieces);
  // The next successor, or null; the caller owns one reference.
  disassemblerNode_c* find();

  // The node in which `piece` (with every piece it pushes) has moved one unit
  // step along (dx, dy, dz), or null.
  disassemblerNode_c* findMatching(disassemblerNode_c* node, const std::vector<unsigned int>& pcs,
                                   unsigned int piece, int dx, int dy, int dz);
  // Every distinct successor with sliding moves of one unit step; the caller
  // owns the nodes.
  void completeFind(disassemblerNode_c* node, const std::vector<unsigned int>& pcs,
                    std::vector<disassemblerNode_c*>* nodes);

  void prepare();
  void prepareFill();
  void prepareIncremental(const std::vector<unsigned int>& changed);
  void closureFull();

  // The group of the next piece moving `amount` steps in sense nextdir,
  // within `max` pieces; on success `movement` describes it.
  bool checkmovement(unsigned int max, unsigned int amount);

  // The number of nodes whose successors were started, over the
  // generator's life; the benchmark reports it.
  uint64_t getSearchedNodes() const { return searchedNodes; }
  disassemblerNode_c* newNode(unsigned int amount);
  disassemblerNode_c* newNodeMerge(const disassemblerNode_c* n0, const disassemblerNode_c* n1);

private:
  std::unique_ptr<movementCache_c> cache;
  std::vector<unsigned int> matrix;
  std::vector<unsigned int> movement;
  std::vector<int> weights;
  std::vector<unsigned char> pending;
  unsigned int piecenumber;
  std::vector<unsigned int> closureBuffer;
  bool avx512;
  bool avx2;
  std::vector<unsigned int> rawMatrix;

  disassemblerNode_c* cachedNode;
  const std::vector<unsigned int>* cachedPieces;
  uint64_t cachedSignature;
  unsigned int cachedLength;

  std::unique_ptr<countingNodeHash> slidingMoves;

  /* The stages of find(), in the order it walks them. */
  enum findState {
    FIND_NOT_STARTED = -1,
    FIND_SINGLE_REMOVALS = 0,
    FIND_GROUP_REMOVALS = 1,
    FIND_SLIDING = 2,
    FIND_DONE = 3,
    FIND_COMBINATIONS = 99
  };

  int nextpiece;
  int piececount;
  findState state;
  findState nextstate;
  int nextdir;
  unsigned int stepLimit;
  unsigned int nextstep;
  const disassemblerNode_c* mergeBase;
  disassemblerNode_c* searchnode;
  const std::vector<unsigned int>* pieces;
  uint64_t searchedNodes;

  unsigned int dirs;

  unsigned int& entry(std::vector<unsigned int>& m, unsigned int i, unsigned int j, unsigned int d) {
    return m[(size_t(i) * piecenumber + j) * dirs + d];
  }
  // Fills entry (i, j, ·) of m from the cache.
  void fillPair(std::vector<unsigned int>& m, unsigned int i, unsigned int j);
  bool checkmovementMask(unsigned int max, unsigned int amount);
  bool checkmovementFlags(unsigned int max, unsigned int amount);
  // How far piece k travels in the current sense before it touches piece j.
  unsigned int distance(unsigned int k, unsigned int j, unsigned int d, bool negative) {
    return negative ? entry(matrix, k, j, d) : entry(matrix, j, k, d);
  }
  // Advances next piece and then nextdir; true when every sense is done.
  bool advanceRemoval();
  disassemblerNode_c* findSliding();
  disassemblerNode_c* findCombination();
};

#endif
