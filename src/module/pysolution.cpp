/*
 * Builds the one-line texts that describe a piece placement and a whole solution.
 */
#include "pysolution.h"

#include <sstream>

std::string placement_repr(const PyPlacement& p) {
  std::ostringstream out;
  // A stream prints a uint8_t as a character, so transformation is widened to show its number,
  // such as 255.
  out << "<Placement piece=" << p.piece_id << " pos=(" << p.x << "," << p.y << "," << p.z
      << ") trans=" << unsigned{p.transformation} << (p.is_placed ? " placed>" : " unplaced>");
  return out.str();
}

std::string solution_repr(const PySolution& s) {
  std::ostringstream out;
  out << "<Solution #" << s.solution_number;
  // Without a disassembly these fields hold only their defaults, so they are left out.
  if (s.has_disassembly) out << " level=" << s.level << " moves='" << s.moves_text << "'";
  out << " pieces=" << s.placements.size() << ">";
  return out.str();
}
