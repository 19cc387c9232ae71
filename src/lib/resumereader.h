#ifndef ZARVIX_RESUMEREADER_H
#define ZARVIX_RESUMEREADER_H

#include <cstddef>
#include <cstdint>

/* A cursor over the text of a saved search position, shared by the solvers'
 * setPosition. Numbers read as strtol, strtoull and strtod read them (so
 * white space before a number is passed over). Every value needs at least
 * one character, so a count above remaining() cannot be met: checking that
 * keeps a damaged text from making a reader loop or allocate without end.
 */
class resumeReader_c {
public:
  explicit resumeReader_c(const char* text);

  bool atEnd() const { return at >= length; }
  size_t remaining() const { return atEnd() ? 0 : length - at; }

  /* The number at the cursor, which moves past it; false, with the cursor
   * left where it is, when none stands there.
   */
  bool read(long& value);
  bool read(uint64_t& value);
  bool read(double& value);

  /* As read, but a value that does not convert reads as 0 and leaves the
   * cursor where it is; false only at the end of the text.
   */
  template <class T>
  bool readOrZero(T& value) {
    if (atEnd()) return false;
    if (!read(value)) value = 0;
    return true;
  }

  /* Passes over spaces, tabs and line ends. */
  void skipSpace();

  /* Moves to the next `c` at or after the cursor (to the end without one)
   * and steps over it.
   */
  void passNext(char c);

private:
  const char* text;
  size_t length;
  size_t at;

  template <class T, class Convert>
  bool convert(T& value, Convert f);
};

#endif
