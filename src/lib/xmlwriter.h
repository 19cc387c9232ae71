#ifndef ZARVIX_XMLWRITER_H
#define ZARVIX_XMLWRITER_H

#include <exception>
#include <ostream>
#include <string>
#include <vector>

// Thrown when the calls to the writer come in an order that does not make
// a well-formed document.
class xmlWriterException_c : public std::exception {
public:
  explicit xmlWriterException_c(const std::string& message);
  ~xmlWriterException_c() override;
  const char* what() const noexcept override;

private:
  std::string message;
};

// Streaming writer of indented XML: one blank of indentation per open
// element, one tag per line, content on the line of its element.
class xmlWriter_c {
public:
  // Writes the XML declaration at once.
  explicit xmlWriter_c(std::ostream& stream);

  // Throws "Not all tags were closed" when elements are still open, unless
  // another exception is already propagating.
  ~xmlWriter_c() noexcept(false);

  xmlWriter_c(const xmlWriter_c&) = delete;
  xmlWriter_c& operator=(const xmlWriter_c&) = delete;

  void newTag(const std::string& name);

  void newAttrib(const std::string& attrib, const std::string& value);
  void newAttrib(const std::string& attrib, unsigned long value);
  void newAttrib(const std::string& attrib, long value);

  void endTag(const std::string& name);

  void addContent(const std::string& text);
  void addContent(unsigned long value);
  void addContent(long value);
  // Opens the content and returns the stream; what the caller writes
  // through it is not escaped.
  std::ostream& addContent();

  // The position of the first byte of text that an XML 1.0 document cannot
  // hold (a control character other than tab, line feed and carriage
  // return), or npos.
  static size_t unrepresentable(const std::string& text);

private:
  enum writerState { BETWEEN_ELEMENTS, IN_START_TAG, IN_CONTENT };

  std::ostream& stream;
  std::vector<std::string> openTags;
  writerState state;
  int uncaughtOnEntry;

  void requireStartTag() const;
  void requireContentAllowed() const;
  void beginContent();
  void writeIndent(size_t depth);
  // Text values with a byte that no reader could give back fail a check
  // before anything is written.
  static void requireRepresentable(const std::string& text);
  void writeEscaped(const std::string& text);
};

#endif
