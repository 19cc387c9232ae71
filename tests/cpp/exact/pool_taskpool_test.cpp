// Task pool and thread budget: ordering, waiting, stop requests and slot
// accounting. The threaded cases repeat many times so that the
// ThreadSanitizer build sees many interleavings.

#include "assemblytaskpool.h"
#include "parallelrun.h"
#include "threadbudget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

// Move-only, so the pool fails to compile if any path copies a task.
struct Task {
  // A null pointer marks a default-constructed or moved-from task, which get() reports as -1, so
  // real test values are zero or greater.
  std::unique_ptr<int> value;
  Task() = default;
  explicit Task(int v) : value(std::make_unique<int>(v)) {}
  int get() const { return value ? *value : -1; }
};

using Pool = AssemblyTaskPool<Task>;

// The list carries ints because an initializer_list only hands out const elements: a braced list
// of the move-only Task could not be moved into the vector.
std::vector<Task> makeTasks(std::initializer_list<int> values) {
  std::vector<Task> tasks;
  for (int v : values) tasks.emplace_back(v);
  return tasks;
}

std::vector<int> values(const std::vector<Task>& tasks) {
  std::vector<int> out;
  for (const Task& t : tasks) out.push_back(t.get());
  return out;
}

// Waits (bounded) until `cond` holds; the thread under test must get there.
template <class Cond>
bool eventually(Cond cond) {
  // 20000 polls of at least 100 microseconds give the condition two seconds or more before false
  // is returned, so a lost wake-up fails the test instead of hanging it. The condition runs beside
  // other threads and must read atomics or take a lock.
  for (int i = 0; i < 20000; i++) {
    if (cond()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return false;
}

constexpr int kRounds = 40;

TEST(TaskPool, EmptySeedEndsAtOnce) {
  Pool pool;
  pool.seed({});
  Task t;
  // The two empty braces are the search token and the thread's own token. Default tokens can never
  // be stopped, so a pop that waited here would have nothing to end its wait.
  EXPECT_FALSE(pool.pop_task(t, {}, {}));
  EXPECT_EQ(t.get(), -1);
}

TEST(TaskPool, FirstInFirstOut) {
  Pool pool;
  pool.seed(makeTasks({1, 2, 3}));
  Task t;
  ASSERT_TRUE(pool.pop_task(t, {}, {}));
  EXPECT_EQ(t.get(), 1);
  // Task 1 is still being worked on, so the pool accepts the split-off tasks and must queue them
  // behind 2 and 3.
  EXPECT_EQ(pool.push_tasks(makeTasks({4, 5})), 2u);
  std::vector<int> order{t.get()};
  for (int i = 0; i < 4; i++) {
    ASSERT_TRUE(pool.pop_task(t, {}, {}));
    order.push_back(t.get());
  }
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
  // No task was reported done, so all five pops still count as active.
  EXPECT_EQ(pool.active, 5u);
}

TEST(TaskPool, SeedResetsCountsAndQueue) {
  Pool pool;
  pool.seed(makeTasks({1, 2}));
  Task t;
  ASSERT_TRUE(pool.pop_task(t, {}, {}));
  // Before the second seed, one task is active, task 2 is still queued and the pool is closed.
  // Seeding must clear all three leftovers.
  pool.closed = true;
  pool.seed(makeTasks({7}));
  EXPECT_FALSE(pool.closed.load());
  EXPECT_EQ(pool.active, 0u);
  EXPECT_EQ(values(pool.drain()), std::vector<int>{7});
}

TEST(TaskPool, PushRefusesEmptyAndClosed) {
  Pool pool;
  pool.seed(makeTasks({1}));
  // The result is the number of tasks accepted, so an empty push gives 0 even while the pool is
  // open.
  EXPECT_EQ(pool.push_tasks({}), 0u);
  pool.closed = true;
  EXPECT_EQ(pool.push_tasks(makeTasks({2, 3})), 0u);
  Task t;
  // Closing wins over queued work: the pop is refused although task 1 is there, and the drain
  // below still finds it.
  EXPECT_FALSE(pool.pop_task(t, {}, {}));
  EXPECT_EQ(values(pool.drain()), std::vector<int>{1});
}

TEST(TaskPool, TaskDoneNeverWrapsActive) {
  Pool pool;
  pool.seed(makeTasks({1}));
  Task t;
  ASSERT_TRUE(pool.pop_task(t, {}, {}));
  // One pop is followed by three calls. The count goes from 1 to 0 and must stay there; an
  // unsigned count that wrapped would look like work in progress, and the last pop would wait
  // instead of answering false.
  pool.task_done();
  pool.task_done();
  pool.task_done();
  EXPECT_EQ(pool.active, 0u);
  EXPECT_FALSE(pool.pop_task(t, {}, {}));
}

// One task, two workers: the idle one waits until split-off work arrives,
// takes the older task, and both leave once everything is done.
TEST(TaskPool, IdleWorkerWaitsForSplitWork) {
  for (int round = 0; round < kRounds; round++) {
    Pool pool;
    pool.seed(makeTasks({0}));
    Task first;
    // Holding task 0 keeps one task active while the queue is empty. That is what makes the second
    // worker wait rather than leave.
    ASSERT_TRUE(pool.pop_task(first, {}, {}));

    // -2 means no task has arrived yet. It differs from -1, which an empty task would report.
    std::atomic<int> taken{-2};
    std::atomic<bool> mainTookThird{false}, secondEnded{false};
    // The worker passes its own token to the pool, so if an assertion returns early, the jthread
    // destructor's stop request ends the wait before it joins.
    std::jthread other([&](std::stop_token token) {
      Task t;
      if (!pool.pop_task(t, {}, token)) return;
      taken = t.get();
      // The worker keeps task 1 until the main thread has task 2. Otherwise its next pop could
      // take task 2 itself and the main thread would get nothing.
      if (!eventually([&] { return mainTookThird.load(); })) return;
      pool.task_done();
      Task none;
      secondEnded = !pool.pop_task(none, {}, token);
    });
    // Pushing only after the worker is counted as waiting ensures that the wake-up is tested, not
    // a pop that finds work at once.
    ASSERT_TRUE(eventually([&] { return pool.waitingThreads() == 1; }));
    EXPECT_EQ(taken.load(), -2);

    EXPECT_EQ(pool.push_tasks(makeTasks({1, 2})), 2u);
    ASSERT_TRUE(eventually([&] { return taken.load() != -2; }));
    EXPECT_EQ(taken.load(), 1);

    Task third;
    ASSERT_TRUE(pool.pop_task(third, {}, {}));
    EXPECT_EQ(third.get(), 2);
    mainTookThird = true;
    // The main thread holds two tasks, 0 and 2, and so reports twice. With the worker's own call
    // for task 1, three pops are matched by three reports.
    pool.task_done();
    pool.task_done();
    Task none;
    // This pop may have to wait for the worker's report; whichever report comes last brings the
    // active count to 0 and releases both threads.
    EXPECT_FALSE(pool.pop_task(none, {}, {}));
    other.join();
    EXPECT_TRUE(secondEnded.load());
  }
}

// A stop on the search token reaches waiters only through the callback
// that notifies the pool; they all answer false and the queue survives.
TEST(TaskPool, SearchStopWakesPoolWaiters) {
  for (int round = 0; round < kRounds; round++) {
    Pool pool;
    pool.seed(makeTasks({0}));
    std::stop_source search;
    // The callback runs inside request_stop(), on the thread that calls it. It is declared after
    // the pool so that it is unregistered before the pool is destroyed.
    std::stop_callback wake(search.get_token(), [&] { pool.notifyAll(); });
    Task held;
    ASSERT_TRUE(pool.pop_task(held, search.get_token(), {}));

    std::atomic<int> falseAnswers{0};
    std::vector<std::jthread> workers;
    for (int i = 0; i < 3; i++)
      workers.emplace_back([&](std::stop_token token) {
        Task t;
        // The held task is never reported done and nothing is pushed before the stop, so a false
        // answer here can only come from the stop.
        if (!pool.pop_task(t, search.get_token(), token)) falseAnswers++;
      });
    ASSERT_TRUE(eventually([&] { return pool.waitingThreads() == 3; }));
    search.request_stop();
    for (auto& w : workers) w.join();
    EXPECT_EQ(falseAnswers.load(), 3);
    // A search stop does not close the pool: pushes are still accepted and their tasks can be
    // drained afterwards.
    EXPECT_EQ(pool.push_tasks(makeTasks({5, 6})), 2u);
    EXPECT_EQ(values(pool.drain()), (std::vector<int>{5, 6}));
  }
}

// Workers blocked on a full budget also wake on the search stop, and the
// tasks they could not take stay queued in order.
TEST(TaskPool, SearchStopWakesBudgetWaiters) {
  for (int round = 0; round < kRounds; round++) {
    ThreadBudget budget(1);
    Pool pool;
    pool.budget = &budget;
    pool.seed(makeTasks({0, 1, 2, 3}));
    std::stop_source search;
    std::stop_callback wake(search.get_token(), [&] { pool.notifyAll(); });
    Task held;
    // With a budget set, a pop takes a slot together with the task, so this one uses up the only
    // slot.
    ASSERT_TRUE(pool.pop_task(held, search.get_token(), {}));
    EXPECT_EQ(ThreadBudget::heldBudget(), &budget);

    std::atomic<int> falseAnswers{0};
    std::vector<std::jthread> workers;
    for (int i = 0; i < 2; i++)
      workers.emplace_back([&](std::stop_token token) {
        Task t;
        if (!pool.pop_task(t, search.get_token(), token)) falseAnswers++;
        // The held budget is recorded per thread. A worker that left with a slot would add 100,
        // turning the expected 2 into at least 102.
        if (ThreadBudget::heldBudget() != nullptr) falseAnswers += 100;
      });
    // The pool's mutex is never taken while the budget's is held.
    ASSERT_TRUE(eventually([&] {
      if (pool.queuedTasks() != 3) return false;
      std::lock_guard<std::mutex> lock(budget.mutex);
      return budget.freeSlots == 0;
    }));
    // The condition above can hold before the workers block, so this pause gives them time to
    // reach the wait. The expected answers are the same if one arrives after the stop.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    search.request_stop();
    for (auto& w : workers) w.join();
    EXPECT_EQ(falseAnswers.load(), 2);
    // finishTask() gives back both the slot and the active count of the held task, in place of
    // separate release() and task_done() calls.
    pool.finishTask();
    EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
    EXPECT_EQ(budget.freeSlots, 1u);
    EXPECT_EQ(values(pool.drain()), (std::vector<int>{1, 2, 3}));
  }
}

TEST(TaskPool, ThreadStopEndsItsOwnWait) {
  Pool pool;
  pool.seed(makeTasks({0}));
  Task held;
  ASSERT_TRUE(pool.pop_task(held, {}, {}));
  // Starts as true so that the expected false must have been written by the worker.
  std::atomic<bool> answered{true};
  std::jthread worker([&](std::stop_token token) {
    Task t;
    answered = pool.pop_task(t, {}, token);
  });
  ASSERT_TRUE(eventually([&] { return pool.waitingThreads() == 1; }));
  // No callback notifies the pool here, so the thread's own token has to end the wait without
  // outside help.
  worker.request_stop();
  worker.join();
  EXPECT_FALSE(answered.load());
}

// With one slot, three workers never hold tasks at the same time, and every
// task is still run exactly once.
TEST(TaskPool, OneSlotBudgetSerialisesWorkers) {
  for (int round = 0; round < kRounds; round++) {
    ThreadBudget budget(1);
    Pool pool;
    pool.budget = &budget;
    std::vector<Task> tasks;
    for (int i = 0; i < 30; i++) tasks.emplace_back(i);
    pool.seed(std::move(tasks));

    std::atomic<int> inside{0}, maxInside{0};
    // Atomics cannot be moved, so the vector gets its full size at once; each counter starts at 0.
    std::vector<std::atomic<int>> runs(30);
    std::vector<std::jthread> workers;
    for (int i = 0; i < 3; i++)
      workers.emplace_back([&](std::stop_token token) {
        Task t;
        while (pool.pop_task(t, {}, token)) {
          int now = ++inside;
          int seen = maxInside.load();
          // Raises the maximum without losing a larger value from another thread: a failed
          // exchange reloads seen, and the loop ends once seen is at least now.
          while (now > seen && !maxInside.compare_exchange_weak(seen, now)) {
          }
          runs[t.get()]++;
          // Yielding while counted as inside widens the window in which a second worker would be
          // noticed.
          std::this_thread::yield();
          // The worker must leave the count before it frees the slot. In the reverse order the
          // next worker could enter first and record 2 although the budget worked.
          --inside;
          budget.release();
          pool.task_done();
        }
      });
    for (auto& w : workers) w.join();
    EXPECT_EQ(maxInside.load(), 1);
    for (auto& r : runs) EXPECT_EQ(r.load(), 1);
    EXPECT_EQ(budget.freeSlots, 1u);
  }
}

TEST(TaskPool, ThreadHoldingAnotherBudgetGetsNothing) {
  ThreadBudget mine(2), other(2);
  Pool pool;
  pool.budget = &mine;
  pool.seed(makeTasks({1}));
  std::atomic<bool> answered{true};
  // A separate thread is used because the held budget belongs to the thread; the main thread's
  // record stays untouched.
  std::jthread worker([&] {
    // The first argument asks whether to give up; answering false means this acquire is never
    // aborted.
    ASSERT_TRUE(other.acquire([] { return false; }, {}));
    Task t;
    answered = pool.pop_task(t, {}, {});
    other.release();
  });
  worker.join();
  // The refusal must have no side effects: both slots of the pool's budget stay free and the task
  // stays queued.
  EXPECT_FALSE(answered.load());
  EXPECT_EQ(mine.freeSlots, 2u);
  EXPECT_EQ(pool.queuedTasks(), 1u);
}

// Recursive splitting on many threads: every task of a binary tree of
// depth 9 is run once, with and without a budget.
void runSplittingTree(ThreadBudget* budget, unsigned threads) {
  constexpr int kDepth = 9;
  Pool pool;
  pool.budget = budget;
  pool.seed(makeTasks({0}));
  std::atomic<int> done{0};
  auto work = [&](std::stop_token token) {
    Task t;
    while (pool.pop_task(t, {}, token)) {
      // Children are pushed while their parent still counts as active. If the parent were reported
      // done first, the queue could be empty with nothing active, and the other workers would
      // leave too early.
      if (t.get() < kDepth) pool.push_tasks(makeTasks({t.get() + 1, t.get() + 1}));
      done++;
      if (budget != nullptr) budget->release();
      pool.task_done();
    }
  };
  {
    // The enclosing scope joins all workers before the checks, so pool.active is read when no
    // other thread uses the pool.
    std::vector<std::jthread> workers;
    // Counting starts at 1 because the calling thread is a worker too: six threads means five
    // started here plus the caller.
    for (unsigned i = 1; i < threads; i++) workers.emplace_back(work);
    work({});
  }
  // Depths 0 to 9 hold 1, 2, 4 and so on up to 512 tasks, together 2^10 - 1 = 1023.
  EXPECT_EQ(done.load(), (1 << (kDepth + 1)) - 1);
  EXPECT_EQ(pool.active, 0u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
}

TEST(TaskPool, SplittingTreeWithoutBudget) {
  for (int round = 0; round < kRounds; round++) runSplittingTree(nullptr, 6);
}

TEST(TaskPool, SplittingTreeUnderBudget) {
  for (int round = 0; round < kRounds; round++) {
    // Three slots for six threads, so up to three workers have to wait for a slot while the others
    // run.
    ThreadBudget budget(3);
    runSplittingTree(&budget, 6);
    EXPECT_EQ(budget.freeSlots, 3u);
  }
}

TEST(TaskPool, ExceptionPathGivesSlotAndActiveBack) {
  ThreadBudget budget(1);
  Pool pool;
  pool.budget = &budget;
  pool.seed(makeTasks({1}));
  Task t;
  ASSERT_TRUE(pool.pop_task(t, {}, {}));
  EXPECT_EQ(budget.freeSlots, 0u);
  pool.finishTask();
  EXPECT_EQ(budget.freeSlots, 1u);
  EXPECT_EQ(pool.active, 0u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
}

TEST(TaskPool, RunTasksFinishesEveryTaskAlsoWhenSearchThrows) {
  ThreadBudget budget(1);
  Pool pool;
  pool.budget = &budget;
  pool.seed(makeTasks({1, 2, 3}));
  std::vector<int> searched;
  auto search = [&](Task& t) {
    searched.push_back(t.get());
    // The throw happens while task 2 holds the only slot and counts as active. Both must be given
    // back before the exception reaches the caller, and task 3 must stay queued.
    if (t.get() == 2) throw std::runtime_error("search failed");
  };
  EXPECT_THROW(pool.runTasks({}, {}, search), std::runtime_error);
  EXPECT_EQ(searched, (std::vector<int>{1, 2}));
  EXPECT_EQ(budget.freeSlots, 1u);
  EXPECT_EQ(pool.active, 0u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
  EXPECT_EQ(values(pool.drain()), (std::vector<int>{3}));
}

TEST(ParallelRun, EveryIndexRunsOnceAndZeroOnTheCaller) {
  for (unsigned threads : {1u, 2u, 5u}) {
    std::vector<std::atomic<int>> runs(threads);
    std::atomic<bool> zeroOnCaller{false};
    const std::thread::id caller = std::this_thread::get_id();
    // The last argument is called when a worker fails, so in this run it must not be called. The
    // result is an empty exception_ptr when nothing was thrown.
    const std::exception_ptr failure = runParallel(
        threads,
        [&](unsigned index, std::stop_token) {
          runs[index]++;
          if (index == 0) zeroOnCaller = std::this_thread::get_id() == caller;
        },
        [] { FAIL() << "no worker failed"; });
    EXPECT_FALSE(failure);
    for (unsigned i = 0; i < threads; i++) EXPECT_EQ(runs[i].load(), 1) << i;
    EXPECT_TRUE(zeroOnCaller.load());
  }
}

TEST(ParallelRun, KeepsTheFirstExceptionAndStopsTheOthers) {
  for (int round = 0; round < kRounds; round++) {
    std::atomic<bool> stopped{false};
    std::atomic<int> failures{0};
    const std::exception_ptr failure = runParallel(
        4,
        [&](unsigned index, std::stop_token) {
          // runtime_error and logic_error are unrelated types below std::exception, so the type of
          // the kept exception tells which failure came first.
          if (index == 2) throw std::runtime_error("first");
          // The others fail only once the first failure has stopped the run.
          ASSERT_TRUE(eventually([&] { return stopped.load(); }));
          throw std::logic_error("later");
        },
        [&] {
          failures++;
          stopped = true;
        });
    ASSERT_TRUE(failure);
    EXPECT_THROW(std::rethrow_exception(failure), std::runtime_error);
    // The failure callback runs once for each of the four failing workers, although only the first
    // exception is kept.
    EXPECT_EQ(failures.load(), 4);
  }
}

TEST(ThreadBudget, NestedAcquireKeepsOneSlot) {
  ThreadBudget budget(2);
  ASSERT_TRUE(budget.acquire([] { return false; }, {}));
  // A second acquire on the same thread succeeds without taking another slot: 2 - 1 = 1 stays
  // free, not 0.
  ASSERT_TRUE(budget.acquire([] { return false; }, {}));
  EXPECT_EQ(budget.freeSlots, 1u);
  budget.release();
  EXPECT_EQ(budget.freeSlots, 2u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
  // One release already undid both acquires. A further one must change nothing, or the budget
  // would grow to 3 slots.
  budget.release();
  EXPECT_EQ(budget.freeSlots, 2u);
}

TEST(ThreadBudget, HoldingAnotherBudgetFails) {
  ThreadBudget a(1), b(1);
  ASSERT_TRUE(a.acquire([] { return false; }, {}));
  EXPECT_FALSE(b.acquire([] { return false; }, {}));
  EXPECT_EQ(b.freeSlots, 1u);
  // This thread holds a slot of the other budget only, so the release must neither add a slot here
  // nor disturb that one.
  b.release();
  EXPECT_EQ(b.freeSlots, 1u);
  a.release();
}

TEST(ThreadBudget, ClosedOrAbortedGivesNoSlot) {
  ThreadBudget budget(1);
  // The abort answer counts even though a slot is free.
  EXPECT_FALSE(budget.acquire([] { return true; }, {}));
  budget.close();
  EXPECT_FALSE(budget.acquire([] { return false; }, {}));
  EXPECT_EQ(budget.freeSlots, 1u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
}

TEST(ThreadBudget, ReleaseWakesOneWaiter) {
  for (int round = 0; round < kRounds; round++) {
    ThreadBudget budget(1);
    ASSERT_TRUE(budget.acquire([] { return false; }, {}));
    std::atomic<int> got{0};
    std::vector<std::jthread> waiters;
    for (int i = 0; i < 3; i++)
      waiters.emplace_back([&](std::stop_token token) {
        if (!budget.acquire([] { return false; }, token)) return;
        got++;
        // Only one slot circulates, so each waiter has to pass it on. Reaching 3 shows that every
        // release woke somebody who was still waiting.
        budget.release();
      });
    budget.release();
    ASSERT_TRUE(eventually([&] { return got.load() == 3; }));
    for (auto& w : waiters) w.join();
    EXPECT_EQ(budget.freeSlots, 1u);
  }
}

TEST(ThreadBudget, CloseWakesWaiters) {
  ThreadBudget budget(1);
  ASSERT_TRUE(budget.acquire([] { return false; }, {}));
  std::atomic<int> refused{0};
  std::vector<std::jthread> waiters;
  for (int i = 0; i < 2; i++)
    waiters.emplace_back([&](std::stop_token token) {
      if (!budget.acquire([] { return false; }, token)) refused++;
    });
  // Gives the waiters time to block. One that comes later finds the budget closed and is refused
  // as well, so the count is 2 either way.
  std::this_thread::sleep_for(std::chrono::milliseconds(2));
  budget.close();
  for (auto& w : waiters) w.join();
  EXPECT_EQ(refused.load(), 2);
  // Closing does not take away a slot already held. The thread's record outlives this test and
  // must not go on naming a destroyed budget.
  budget.release();
}

TEST(BudgetGuard, NullBudgetCountsAsTaken) {
  // No budget means no limit, so the guard reports success and callers need only one check.
  BudgetGuard guard(nullptr, {});
  EXPECT_TRUE(guard.acquired);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
}

TEST(BudgetGuard, HoldsSlotForItsScope) {
  ThreadBudget budget(1);
  {
    BudgetGuard guard(&budget, {});
    EXPECT_TRUE(guard.acquired);
    EXPECT_EQ(budget.freeSlots, 0u);
  }
  EXPECT_EQ(budget.freeSlots, 1u);
  EXPECT_EQ(ThreadBudget::heldBudget(), nullptr);
}

TEST(BudgetGuard, StopWhileBudgetFullGivesUp) {
  ThreadBudget budget(1);
  // Another thread must fill the budget: if this thread held the slot, the guard's acquire would
  // be a nested one and succeed.
  std::jthread holder([&] { ASSERT_TRUE(budget.acquire([] { return false; }, {})); });
  holder.join();  // the slot stays with the finished thread's record
  std::stop_source source;
  source.request_stop();
  {
    BudgetGuard guard(&budget, source.get_token());
    EXPECT_FALSE(guard.acquired);
  }
  // A guard that got no slot must not release one when it is destroyed.
  EXPECT_EQ(budget.freeSlots, 0u);
}

TEST(BudgetGuard, StopWakesAWaitingGuard) {
  for (int round = 0; round < kRounds; round++) {
    ThreadBudget budget(1);
    ASSERT_TRUE(budget.acquire([] { return false; }, {}));
    // -1 would show that the waiter never wrote a result.
    std::atomic<int> result{-1};
    std::jthread waiter([&](std::stop_token token) {
      BudgetGuard guard(&budget, token);
      result = guard.acquired ? 1 : 0;
    });
    std::this_thread::sleep_for(std::chrono::microseconds(200));
    waiter.request_stop();
    waiter.join();
    EXPECT_EQ(result.load(), 0);
    budget.release();
    EXPECT_EQ(budget.freeSlots, 1u);
  }
}

}  // namespace
