/*
 * Writes an XML document straight to the stream, while a state and a stack of open names decide
 * which call may come next. newTag leaves its start tag unfinished so that attributes can follow;
 * the first child, the first content or endTag completes it. Content and child elements exclude
 * each other within one element, so a call that would mix them throws. Elements are ended by name,
 * innermost first, and all of them before the writer is destroyed.
 */
#include "xmlwriter.h"

#include <source_location>

#include "assertion.h"

xmlWriterException_c::xmlWriterException_c(const std::string& message) : message(message) {}

xmlWriterException_c::~xmlWriterException_c() = default;

const char* xmlWriterException_c::what() const noexcept { return message.c_str(); }

// The count of exceptions in flight is taken here so that the destructor can tell one that began
// during the writer's life from one that was already propagating.
xmlWriter_c::xmlWriter_c(std::ostream& stream)
    : stream(stream), state(BETWEEN_ELEMENTS), uncaughtOnEntry(std::uncaught_exceptions()) {
  stream << "<?xml version=\"1.0\"?>\n";
}

xmlWriter_c::~xmlWriter_c() noexcept(false) {
  // A save that fails half-way leaves elements open; throwing then would
  // end the process, so the unfinished document is left as written.
  if (!openTags.empty() && std::uncaught_exceptions() <= uncaughtOnEntry)
    throw xmlWriterException_c("Not all tags were closed");
}

void xmlWriter_c::newTag(const std::string& name) {
  if (state == IN_CONTENT) throw xmlWriterException_c("Try to add a new node into a node with content...");
  // Still unfinished only if this is the parent's first child; a later sibling finds it completed.
  if (state == IN_START_TAG) stream << ">\n";
  // Measured before the push, so the root gets no blank and its child gets one.
  writeIndent(openTags.size());
  openTags.push_back(name);
  stream << '<' << name;
  state = IN_START_TAG;
}

void xmlWriter_c::requireStartTag() const {
  if (state != IN_START_TAG) throw xmlWriterException_c("Try to add attribute but not in node");
}

void xmlWriter_c::newAttrib(const std::string& attrib, const std::string& value) {
  requireStartTag();
  requireRepresentable(value);
  stream << ' ' << attrib << "=\"";
  writeEscaped(value);
  stream << '"';
}

void xmlWriter_c::newAttrib(const std::string& attrib, unsigned long value) {
  requireStartTag();
  stream << ' ' << attrib << "=\"" << value << '"';
}

void xmlWriter_c::newAttrib(const std::string& attrib, long value) {
  requireStartTag();
  stream << ' ' << attrib << "=\"" << value << '"';
}

// An element "a" ends as <a/> when nothing was put into it, as <a>5</a> after the content 5, and
// on a line of its own after child elements.
void xmlWriter_c::endTag(const std::string& name) {
  if (openTags.empty()) throw xmlWriterException_c("Try to close tag, but no tag is open");
  if (openTags.back() != name) throw xmlWriterException_c("Try to close tag with wrong name");
  switch (state) {
    case IN_START_TAG:
      stream << "/>\n";
      break;
    case IN_CONTENT:
      stream << "</" << name << ">\n";
      break;
    case BETWEEN_ELEMENTS:
      // The element being closed is still on the stack; without the minus one its end tag would
      // stand one blank right of its start tag.
      writeIndent(openTags.size() - 1);
      stream << "</" << name << ">\n";
      break;
  }
  openTags.pop_back();
  // This is now the parent's state: it may take more children or be ended, but accepts neither
  // attributes nor content.
  state = BETWEEN_ELEMENTS;
}

void xmlWriter_c::requireContentAllowed() const {
  if (state == BETWEEN_ELEMENTS)
    throw xmlWriterException_c("Try to add content to a node, where it is not allowed");
}

// Only the first call for an element writes the '>', so several pieces of content follow each
// other without a gap.
void xmlWriter_c::beginContent() {
  requireContentAllowed();
  if (state == IN_START_TAG) stream << '>';
  state = IN_CONTENT;
}

void xmlWriter_c::addContent(const std::string& text) {
  requireContentAllowed();
  // Checked ahead of beginContent, which already writes to the stream and changes the state.
  requireRepresentable(text);
  beginContent();
  writeEscaped(text);
}

void xmlWriter_c::addContent(unsigned long value) {
  beginContent();
  stream << value;
}

void xmlWriter_c::addContent(long value) {
  beginContent();
  stream << value;
}

std::ostream& xmlWriter_c::addContent() {
  beginContent();
  return stream;
}

void xmlWriter_c::writeIndent(size_t depth) {
  for (size_t i = 0; i < depth; i++) stream << ' ';
}

size_t xmlWriter_c::unrepresentable(const std::string& text) {
  for (size_t i = 0; i < text.size(); i++) {
    // Where char is signed, the bytes of multi-byte UTF-8 characters are negative and would pass
    // for control characters without this conversion.
    const unsigned char c = text[i];
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') return i;
  }
  return std::string::npos;
}

void xmlWriter_c::requireRepresentable(const std::string& text) {
  if (unrepresentable(text) != std::string::npos)
    zx_te("text holds a control character that XML 1.0 cannot represent", std::source_location::current());
}

// One routine serves attribute values and content, so quotes are replaced in both although only
// attribute values need it.
void xmlWriter_c::writeEscaped(const std::string& text) {
  for (char c : text) {
    switch (c) {
      case '&': stream << "&amp;"; break;
      case '<': stream << "&lt;"; break;
      case '>': stream << "&gt;"; break;
      case '"': stream << "&quot;"; break;
      case '\'': stream << "&apos;"; break;
      default: stream << c; break;
    }
  }
}
