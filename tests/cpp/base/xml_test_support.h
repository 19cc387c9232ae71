#ifndef ZARVIX_XML_TEST_SUPPORT_H
#define ZARVIX_XML_TEST_SUPPORT_H

#include <functional>
#include <sstream>
#include <string>

#include "xmlparser.h"

namespace xmltest {

// Reads the document with next() until its end.
inline void readAll(xmlParser_c& parser) {
  for (int guard = 0; guard < 100000 && parser.next() != xmlParser_c::END_DOCUMENT; guard++) {
  }
}

// Reads the document with nextToken() until its end.
inline void readAllTokens(xmlParser_c& parser) {
  for (int guard = 0; guard < 100000 && parser.nextToken() != xmlParser_c::END_DOCUMENT; guard++) {
  }
}

// The text of the xmlParserException_c that driving the reader over the
// document throws, or "no error".
inline std::string errorOf(const std::string& document,
                           const std::function<void(xmlParser_c&)>& drive = readAll) {
  std::istringstream in(document);
  xmlParser_c parser(in);
  try {
    drive(parser);
  } catch (const xmlParserException_c& e) {
    return e.what();
  }
  return "no error";
}

inline std::string parserError(const std::string& message, const std::string& state, int line,
                               int column) {
  return "xml Parser Exception : " + message + " in state: " + state +
         " at position: " + std::to_string(line) + "; " + std::to_string(column);
}

// One line per token that nextToken() delivers: the type's name, and the
// name and text where the event has them.
inline std::string tokens(const std::string& document) {
  std::istringstream in(document);
  xmlParser_c parser(in);
  std::string result;
  for (int guard = 0; guard < 1000; guard++) {
    const int type = parser.nextToken();
    result += xmlParser_c::state(type);
    if (!parser.getName().empty()) result += " name=" + parser.getName();
    if (!parser.getText().empty()) result += " text=" + parser.getText();
    result += "\n";
    if (type == xmlParser_c::END_DOCUMENT) break;
  }
  return result;
}

}  // namespace xmltest

#endif
