#ifndef ZARVIX_ASSEMBLER_H
#define ZARVIX_ASSEMBLER_H

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

class assembly_c;
class problem_c;
class xmlWriter_c;
class ThreadBudget;

/* The receiver of the assemblies a search finds. */
class assembler_cb {
public:
  /* Takes one found assembly; true lets the search go on, false stops it. */
  virtual bool assembly(std::unique_ptr<assembly_c> a) = 0;

  /* The thread budget the search must respect; null means none. */
  virtual ThreadBudget* threadBudget() { return nullptr; }

  virtual ~assembler_cb() = default;
};

/* The abstract solver: turns one problem into a search and reports every
 * assembly it finds to a callback.
 */
class assembler_c {
public:
  enum errState {
    ERR_NONE = 0,
    ERR_TOO_MANY_UNITS = 1,
    ERR_TOO_FEW_UNITS = 2,
    ERR_PIECE_UNPLACEABLE = 3,
    ERR_RESTORE_FORMAT = 4,
    ERR_RESTORE_CORRUPT = 5,
    ERR_RESTORE_MULTICORE = 6,
    ERR_UNHANDLED_DEFINITIONS = 7
  };

  /* Upper bound of the number of solver threads. */
  static constexpr unsigned maxThreads = 256;

  /* Steps a search thread counts on its own before it adds them to the
   * shared iteration counter: one atomic addition per batch keeps threads
   * from contending for it. A linked-matrix step takes about twice as long
   * as a bitset engine's, so its batch is half as large: both reach the
   * counter about equally often.
   */
  static constexpr uint64_t linkedFlushBatch = 128;
  static constexpr uint64_t engineFlushBatch = 256;

  virtual ~assembler_c();

  virtual errState createMatrix(bool dropMirror, bool keepRotations, bool complete);
  virtual uint32_t getErrorsParam() { return errorsParam; }
  virtual void reduce() {}
  virtual uint32_t getReducePiece() const { return reducePiece.load(); }
  virtual void assemble(assembler_cb* cb);
  virtual void setNumThreads(unsigned n);
  virtual uint32_t getNumThreads() const { return numThreads; }
  virtual uint32_t getRunThreads() const { return 1; }
  virtual uint64_t getIterations() { return iterations.load(std::memory_order_relaxed); }
  virtual float getFinished() const { return 0; }
  virtual void stop();
  virtual bool stopped() const { return false; }
  virtual errState setPosition(const char* text, const char* version);
  virtual void save(xmlWriter_c& xml) const;
  virtual bool getPiecePlacementSupported() const { return false; }
  virtual uint32_t getPiecePlacementCount(unsigned piece) const;
  virtual uint32_t getPiecePlacement(unsigned node, int delta, unsigned piece, unsigned char* tran,
                                     int* x, int* y, int* z) const;
  virtual void debug_step(unsigned long steps);
  virtual std::unique_ptr<assembly_c> getAssembly() = 0;

  /* Runs the search with a function as the callback. */
  void assemble(std::function<bool(std::unique_ptr<assembly_c>)> cb);

  /* The number of threads a search will use: the requested count, else
   * ZARVIX_THREADS, else the processor count.
   */
  uint32_t getEffectiveThreads() const;

  /* Fills the lazily built caches of the result and part shapes so that
   * several threads can then read them without a lock.
   */
  static void prewarmSharedShapeCaches(const problem_c& problem);

  /* The hash by which every solver keeps reported assemblies apart: 64-bit
   * FNV-1a over the first `pieces` placements, each value taken whole.
   */
  static uint64_t assemblyHash(const assembly_c& a, uint32_t pieces);

protected:
  assembler_c();

  /* Replaces the stop source with a fresh one and returns a token of it. */
  std::stop_token freshStopToken();

  uint32_t numThreads;
  std::atomic<uint64_t> totalTasks;
  std::atomic<uint64_t> finishedTasks;
  std::stop_source stopSource;
  mutable std::mutex stopMutex;
  std::mutex reportMutex;

  /* What every solver keeps alike: the matrix's error and its parameter, the
   * callback of the running search, search steps, the piece reduce is at,
   * whether assemblies must place every piece, and the steps a debug run has left.
   */
  errState errorState = ERR_NONE;
  uint32_t errorsParam = 0;
  assembler_cb* callback = nullptr;
  std::atomic<uint64_t> iterations{0};
  std::atomic<uint32_t> reducePiece{0};
  bool complete = false;
  int32_t debugSteps = 0;
};

#endif
