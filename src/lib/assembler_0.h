#ifndef ZARVIX_ASSEMBLER_0_H
#define ZARVIX_ASSEMBLER_0_H

#include "assembler.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stop_token>
#include <unordered_set>
#include <vector>

class mirrorInfo_c;
class voxel_c;
class ISimdExactCover;
class assemblerWorker_c;
class placementFinder_c;
class xmlWriter_c;

/* The exact-cover solver over a linked (dancing-links) matrix, for problems
 * whose parts are each used exactly once or not at all.
 *
 * Nodes 0 .. optionalHead are headers: 0 is the root of the required
 * columns, 1 .. pieces the piece columns, then the filled result cells, then
 * (from optionalStart) the variable result cells, and optionalHead heads the
 * list of optional columns. Every further node belongs to a row: one piece
 * node followed by one node per covered result cell, consecutive indices.
 */
class assembler_0_c : public assembler_c {
public:
  /* One unit of parallel work: a prefix of choices from the root, each a
   * column in the low and a row node in the high 32 bits, and the share of
   * the search tree below it.
   */
  struct SubtreeTask {
    std::vector<uint64_t> prefix;
    float weight = 1.0f;
  };

  /* Progress of one thread of a parallel search. */
  struct WorkerProgress {
    std::atomic<float> weight{0.0f};
    std::atomic<float> fraction{0.0f};
  };

  explicit assembler_0_c(const problem_c& problem);
  ~assembler_0_c() override;

  static bool canHandle(const problem_c& problem);

  errState createMatrix(bool dropMirror, bool keepRotations, bool complete) override;
  void reduce() override;
  void assemble(assembler_cb* cb) override;
  using assembler_c::assemble;
  uint32_t getRunThreads() const override;
  bool stopped() const override { return !running.load(); }
  bool getPiecePlacementSupported() const override { return true; }
  uint32_t getPiecePlacementCount(unsigned piece) const override;
  uint32_t getPiecePlacement(unsigned node, int delta, unsigned piece, unsigned char* tran, int* x,
                             int* y, int* z) const override;
  void debug_step(unsigned long steps) override;
  std::unique_ptr<assembly_c> getAssembly() override;
  float getFinished() const override;
  errState setPosition(const char* text, const char* version) override;
  void save(xmlWriter_c& xml) const override;

  /* The record of the row that node belongs to; returns the piece. */
  unsigned getPieceInformation(unsigned node, unsigned char* tran, int* x, int* y, int* z,
                               unsigned* piece) const;
  bool canPlace(const voxel_c* piece, int x, int y, int z) const;
  void checkForTransformedAssemblies(unsigned pivot, std::unique_ptr<mirrorInfo_c> mirror);
  bool willRunParallel(unsigned t) const;

  /* The reporting path shared by every search. */
  void solution(std::stop_token token);
  void handleSolution(const unsigned* rows, unsigned count, std::stop_token token);
  std::unique_ptr<assembly_c> buildAssembly(const unsigned* rows, unsigned count) const;

  /* Link primitives. */
  void cover(unsigned col);
  void uncover(unsigned col);
  void cover_row(unsigned node);
  void uncover_row(unsigned node);

  /* Matrix reduction helpers. */
  unsigned clumpify();
  bool try_cover_row(unsigned node, unsigned* mark);
  void remove_row(unsigned node);
  void reinsert_row(unsigned node);
  void remove_column(unsigned col);
  bool checkmatrix();

  /* Parallel and bitset searches, built in their own units. */
  void generateSubtreeTasks(std::vector<SubtreeTask>& tasks, unsigned target, unsigned maxDepth,
                            float& doneWeight);
  void parallelMultiSearch(unsigned threads);
  bool canUseSimd() const;
  std::unique_ptr<ISimdExactCover> createSimdSolver() const;
  void simdSearch();

protected:
  struct PiecePosition {
    int32_t x, y, z;
    uint8_t transformation;
    uint32_t node;
    uint32_t piece;
  };

  void GenerateFirstRow();
  unsigned AddPieceNode(unsigned piece, unsigned tran, unsigned x, unsigned y, unsigned z);
  void AddVoxelNode(unsigned col, unsigned pieceNode);
  void iterativeMultiSearch();

  const problem_c& problem;

  std::vector<uint32_t> left, right;
  std::vector<uint32_t> upDown;
  std::vector<uint32_t> colCount;

  std::atomic<bool> running;
  uint32_t pos;
  std::vector<uint32_t> rows;
  std::vector<uint32_t> columns;

  uint32_t holes;
  uint32_t optionalStart;
  uint32_t optionalHead;
  uint32_t pieces;
  std::vector<PiecePosition> piecePositions;

  bool avoidTransformedAssemblies;
  uint32_t avoidTransformedPivot;
  std::unique_ptr<mirrorInfo_c> avoidTransformedMirror;

  bool debug;

  std::atomic<double> finishedFraction;
  std::vector<SubtreeTask> savedTasks;
  float doneWeight;
  std::unordered_set<uint64_t> reportedHashes;
  bool stoppedParallel;
  mutable std::mutex progressMutex;
  std::vector<std::unique_ptr<WorkerProgress>> workerProgress;
  std::atomic<bool> finished;

private:
  friend class assemblerWorker_c;

  /* Clears a flag when the scope ends, also by an exception. */
  class flagReset {
  public:
    explicit flagReset(std::atomic<bool>& flag) : flag(flag) {}
    ~flagReset() { flag = false; }
    flagReset(const flagReset&) = delete;
    flagReset& operator=(const flagReset&) = delete;

  private:
    std::atomic<bool>& flag;
  };

  unsigned up(unsigned n) const { return upDown[2 * n]; }
  unsigned down(unsigned n) const { return upDown[2 * n + 1]; }
  void linkAtBottom(unsigned n, unsigned col);
  const PiecePosition& positionOfNode(unsigned node) const;

  /* Matrix building. */
  int prepare();
  unsigned choosePivot(unsigned char resultSym) const;
  bool pairMirrorPieces(unsigned pivot);
  void addPlacementRows(unsigned piece, unsigned tran, const voxel_c* turned, const placementFinder_c& finder,
                        const std::vector<unsigned>& cellColumn);

  /* Search steps. */
  bool tooManyHoles();

  /* Reduction steps. */
  std::vector<unsigned> requiredColumns() const;
  void countSharedColumns(unsigned col, std::vector<unsigned>& counter) const;
  bool rowMissesColumn(unsigned node, unsigned col) const;
  unsigned removeRows(const std::vector<unsigned>& nodes);
  unsigned removeDominatedRows(std::vector<unsigned>& counter);
  bool testPiecePlacements(unsigned piece, std::vector<unsigned>& mark, unsigned& removed);
  bool removeForeignRows(unsigned piece, std::vector<unsigned>& counter, unsigned& removed);

  /* Parallel search (assembler_0_parallel.cpp). */
  struct ParallelRun;
  bool expandTask(SubtreeTask& task, std::vector<SubtreeTask>& next, float& deadWeight);
  void replayPrefix(const std::vector<uint64_t>& prefix);
  void undoPrefix(const std::vector<uint64_t>& prefix);
  void addFinishedWeight(float weight);
  void searchTask(ParallelRun& run, assemblerWorker_c& worker, SubtreeTask& task, WorkerProgress& record,
                  std::stop_token threadToken);
  void parallelWorker(ParallelRun& run, unsigned index, std::stop_token threadToken);

  /* Bitset search (assembler_0_bitset.cpp). */
  bool atRoot() const;
  unsigned simdColumnCount() const;

  /* Saved position (assembler_0_position.cpp). */
  struct SavedPosition;
  /* setPosition's three stages: read the text, check it against the
   * matrix, then take it over; nothing changes before the last.
   */
  errState parsePosition(const char* text, SavedPosition& saved) const;
  errState validatePosition(const SavedPosition& saved);
  void installPosition(SavedPosition& saved);
  bool entryIsLive(uint64_t entry) const;
  bool prefixIsLive(const std::vector<uint64_t>& prefix);
  bool stackIsLive(const std::vector<uint32_t>& stackRows, const std::vector<uint32_t>& stackColumns,
                   unsigned depth);
};

/* Checks the links of a matrix and prints it. */
void printMatrix(const std::vector<uint32_t>& left, const std::vector<uint32_t>& right,
                 const std::vector<uint32_t>& upDown, const std::vector<uint32_t>& colCount,
                 unsigned requiredColumns, unsigned optionalColumns);

#endif
