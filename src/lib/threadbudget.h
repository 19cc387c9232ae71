#ifndef ZARVIX_THREADBUDGET_H
#define ZARVIX_THREADBUDGET_H

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <stop_token>

/* A counted set of slots that limits how many solver threads run at once
 * across the searches that share it, nested searches included. A thread
 * holds at most one slot of at most one budget at a time; heldBudget() tells
 * which.
 */
class ThreadBudget {
public:
  std::mutex mutex;
  std::condition_variable_any cv;
  uint32_t freeSlots;
  bool closed;

  /* A budget of `slots` threads; at least 1 lets a search under it progress. */
  explicit ThreadBudget(uint32_t slots);

  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  /* Takes one slot for the calling thread, waiting while none is free.
   * `abort` is evaluated under the budget's mutex. True when the thread now
   * holds a slot of this budget (or held one already).
   */
  template <class Abort>
  bool acquire(Abort abort, std::stop_token token);

  /* Gives the calling thread's slot back when it holds one of this budget. */
  void release();

  /* Hands out no further slot and wakes every waiter. */
  void close();

  /* The budget whose slot the calling thread holds, null when none. */
  static ThreadBudget*& heldBudget();
};

/* Holds one slot of a budget for the length of a scope. */
class BudgetGuard {
public:
  ThreadBudget* budget;
  bool acquired;

  BudgetGuard(ThreadBudget* budget, std::stop_token token);
  ~BudgetGuard();

  BudgetGuard(const BudgetGuard&) = delete;
  BudgetGuard& operator=(const BudgetGuard&) = delete;
};

template <class Abort>
bool ThreadBudget::acquire(Abort abort, std::stop_token token) {
  // The held slot is the calling thread's own record: no lock guards it.
  if (heldBudget() != nullptr) return heldBudget() == this;
  std::unique_lock<std::mutex> lock(mutex);
  cv.wait(lock, token, [&] { return closed || freeSlots > 0 || abort() || token.stop_requested(); });
  if (closed || abort() || token.stop_requested()) {
    // The wake-up this thread may have consumed goes to another waiter.
    const bool slotsFree = freeSlots > 0;
    lock.unlock();
    if (slotsFree) cv.notify_one();
    return false;
  }
  if (freeSlots == 0) return false;
  --freeSlots;
  heldBudget() = this;
  return true;
}

#endif
