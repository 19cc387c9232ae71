#include "disassembler_0.h"

#include <utility>

#include "disassemblerhashes.h"
#include "disassemblernode.h"
#include "movementanalysator.h"

std::unique_ptr<separation_c> disassembler_0_c::disassemble_rec(const std::vector<unsigned int>& pieces,
                                                                disassemblerNode_c* start) {
  // Three levels are remembered: the one before the current, the current
  // and the next. The queues hold no references; the sets do.
  nodeHash sets[3];
  unsigned int oldSet = 0, curSet = 1, newSet = 2;
  std::vector<disassemblerNode_c*> current, next;
  size_t front = 0;

  sets[curSet].insert(start);
  current.push_back(start);

  for (;;) {
    while (front < current.size()) {
      disassemblerNode_c* node = current[front++];
      analysator().init_find(node, pieces);
      while (disassemblerNode_c* found = analysator().find()) {
        const disassemblerNodeRef s(found);
        const bool isNew =
            !sets[oldSet].contains(s.get()) && !sets[curSet].contains(s.get()) && !sets[newSet].insert(s.get());
        // The first separating arrangement decides; no other is tried.
        if (isNew && s->is_separation()) return checkSubproblems(s.get(), pieces);
        if (isNew) next.push_back(s.get());
      }
    }

    sets[oldSet].clear();
    const unsigned int cleared = oldSet;
    oldSet = curSet;
    curSet = newSet;
    newSet = cleared;
    std::swap(current, next);
    next.clear();
    front = 0;
    if (current.empty()) return {};
  }
}
