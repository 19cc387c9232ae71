#ifndef ZARVIX_ASSEMBLYTASKPOOL_H
#define ZARVIX_ASSEMBLYTASKPOOL_H

#include "threadbudget.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <stop_token>
#include <utility>
#include <vector>

/* The first-in first-out pool of the subtree tasks of one parallel search,
 * shared by its worker threads. Tasks are only ever moved, never copied.
 *
 * The owner builds it empty with its budget set, seeds it before any worker
 * starts, lets the workers loop in runTasks (each true answer of pop_task
 * owes exactly one finishTask, which runTasks pays), and drains it after
 * every worker has joined. A stop request on the search token wakes
 * waiters only through notifyAll(), which the owner registers as a stop
 * callback.
 */
template <class T>
class AssemblyTaskPool {
public:
  std::mutex mutex;
  std::condition_variable_any cv;
  std::deque<T> tasks;
  uint32_t active = 0;
  uint32_t waiting = 0;
  std::atomic<bool> closed{false};
  ThreadBudget* budget = nullptr;

  /* Resets the pool and fills it; wakes nobody. */
  void seed(std::vector<T> initial) {
    std::lock_guard<std::mutex> lock(mutex);
    tasks.clear();
    active = 0;
    waiting = 0;
    closed.store(false);
    for (T& t : initial) tasks.push_back(std::move(t));
  }

  /* Hands the next task to a worker; false means the worker has nothing more
   * to do. After a true answer the thread holds a slot of the pool's budget.
   */
  bool pop_task(T& out, std::stop_token searchToken, std::stop_token threadToken) {
    auto stopped = [&] {
      return closed.load() || searchToken.stop_requested() || threadToken.stop_requested();
    };
    for (;;) {
      std::unique_lock<std::mutex> lock(mutex);
      ++waiting;
      cv.wait(lock, threadToken, [&] { return !tasks.empty() || active == 0 || stopped(); });
      --waiting;
      if (stopped() || tasks.empty()) {
        if (budget != nullptr) budget->release();
        return false;
      }
      if (budget != nullptr && ThreadBudget::heldBudget() != budget && !takeFreeSlot()) {
        lock.unlock();
        if (!budget->acquire(stopped, threadToken)) return false;
        lock.lock();
        if (tasks.empty() || stopped()) {
          budget->release();
          if (stopped() || active == 0) return false;
          continue;
        }
      }
      out = std::move(tasks.front());
      tasks.pop_front();
      ++active;
      return true;
    }
  }

  /* One worker's loop: search(task) for every task it is handed, each
   * finished with (finishTask) also when search throws.
   */
  template <class Search>
  void runTasks(std::stop_token searchToken, std::stop_token threadToken, Search search) {
    T task;
    while (pop_task(task, searchToken, threadToken)) {
      try {
        search(task);
      } catch (...) {
        finishTask();
        throw;
      }
      finishTask();
    }
  }

  /* Appends tasks and wakes every waiter; answers how many were added. */
  std::size_t push_tasks(std::vector<T> more) {
    std::size_t added = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (closed.load() || more.empty()) return 0;
      for (T& t : more) tasks.push_back(std::move(t));
      added = more.size();
    }
    cv.notify_all();
    return added;
  }

  /* Reports one handed-out task as finished with. */
  void task_done() {
    std::lock_guard<std::mutex> lock(mutex);
    if (active > 0) --active;
    if (active == 0 && tasks.empty()) cv.notify_all();
  }

  /* Gives the caller's budget slot back, then task_done(). */
  void finishTask() {
    if (budget != nullptr) budget->release();
    task_done();
  }

  /* Moves every queued task out, front first. */
  std::vector<T> drain() {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<T> out;
    out.reserve(tasks.size());
    while (!tasks.empty()) {
      out.push_back(std::move(tasks.front()));
      tasks.pop_front();
    }
    return out;
  }

  /* Threads waiting inside pop_task. */
  uint32_t waitingThreads() {
    std::lock_guard<std::mutex> lock(mutex);
    return waiting;
  }

  /* Tasks queued and not handed out. */
  std::size_t queuedTasks() {
    std::lock_guard<std::mutex> lock(mutex);
    return tasks.size();
  }

  /* Wakes every waiter of the pool and of its budget, so that they look at
   * the search token again. Each mutex is taken first, so a waiter between
   * its test and its sleep cannot miss the wake-up.
   */
  void notifyAll() {
    { std::lock_guard<std::mutex> lock(mutex); }
    cv.notify_all();
    if (budget != nullptr) {
      { std::lock_guard<std::mutex> lock(budget->mutex); }
      budget->cv.notify_all();
    }
  }

private:
  /* With the pool's mutex held: takes a slot of the budget without waiting,
   * when the thread holds none and one is free.
   */
  bool takeFreeSlot() {
    std::lock_guard<std::mutex> lock(budget->mutex);
    ThreadBudget*& held = ThreadBudget::heldBudget();
    if (held == budget) return true;
    if (held != nullptr || budget->closed || budget->freeSlots == 0) return false;
    --budget->freeSlots;
    held = budget;
    return true;
  }
};

#endif
