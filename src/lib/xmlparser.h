#ifndef ZARVIX_XMLPARSER_H
#define ZARVIX_XMLPARSER_H

#include <exception>
#include <istream>
#include <string>

#include "xmltokenizer.h"

// The error of reading an XML document: syntax errors and the content
// errors that element readers report through xmlParser_c::exception.
class xmlParserException_c : public std::exception {
public:
  xmlParserException_c(const std::string& message, const std::string& state, int line, int column);
  explicit xmlParserException_c(const std::string& message);
  const char* what() const noexcept override;

private:
  std::string text;
};

// Pull reader of XML documents: the caller asks for the next event and the
// reader scans just far enough to deliver it. No namespace processing.
class xmlParser_c : public xmlTokenizer_c {
public:
  explicit xmlParser_c(std::istream& stream);
  // Reads the process's standard input.
  xmlParser_c();

  // Next start tag, end tag, text (joined across references, CDATA,
  // comments and processing instructions) or end of document.
  int next();
  // Exactly one token, references and comments included.
  int nextToken();
  // Next start tag, end tag or end of document, skipping whitespace text.
  int nextTag();
  // Makes the following nextTag() return the current event again.
  void prevTag();
  // Text of the current element, leaving the reader on its end tag.
  std::string nextText();
  // Skips the current element, leaving the reader on its end tag.
  void skipSubTree();

  void require(int type, const std::string& name);

  int getEventType() const { return type; }
  const std::string& getName() const { return name; }
  int getAttributeCount() const { return attributeCount; }

  const std::string& getAttributeName(int index) const;
  const std::string& getAttributePrefix(int index) const;
  const std::string& getAttributeValue(int index) const;
  // Empty when there is no such attribute.
  std::string getAttributeValue(const std::string& attributeName) const;

  std::string getText() const;
  // holder receives the start and the length of the characters.
  const char* getTextCharacters(int* holder) const;
  bool isWhitespace() const;
  bool isEmptyElementTag() const;
  int getDepth() const { return depth; }
  const std::string& getInputEncoding() const { return encoding; }

  void defineEntityReplacementText(const std::string& entity, const std::string& text);

private:
  bool repeat;

  const attribute_c& attributeAt(int index) const;
};

#endif
