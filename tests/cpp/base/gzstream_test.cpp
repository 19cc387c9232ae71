/*
 * Tests the gzip streams on real files: round trips, exchange with the system's gzip program, cut
 * files, plain input, put-back, refused open modes and failed writes. Each test works in its own
 * directory, which is created before it and removed afterwards. A writer must be closed before its
 * file is read, so writers sit in inner blocks or are closed explicitly.
 */
#include "gzstream.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class GzStream : public ::testing::Test {
protected:
  void SetUp() override {
    // Process id and test name together keep runs that happen at the same time apart.
    dir = fs::temp_directory_path() / ("zx_gz_" + std::to_string(::getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  static std::string readPlain(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    // The empty braces make the end-of-stream iterator.
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void writePlain(const fs::path& p, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the file is complete when the
    // call returns.
    std::ofstream(p, std::ios::binary) << text;
  }
  static std::string readAll(std::istream& in) {
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  // Longer than several buffers, with every byte value, so refills and
  // binary data are both exercised.
  static std::string sample() {
    std::string s;
    // As 7 is odd, each full run of 256 steps gives every byte value once, and i / 256 shifts the
    // next run by one: i = 0 gives 0 and i = 256 gives 1.
    for (int i = 0; i < 5000; ++i) s.push_back(static_cast<char>((i * 7 + i / 256) & 0xff));
    return s;
  }

  fs::path dir;
};

TEST_F(GzStream, WrittenFileIsGzipThatReadsBackUnchanged) {
  const fs::path file = dir / "data.gz";
  const std::string text = sample();
  {
    ogzstream out(file.c_str());
    ASSERT_TRUE(out.good());
    out << text;
    out.closeOrThrow();
  }
  const std::string raw = readPlain(file);
  ASSERT_GE(raw.size(), 2u);
  // A gzip file begins with the bytes 1f 8b.
  EXPECT_EQ(static_cast<unsigned char>(raw[0]), 0x1f);
  EXPECT_EQ(static_cast<unsigned char>(raw[1]), 0x8b);
  EXPECT_LT(raw.size(), text.size()) << "level 9 should compress this repetitive sample";

  const fs::path unpacked = dir / "unpacked";
  // An independent program unpacks the file, since a fault shared by ogzstream and igzstream would
  // not show in a round trip between them.
  const std::string command = "gzip -dc '" + file.string() + "' > '" + unpacked.string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(readPlain(unpacked), text);

  igzstream in(file.c_str());
  ASSERT_TRUE(in.good());
  EXPECT_EQ(readAll(in), text);
}

TEST_F(GzStream, ReadsWhatSystemGzipWrote) {
  const fs::path plain = dir / "sample";
  const std::string text = sample();
  writePlain(plain, text);
  // gzip replaces the file with one whose name ends in .gz, hence the name opened next.
  ASSERT_EQ(std::system(("gzip -9 '" + plain.string() + "'").c_str()), 0);
  igzstream in((plain.string() + ".gz").c_str());
  ASSERT_TRUE(in.good());
  EXPECT_EQ(readAll(in), text);
}

TEST_F(GzStream, TruncatedFileSetsBadbitInsteadOfReadingShort) {
  const fs::path file = dir / "cut.gz";
  {
    ogzstream out(file.c_str());
    out << sample() << sample();
    out.closeOrThrow();
  }
  const std::string raw = readPlain(file);
  // Half of the file keeps the gzip header, so opening still succeeds, but it loses the end of the
  // data and the trailer with checksum and length.
  writePlain(file, raw.substr(0, raw.size() / 2));

  igzstream in(file.c_str());
  ASSERT_TRUE(in.good());
  std::string got;
  char c;
  while (in.get(c)) got.push_back(c);
  // A normal end of input sets only eofbit and failbit, so badbit is what tells a cut file from a
  // complete one.
  EXPECT_TRUE(in.bad());
  EXPECT_LT(got.size(), 2 * sample().size());

  igzstream throwing(file.c_str());
  // With badbit in the exception mask the same damage has to arrive as an exception during
  // reading.
  throwing.exceptions(std::ios::badbit);
  EXPECT_THROW(while (throwing.get(c)) {}, std::ios_base::failure);
}

TEST_F(GzStream, OpenGzFileReadsPlainAndCompressedFiles) {
  const fs::path plain = dir / "plain.xml";
  writePlain(plain, "<?xml version=\"1.0\"?>\n<puzzle/>\n");
  auto in = openGzFile(plain);
  ASSERT_TRUE(in);
  EXPECT_EQ(readAll(*in), "<?xml version=\"1.0\"?>\n<puzzle/>\n");

  const fs::path packed = dir / "packed.gz";
  {
    // Closed by its destructor at the end of the block, which must write out the remaining data
    // before the file is opened again.
    ogzstream out(packed.c_str());
    out << "compressed text";
  }
  auto in2 = openGzFile(packed.c_str());
  ASSERT_TRUE(in2);
  EXPECT_EQ(readAll(*in2), "compressed text");
}

TEST_F(GzStream, OpenGzFileOnMissingFileIsEmpty) {
  EXPECT_FALSE(openGzFile(dir / "does-not-exist"));
  EXPECT_FALSE(openGzFile((dir / "no" / "such" / "dir").c_str()));
}

TEST_F(GzStream, PutBackAfterRefill) {
  const fs::path file = dir / "putback.gz";
  const std::string text = sample();
  {
    ogzstream out(file.c_str());
    out << text;
  }
  igzstream in(file.c_str());
  // Read past the first buffer fill so that the next read refills it.
  std::string head(299, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  ASSERT_EQ(in.gcount(), 299);
  ASSERT_EQ(in.get(), static_cast<unsigned char>(text[299]));
  // 300 characters have been read, so four steps back lead to position 296, where the comparison
  // below starts. They reach behind the last character fetched, so a refill has to keep some
  // earlier ones.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(in.unget()) << "put-back " << i;
  std::string rest(8, '\0');
  in.read(rest.data(), 8);
  EXPECT_EQ(rest, text.substr(296, 8));
}

TEST_F(GzStream, RefusedModesLeaveTheFileAlone) {
  const fs::path file = dir / "keep.txt";
  writePlain(file, "original");
  const std::ios::openmode refused[] = {
      std::ios::in | std::ios::out,
      std::ios::out | std::ios::app,
      std::ios::out | std::ios::ate,
      std::ios::in | std::ios::ate,
      std::ios::binary,
  };
  for (auto mode : refused) {
    gzstreambuf buf;
    EXPECT_EQ(buf.open(file.c_str(), mode), nullptr) << "mode " << static_cast<int>(mode);
    EXPECT_FALSE(buf.is_open());
    // Closing a buffer that never opened reports failure with null.
    EXPECT_EQ(buf.close(), nullptr);
  }
  // Opening for writing could have truncated the file or added to it, so the unchanged text shows
  // that each mode was refused before the file was touched.
  EXPECT_EQ(readPlain(file), "original");

  igzstream in(file.c_str(), std::ios::in | std::ios::out);
  // A constructor cannot return null, so the stream reports the refused mode through badbit.
  EXPECT_TRUE(in.bad());
}

TEST_F(GzStream, SecondOpenOnOpenBufferFails) {
  gzstreambuf buf;
  ASSERT_EQ(buf.open((dir / "a.gz").c_str(), std::ios::out), &buf);
  EXPECT_EQ(buf.open((dir / "b.gz").c_str(), std::ios::out), nullptr);
  // The failed second open must leave the first file open, so this close still succeeds; b.gz must
  // not even be created.
  EXPECT_EQ(buf.close(), &buf);
  EXPECT_FALSE(fs::exists(dir / "b.gz"));
}

TEST_F(GzStream, ReadingAWriteBufferAndWritingAReadBufferFail) {
  const fs::path file = dir / "dir.gz";
  gzstreambuf writer;
  ASSERT_TRUE(writer.open(file.c_str(), std::ios::out));
  EXPECT_EQ(writer.sgetc(), std::char_traits<char>::eof());
  writer.close();

  gzstreambuf reader;
  ASSERT_TRUE(reader.open(file.c_str(), std::ios::in));
  EXPECT_EQ(reader.sputc('x'), std::char_traits<char>::eof());
}

TEST_F(GzStream, FailedWriteIsReportedOnClose) {
  // On Linux this device can be opened but fails writes as if the disk were full. Buffered data
  // may hide that until the close, which therefore has to report it.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
  ogzstream out("/dev/full");
  ASSERT_TRUE(out.good());
  out << sample();
  EXPECT_THROW(out.closeOrThrow(), std::runtime_error);
}

TEST_F(GzStream, CloseOrThrowOnUnopenedStreamThrows) {
  // The parent directory does not exist, so the open fails, and closing must report that too
  // instead of passing as a finished write.
  ogzstream out((dir / "missing" / "x.gz").c_str());
  EXPECT_TRUE(out.bad());
  EXPECT_THROW(out.closeOrThrow(), std::runtime_error);
}

}  // namespace
