#ifndef ZARVIX_ELEMENTPOOL_H
#define ZARVIX_ELEMENTPOOL_H

#include <algorithm>
#include <cstddef>
#include <new>
#include <vector>

// Storage for the elements of one kind of one mesh. A mesh makes hundreds
// of thousands of small elements and walks them in about the order it made
// them, so slots come from large blocks in order; the slot of a removed
// element is used again first. Slots never move.
template <class T>
class elementPool {
public:
  elementPool() = default;
  elementPool(const elementPool&) = delete;
  elementPool& operator=(const elementPool&) = delete;
  // The elements in the slots must have been destroyed.
  ~elementPool() {
    for (void* b : blocks) ::operator delete(b);
  }

  // Room for one T, to be constructed by the caller.
  void* allocate() {
    if (!freed.empty()) {
      void* slot = freed.back();
      freed.pop_back();
      return slot;
    }
    if (used == capacity) grow();
    return static_cast<char*>(blocks.back()) + sizeof(T) * used++;
  }
  // Destroys the element and keeps its slot for the next one.
  void destroy(T* element) {
    element->~T();
    freed.push_back(element);
  }

private:
  static constexpr size_t FIRST_BLOCK = 64, LARGEST_BLOCK = 65536;

  void grow() {
    capacity = capacity ? std::min(2 * capacity, LARGEST_BLOCK) : FIRST_BLOCK;
    blocks.push_back(::operator new(capacity * sizeof(T)));
    used = 0;
  }

  std::vector<void*> blocks;
  std::vector<void*> freed;
  size_t used = 0, capacity = 0;
};

#endif
