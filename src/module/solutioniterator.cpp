/*
 * Runs the solver on a worker thread and passes its results through a bounded queue to next(). The
 * worker prepares the assembler and then searches; unless it is stopped, a Finished or Error entry
 * closes the stream. The mutex guards the queue and worker_ended, while running_assembler is an
 * atomic pointer through which other threads stop the search or read its progress. Ending a solve
 * has a fixed order: request the stop, repeat it to the assembler until the worker reports its
 * end, then join.
 */
#include "solutioniterator.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <utility>

#include "assembler.h"
#include "assembly.h"
#include "disassembler_0.h"
#include "disassembly.h"
#include "gridtype.h"
#include "problem.h"
#include "puzzle.h"
#include "voxel.h"

namespace py = pybind11;

namespace {

// Longest single wait in next() before it looks for Python signals, so Ctrl-C gets an answer even
// while the search finds nothing.
constexpr auto consumer_wake_interval = std::chrono::milliseconds(50);
// How often a stop is repeated to the solver while the worker runs on: a
// search that starts after one request replaces the solver's stop source,
// so a single request could miss it.
constexpr auto stop_repeat_interval = std::chrono::milliseconds(2);

const char* matrix_error_text(assembler_c::errState code) {
  switch (code) {
    case assembler_c::ERR_TOO_MANY_UNITS: return "Pieces contain too many units";
    case assembler_c::ERR_TOO_FEW_UNITS: return "Pieces contain too few units";
    case assembler_c::ERR_PIECE_UNPLACEABLE: return "A piece cannot be placed in the target shape";
    case assembler_c::ERR_RESTORE_FORMAT: return "Impossible to restore saved state: internal format changed";
    case assembler_c::ERR_RESTORE_CORRUPT: return "Impossible to restore saved state: corrupt data";
    case assembler_c::ERR_RESTORE_MULTICORE:
      return "The saved search was running on several cores when it was stopped, which can not be continued; "
             "it has been reset and must be started again";
    case assembler_c::ERR_UNHANDLED_DEFINITIONS: return "Puzzle contains unhandable definitions";
    default: return "Unknown error";
  }
}

std::vector<PyPlacement> placements_of(const assembly_c& assembly) {
  std::vector<PyPlacement> list(assembly.placementCount());
  for (uint32_t i = 0; i < list.size(); ++i) {
    PyPlacement& p = list[i];
    p.piece_id = i;
    p.transformation = assembly.getTransformation(i);
    p.is_placed = p.transformation != UNPLACED_TRANS;
    // Unplaced pieces keep their slot, so the list position equals piece_id; their coordinates
    // stay 0.
    if (p.is_placed) {
      p.x = assembly.getX(i);
      p.y = assembly.getY(i);
      p.z = assembly.getZ(i);
    }
  }
  return list;
}

// Tests only: ZARVIX_TEST_SEARCH_DELAY_MS holds the worker that long between preparing and searching.
void delay_search_for_tests() {
  // Text that does not start with a number parses as 0 and causes no delay.
  if (const char* ms = std::getenv("ZARVIX_TEST_SEARCH_DELAY_MS"))
    std::this_thread::sleep_for(std::chrono::milliseconds(std::strtoul(ms, nullptr, 10)));
}

// Runs f without the interpreter lock, which the calling thread holds. The
// lock is taken back in plain code, not in a guard's destructor: during
// interpreter shutdown, taking it back ends a daemon thread by unwinding its
// stack, and that unwind must not meet a noexcept frame.
template <class F>
void without_gil(F&& f) {
  PyThreadState* const state = PyEval_SaveThread();
  try {
    f();
  } catch (...) {
    // Taken back before the rethrow, because the code that handles the exception may use Python
    // objects.
    PyEval_RestoreThread(state);
    throw;
  }
  PyEval_RestoreThread(state);
}

}  // namespace

std::unique_ptr<disassembler_0_c> make_disassembler(const problem_c& problem) {
  return std::make_unique<disassembler_0_c>(problem);
}

SolutionIterator::SolutionIterator(std::shared_ptr<puzzle_c> p, uint32_t index, bool disasm, bool red,
                                   bool keepRotations, bool keepMirror, uint32_t threadCount)
    : puzzle(std::move(p)),
      problem_index(index),
      disassemble(disasm),
      reduce(red),
      keep_rotations(keepRotations),
      keep_mirror(keepMirror),
      threads(threadCount) {
  if (!puzzle) throw std::invalid_argument("Puzzle pointer is null");
  if (problem_index >= puzzle->getNumberOfProblems()) throw std::out_of_range("Problem index out of range");
  // Started in the body, after the argument checks, so that every member exists before the worker
  // uses it, including join_flag, which is declared after the thread.
  worker = std::jthread([this](std::stop_token token) { worker_run(std::move(token)); });
}

// Keeps the interpreter lock while it waits: a destructor cannot be unwound
// by a shutdown that ends the thread, and the worker never needs the lock.
SolutionIterator::~SolutionIterator() { end_worker(); }

void SolutionIterator::worker_run(std::stop_token token) {
  if (!token.stop_requested()) {
    // An exception leaving a thread function would terminate the process, so both handlers turn it
    // into an Error entry for next().
    try {
      solve(token);
    } catch (const std::exception& e) {
      fail(e.what(), token);
    } catch (...) {
      fail("An exception of unknown kind occurred during solving", token);
    }
  }
  // Also reached when solve was skipped or failed; wait_for_worker_end loops until this flag is
  // set.
  mark_worker_ended();
}

bool SolutionIterator::abandon_if_stopped(const std::stop_token& token) {
  if (!token.stop_requested()) return false;
  running_assembler = nullptr;
  return true;
}

void SolutionIterator::fail(const std::string& message, const std::stop_token& token) {
  // Cleared first, since push can block on a full queue. From then on iterations() reads
  // cached_iterations, which is still 0 if the search never completed.
  running_assembler = nullptr;
  push(SolutionQueueEntry{SolutionQueueEntry::Kind::Error, {}, message}, token);
}

void SolutionIterator::solve(const std::stop_token& token) {
  problem_c& problem = *puzzle->getProblem(problem_index);
  // An iterator can also be built directly on a puzzle, without the snapshot PyProblem takes, so
  // the reset is done here as well.
  for (unsigned int s = 0; s < puzzle->getNumberOfShapes(); ++s) puzzle->getShape(s)->initHotspot();

  assembler = gridType_c::findAssembler(problem);
  if (!assembler) return fail("Failed to create assembler for problem", token);
  // From here on wait_for_worker_end can reach the assembler. The check that follows catches a
  // stop requested before the pointer was published.
  running_assembler = assembler.get();
  if (abandon_if_stopped(token)) return;

  const assembler_c::errState code = assembler->createMatrix(keep_mirror, keep_rotations, false);
  if (code != assembler_c::ERR_NONE)
    return fail(std::string("Matrix creation error in assembler: ") + matrix_error_text(code), token);
  if (abandon_if_stopped(token)) return;

  if (reduce) assembler->reduce();
  if (abandon_if_stopped(token)) return;

  // Left null when no disassembly is wanted or the grid type cannot do it; handle_assembly then
  // delivers each assembly as it is.
  if (disassemble && (puzzle->getGridType()->getCapabilities() & gridType_c::CAP_DISASSEMBLE))
    disassembler = make_disassembler(problem);
  // With 0 the assembler keeps its own thread setting.
  if (threads != 0) assembler->setNumThreads(threads);
  run_search(token);
}

void SolutionIterator::run_search(const std::stop_token& token) {
  Counters counters;
  delay_search_for_tests();
  // The callback borrows the local counters and the token, so it must not be called once assemble
  // has returned. Its result is false when the search should end.
  assembler->assemble([this, &counters, &token](std::unique_ptr<assembly_c> assembly) {
    return handle_assembly(*assembly, counters, token);
  });
  // Stored before the pointer is cleared: in the other order iterations() could find neither the
  // assembler nor its final count and report 0.
  cached_iterations = assembler->getIterations();
  running_assembler = nullptr;
  push(SolutionQueueEntry{SolutionQueueEntry::Kind::Finished, {}, {}}, token);
}

bool SolutionIterator::handle_assembly(const assembly_c& assembly, Counters& counters,
                                       const std::stop_token& token) {
  if (token.stop_requested()) return false;
  PySolution solution;
  solution.assembly_number = ++counters.assemblies;
  solution.placements = placements_of(assembly);
  if (disassembler) {
    const std::unique_ptr<separation_c> tree = disassembler->disassemble(&assembly);
    // An assembly without a tree is counted but not delivered. If the first and third of three
    // come apart, they arrive as assembly 1, solution 1 and assembly 3, solution 2.
    if (!tree) return !token.stop_requested();
    solution.solution_number = ++counters.solutions;
    solution.has_disassembly = true;
    solution.total_moves = tree->sumMoves();
    // The level is one less than the number of states, so four states give level 3; the tree must
    // have at least one.
    solution.level = static_cast<uint32_t>(tree->states.size()) - 1;
    solution.moves_text = tree->movesText();
  } else {
    solution.solution_number = counters.assemblies;
  }
  push(SolutionQueueEntry{SolutionQueueEntry::Kind::Solution, std::move(solution), {}}, token);
  return !token.stop_requested();
}

void SolutionIterator::push(SolutionQueueEntry entry, const std::stop_token& token) {
  std::unique_lock lock(mutex);
  space_available.wait(lock, token, [this] { return queue.size() < queue_capacity; });
  // The wait also ends on a stop, which frees a worker blocked on a full queue. The entry is then
  // dropped, even a Finished or Error one, so next() has to notice a stop by itself.
  if (token.stop_requested() || queue.size() >= queue_capacity) return;
  queue.push_back(std::move(entry));
  item_available.notify_one();
}

void SolutionIterator::mark_worker_ended() {
  std::lock_guard lock(mutex);
  worker_ended = true;
  worker_end.notify_all();
}

PySolution SolutionIterator::next() {
  for (;;) {
    std::unique_lock lock(mutex);
    // Looked at before the end conditions, so up to four entries queued before a stop can still be
    // read.
    if (!queue.empty()) {
      SolutionQueueEntry entry = std::move(queue.front());
      queue.pop_front();
      space_available.notify_one();
      lock.unlock();
      return deliver(std::move(entry));
    }
    // The first test covers a closing entry already delivered, the second a stopped solve whose
    // closing entry was dropped; without it the loop would wait forever.
    if (finished || worker.get_stop_source().stop_requested()) throw py::stop_iteration();
    without_gil([&] {
      item_available.wait_for(lock, consumer_wake_interval);
      // Released before the interpreter lock is taken back. Another thread in next() holds that
      // lock while it waits for this mutex, so the two would block each other.
      lock.unlock();
    });
    if (PyErr_CheckSignals() != 0) {
      // Takes the pending Python error over and clears it, so stop() runs without one set; it is
      // thrown once the worker has ended.
      py::error_already_set raised;
      stop();
      throw raised;
    }
  }
}

PySolution SolutionIterator::deliver(SolutionQueueEntry entry) {
  if (entry.kind == SolutionQueueEntry::Kind::Solution) return std::move(entry.solution);
  // A failed solve therefore raises RuntimeError once, and later calls raise StopIteration.
  finished = true;
  if (entry.kind == SolutionQueueEntry::Kind::Error) throw std::runtime_error(entry.message);
  throw py::stop_iteration();
}

void SolutionIterator::stop() {
  without_gil([this] { end_worker(); });
}

void SolutionIterator::end_worker() {
  // This wakes a worker blocked in push. A bare join next would not do, because the stop must be
  // repeated to the search until the worker ends.
  worker.request_stop();
  wait_for_worker_end();
  join_once();
}

void SolutionIterator::wait_for_worker_end() {
  for (;;) {
    // The pointer stays usable even if the worker clears the atomic just now, as the assembler
    // itself lives as long as this object.
    if (assembler_c* running = running_assembler.load()) running->stop();
    std::unique_lock lock(mutex);
    if (worker_end.wait_for(lock, stop_repeat_interval, [this] { return worker_ended; })) return;
  }
}

void SolutionIterator::join_once() {
  // stop() may run on several threads, and the destructor ends the worker again. Just one caller
  // joins, and the others wait here until it has.
  std::call_once(join_flag, [this] {
    if (worker.joinable()) worker.join();
  });
}

uint64_t SolutionIterator::iterations() const {
  if (assembler_c* running = running_assembler.load()) return running->getIterations();
  return cached_iterations.load();
}

std::string solution_iterator_repr(const SolutionIterator& iterator) {
  std::ostringstream out;
  out << "<SolutionIterator finished=" << (iterator.is_finished() ? "True" : "False")
      << " iterations=" << iterator.iterations() << ">";
  return out.str();
}
