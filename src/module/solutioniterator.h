#ifndef ZARVIX_SOLUTIONITERATOR_H
#define ZARVIX_SOLUTIONITERATOR_H

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

#include "pysolution.h"

class assembler_c;
class assembly_c;
class disassembler_0_c;
class problem_c;
class puzzle_c;

// One element of the queue between the worker and Python.
struct SolutionQueueEntry {
  enum class Kind : int32_t { Solution = 0, Finished = 1, Error = 2 };

  Kind kind = Kind::Finished;
  PySolution solution;
  std::string message;
};

// Runs one solve of one problem on a worker thread and hands the solutions
// to Python one by one through a short queue, so a consumer that falls
// behind holds up the search.
class SolutionIterator {
public:
  static constexpr std::size_t queue_capacity = 4;

  SolutionIterator(std::shared_ptr<puzzle_c> puzzle, uint32_t problem_index, bool disassemble, bool reduce,
                   bool keep_rotations, bool keep_mirror, uint32_t threads);
  ~SolutionIterator();

  SolutionIterator(const SolutionIterator&) = delete;
  SolutionIterator& operator=(const SolutionIterator&) = delete;

  // The next solution; raises StopIteration at the end and RuntimeError for
  // a failed solve. Called with the interpreter lock held.
  PySolution next();
  // Stops the solve and returns once the worker has ended.
  void stop();
  bool is_finished() const { return finished.load(); }
  uint64_t iterations() const;

private:
  struct Counters {
    uint32_t assemblies = 0;
    uint32_t solutions = 0;
  };

  void worker_run(std::stop_token token);
  void solve(const std::stop_token& token);
  void run_search(const std::stop_token& token);
  // Clears running_assembler; true when the worker has to give up.
  bool abandon_if_stopped(const std::stop_token& token);
  void fail(const std::string& message, const std::stop_token& token);
  bool handle_assembly(const assembly_c& assembly, Counters& counters, const std::stop_token& token);
  void push(SolutionQueueEntry entry, const std::stop_token& token);
  PySolution deliver(SolutionQueueEntry entry);
  void mark_worker_ended();
  // Requests the stop and joins the worker; the caller keeps whatever locks it holds.
  void end_worker();
  void wait_for_worker_end();
  void join_once();

  std::shared_ptr<puzzle_c> puzzle;
  uint32_t problem_index;
  bool disassemble;
  bool reduce;
  bool keep_rotations;
  bool keep_mirror;
  uint32_t threads;
  std::unique_ptr<assembler_c> assembler;
  std::unique_ptr<disassembler_0_c> disassembler;
  std::atomic<assembler_c*> running_assembler{nullptr};
  std::atomic<bool> finished{false};
  std::atomic<uint64_t> cached_iterations{0};
  std::mutex mutex;
  std::condition_variable_any item_available;
  std::condition_variable_any space_available;
  std::deque<SolutionQueueEntry> queue;
  // Set under `mutex` as the worker's last step.
  bool worker_ended = false;
  std::condition_variable_any worker_end;
  std::jthread worker;
  std::once_flag join_flag;
};

std::string solution_iterator_repr(const SolutionIterator& iterator);

// The disassembler of one solve.
std::unique_ptr<disassembler_0_c> make_disassembler(const problem_c& problem);

#endif
