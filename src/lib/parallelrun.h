#ifndef ZARVIX_PARALLELRUN_H
#define ZARVIX_PARALLELRUN_H

#include <exception>
#include <mutex>
#include <stop_token>
#include <thread>
#include <vector>

/* Runs work(index, threadToken) once for every index below `threads`: index
 * 0 on the calling thread with an empty token, the others on threads of
 * their own, and joins them all. The first exception thrown by any of them,
 * or by the start of a thread, is kept and answered (null when none was);
 * every failure calls onFailure() first, which should stop the run so that
 * the others end soon.
 */
template <class Work, class OnFailure>
std::exception_ptr runParallel(unsigned threads, Work work, OnFailure onFailure) {
  std::mutex mutex;
  std::exception_ptr first;
  auto fail = [&] {
    {
      std::lock_guard<std::mutex> lock(mutex);
      if (!first) first = std::current_exception();
    }
    onFailure();
  };
  auto guarded = [&](unsigned index, std::stop_token token) {
    try {
      work(index, token);
    } catch (...) {
      fail();
    }
  };
  std::vector<std::jthread> workers;
  try {
    workers.reserve(threads > 1 ? threads - 1 : 0);
    for (unsigned i = 1; i < threads; i++)
      workers.emplace_back([&guarded, i](std::stop_token token) { guarded(i, token); });
  } catch (...) {
    // A thread that could not start counts as a failed worker.
    fail();
  }
  guarded(0, std::stop_token());
  for (std::jthread& w : workers) w.join();
  return first;
}

#endif
