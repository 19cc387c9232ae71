/*
 * Turns the position found by the XML writer's check into an error that names the character, such
 * as U+0007 for the byte 7.
 */
#include "filetext.h"

#include <cstdio>
#include <stdexcept>

#include "xmlwriter.h"

void require_file_text(const std::string& text) {
  const size_t at = xmlWriter_c::unrepresentable(text);
  if (at == std::string::npos) return;
  // Six characters and the terminator take seven bytes.
  char code[8];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned char>(text[at]));
  throw std::invalid_argument(std::string("Text contains the control character ") + code +
                              ", which a puzzle file cannot hold");
}
