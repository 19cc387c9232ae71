/*
 * Reads numbers off a text in order: the typed reads hand a C conversion function to convert,
 * which moves the cursor to where that function stopped, while skipSpace and passNext cross the
 * text between numbers.
 */
#include "resumereader.h"

#include <cstdlib>
#include <cstring>

resumeReader_c::resumeReader_c(const char* text) : text(text), length(std::strlen(text)), at(0) {}

template <class T, class Convert>
bool resumeReader_c::convert(T& value, Convert f) {
  // passNext may have stepped past the end.
  if (atEnd()) return false;
  const char* start = text + at;
  char* end = nullptr;
  value = f(start, &end);
  if (end == start) return false;
  at = end - text;
  return true;
}

bool resumeReader_c::read(long& value) {
  return convert(value, [](const char* s, char** e) { return std::strtol(s, e, 10); });
}

bool resumeReader_c::read(uint64_t& value) {
  return convert(value, [](const char* s, char** e) { return std::strtoull(s, e, 10); });
}

bool resumeReader_c::read(double& value) {
  return convert(value, [](const char* s, char** e) { return std::strtod(s, e); });
}

void resumeReader_c::skipSpace() {
  while (!atEnd() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) at++;
}

void resumeReader_c::passNext(char c) {
  if (!atEnd()) {
    const char* found = std::strchr(text + at, c);
    at = found != nullptr ? size_t(found - text) : length;
  }
  // Without a match the cursor becomes length + 1, say 6 in a text of 5 characters, so atEnd has
  // to compare with >=.
  at++;
}
