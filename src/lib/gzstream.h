#ifndef ZARVIX_GZSTREAM_H
#define ZARVIX_GZSTREAM_H

#include <zlib.h>

#include <filesystem>
#include <iostream>
#include <memory>

// Stream buffer over a zlib gzip file, for reading or for writing.
class gzstreambuf : public std::streambuf {
public:
  gzstreambuf();
  ~gzstreambuf() override;

  gzstreambuf(const gzstreambuf&) = delete;
  gzstreambuf& operator=(const gzstreambuf&) = delete;

  bool is_open() const { return opened; }
  gzstreambuf* open(const char* name, std::ios::openmode mode);
  // Flushes and closes; a null result means that the flush or the close
  // of the zlib file failed.
  gzstreambuf* close();

  int overflow(int c) override;
  int underflow() override;
  int sync() override;

private:
  static constexpr int bufferSize = 303;
  static constexpr int putBackSize = 4;

  gzFile file;
  char buffer[bufferSize];
  bool opened;
  std::ios::openmode mode;

  bool flushBuffer();
  // After a read of nothing: false when zlib saw damaged or cut-off data.
  bool cleanEnd() const;
};

class gzstreambase : virtual public std::ios {
public:
  gzstreambase(const char* name, std::ios::openmode mode);
  ~gzstreambase() override;

  void open(const char* name, std::ios::openmode mode);
  void close();
  gzstreambuf* rdbuf() { return &buf; }

protected:
  gzstreambuf buf;
};

class igzstream : public gzstreambase, public std::istream {
public:
  explicit igzstream(const char* name, std::ios::openmode mode = std::ios::in);
  gzstreambuf* rdbuf() { return gzstreambase::rdbuf(); }
};

class ogzstream : public gzstreambase, public std::ostream {
public:
  explicit ogzstream(const char* name, std::ios::openmode mode = std::ios::out);
  gzstreambuf* rdbuf() { return gzstreambase::rdbuf(); }

  // Writes out everything and closes the file; throws std::runtime_error
  // when the file was not open or a write, the flush or the close failed,
  // so that a full disk is not mistaken for a saved file.
  void closeOrThrow();
};

// Opens a file for reading, gzip-compressed or plain; empty when it cannot
// be opened at all.
std::unique_ptr<std::istream> openGzFile(const char* name);
std::unique_ptr<std::istream> openGzFile(const std::filesystem::path& name);

#endif
