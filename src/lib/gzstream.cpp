#include "gzstream.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

gzstreambuf::gzstreambuf() : file(nullptr), opened(false), mode(std::ios::openmode()) {
  setg(buffer + putBackSize, buffer + putBackSize, buffer + putBackSize);
}

gzstreambuf::~gzstreambuf() { close(); }

gzstreambuf* gzstreambuf::open(const char* name, std::ios::openmode openMode) {
  if (opened) return nullptr;
  if (openMode & (std::ios::ate | std::ios::app)) return nullptr;
  const bool in = (openMode & std::ios::in) != 0;
  const bool out = (openMode & std::ios::out) != 0;
  if (in == out) return nullptr;
  file = gzopen(name, in ? "rb9" : "wb9");
  if (!file) return nullptr;
  opened = true;
  mode = openMode;
  // The put area ends one byte short of the buffer, leaving room for the
  // character that an overflow adds.
  if (out) setp(buffer, buffer + (bufferSize - 1));
  return this;
}

gzstreambuf* gzstreambuf::close() {
  if (!opened) return nullptr;
  const bool flushed = sync() == 0;
  opened = false;
  setp(nullptr, nullptr);
  const bool closed = gzclose(file) == Z_OK;
  file = nullptr;
  return flushed && closed ? this : nullptr;
}

int gzstreambuf::underflow() {
  if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (!opened || !(mode & std::ios::in)) return traits_type::eof();

  // Keep the last bytes read in front, so that they can be put back.
  int putBack = static_cast<int>(gptr() - eback());
  if (putBack > putBackSize) putBack = putBackSize;
  std::memmove(buffer + (putBackSize - putBack), gptr() - putBack, putBack);

  const int count = gzread(file, buffer + putBackSize, bufferSize - putBackSize);
  // A damaged or cut-off file must not read as a shorter one: the stream
  // turns this into badbit (or rethrows, if its exception mask asks for it).
  if (count < 0 || (count == 0 && !cleanEnd()))
    throw std::ios_base::failure("gzip data damaged or truncated");
  if (count == 0) return traits_type::eof();

  setg(buffer + (putBackSize - putBack), buffer + putBackSize, buffer + putBackSize + count);
  return traits_type::to_int_type(*gptr());
}

bool gzstreambuf::cleanEnd() const {
  int error = Z_OK;
  gzerror(file, &error);
  return error == Z_OK;
}

bool gzstreambuf::flushBuffer() {
  const int count = static_cast<int>(pptr() - pbase());
  const bool written = count == 0 || gzwrite(file, pbase(), count) == count;
  pbump(-count);
  return written;
}

int gzstreambuf::overflow(int c) {
  if (!opened || !(mode & std::ios::out)) return traits_type::eof();
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  if (!flushBuffer()) return traits_type::eof();
  return traits_type::not_eof(c);
}

int gzstreambuf::sync() {
  if (pptr() && pptr() > pbase() && !flushBuffer()) return -1;
  return 0;
}

gzstreambase::gzstreambase(const char* name, std::ios::openmode mode) {
  init(&buf);
  open(name, mode);
}

gzstreambase::~gzstreambase() { buf.close(); }

void gzstreambase::open(const char* name, std::ios::openmode mode) {
  if (!buf.open(name, mode)) clear(rdstate() | std::ios::badbit);
}

void gzstreambase::close() {
  if (buf.is_open() && !buf.close()) clear(rdstate() | std::ios::badbit);
}

// The istream and ostream constructors reset the stream state, so a failed
// open is marked again afterwards.
igzstream::igzstream(const char* name, std::ios::openmode mode)
    : gzstreambase(name, mode), std::istream(&buf) {
  if (!buf.is_open()) setstate(std::ios::badbit);
}

ogzstream::ogzstream(const char* name, std::ios::openmode mode)
    : gzstreambase(name, mode), std::ostream(&buf) {
  if (!buf.is_open()) setstate(std::ios::badbit);
}

void ogzstream::closeOrThrow() {
  if (!buf.is_open()) throw std::runtime_error("gzip file not open");
  close();
  if (bad()) throw std::runtime_error("gzip write failed");
}

std::unique_ptr<std::istream> openGzFile(const char* name) {
  auto compressed = std::make_unique<igzstream>(name, std::ios::in);
  if (compressed->rdbuf()->is_open()) return compressed;
  compressed.reset();

  auto plain = std::make_unique<std::ifstream>(name, std::ios::in);
  if (plain->is_open()) return plain;
  return nullptr;
}

std::unique_ptr<std::istream> openGzFile(const std::filesystem::path& name) {
  return openGzFile(name.c_str());
}
