/*
 * Counts free slots under a mutex and notes the held budget per thread, so a slot must be released
 * on the thread that acquired it.
 */
#include "threadbudget.h"

ThreadBudget::ThreadBudget(uint32_t slots) : freeSlots(slots), closed(false) {}

ThreadBudget*& ThreadBudget::heldBudget() {
  thread_local ThreadBudget* held = nullptr;
  return held;
}

void ThreadBudget::release() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    // A thread holding no slot of this budget leaves the count unchanged, so a repeated release
    // adds nothing.
    if (heldBudget() != this) return;
    heldBudget() = nullptr;
    ++freeSlots;
  }
  cv.notify_one();
}

void ThreadBudget::close() {
  std::lock_guard<std::mutex> lock(mutex);
  closed = true;
  cv.notify_all();
}

BudgetGuard::BudgetGuard(ThreadBudget* b, std::stop_token token) : budget(b), acquired(true) {
  if (budget == nullptr) return;
  acquired = budget->acquire([token] { return token.stop_requested(); }, token);
}

BudgetGuard::~BudgetGuard() {
  if (budget != nullptr && acquired) budget->release();
}
