/*
 * Turns the token stream of xmlTokenizer_c into the events that callers pull. next() and
 * nextToken() clear the text buffer, set the mode flag token and call scanToken(); nextTag(),
 * nextText() and skipSubTree() are built on next(). The type, name, attributes and text of an
 * event sit in fields inherited from the tokenizer, so the getters answer for the latest event and
 * have to be asked before advancing. Errors leave as xmlParserException_c.
 */
#include "xmlparser.h"

#include <climits>
#include <iostream>

xmlParserException_c::xmlParserException_c(const std::string& message, const std::string& state,
                                           int line, int column)
    : text("xml Parser Exception : " + message + " in state: " + state + " at position: " +
           std::to_string(line) + "; " + std::to_string(column)) {}

xmlParserException_c::xmlParserException_c(const std::string& message)
    : text("Xml Parser Exception : " + message) {}

const char* xmlParserException_c::what() const noexcept { return text.c_str(); }

// The tokenizer keeps a reference to the stream, so the stream has to outlive the reader.
xmlParser_c::xmlParser_c(std::istream& stream) : xmlTokenizer_c(stream), repeat(false) {}

xmlParser_c::xmlParser_c() : xmlParser_c(std::cin) {}

int xmlParser_c::next() {
  clearText();
  isWhitespaceText = true;
  token = false;
  // Comments, processing instructions, declarations and whitespace outside
  // the root are passed over; text, references and CDATA up to the next
  // tag join into one TEXT event.
  int minType = INT_MAX;
  do {
    scanToken();
    // The event codes are ordered: tags and the end of the document lie below TEXT, so the
    // smallest code seen decides. Text, a comment and more text give 4, 9 and 4; the loop then
    // stops before the next tag and reports one TEXT.
    if (type < minType) minType = type;
  } while (minType > ENTITY_REF || (minType >= TEXT && peekType() >= TEXT));
  type = minType > TEXT ? TEXT : minType;
  return type;
}

int xmlParser_c::nextToken() {
  clearText();
  isWhitespaceText = true;
  token = true;
  scanToken();
  return type;
}

int xmlParser_c::nextTag() {
  if (repeat) {
    repeat = false;
    return type;
  }
  next();
  // One further call is enough, as next() has already joined all text up to the tag.
  if (type == TEXT && isWhitespaceText) next();
  if (type != END_TAG && type != START_TAG && type != END_DOCUMENT) exception("unexpected type");
  return type;
}

void xmlParser_c::prevTag() { repeat = true; }

std::string xmlParser_c::nextText() {
  if (type != START_TAG) exception("precondition: START_TAG");
  next();
  std::string result;
  if (type == TEXT) {
    // Copied now, because the next() below clears the buffer.
    result = getText();
    next();
  }
  if (type != END_TAG) exception("END_TAG expected");
  return result;
}

void xmlParser_c::skipSubTree() {
  require(START_TAG, "");
  int level = 1;
  while (level > 0) {
    switch (next()) {
      case START_TAG:
        level++;
        break;
      case END_TAG:
        level--;
        break;
      case END_DOCUMENT:
        // A file cut off inside the element must not keep us waiting for
        // its end tag forever.
        exception("Unexpected EOF");
      default:
        break;
    }
  }
}

void xmlParser_c::require(int requiredType, const std::string& requiredName) {
  if (type == requiredType && (requiredName.empty() || requiredName == name)) return;
  exception(std::string("expected: ") + state(requiredType) + requiredName);
}

const xmlTokenizer_c::attribute_c& xmlParser_c::attributeAt(int index) const {
  // attributeCount is -1 unless the event is a start tag, so attributes left over from an earlier
  // tag cannot be reached.
  if (index < 0 || index >= attributeCount) exception("IndexOutOfBoundsException()");
  return attributes[index];
}

const std::string& xmlParser_c::getAttributeName(int index) const { return attributeAt(index).name; }

const std::string& xmlParser_c::getAttributePrefix(int index) const { return attributeAt(index).prefix; }

const std::string& xmlParser_c::getAttributeValue(int index) const { return attributeAt(index).value; }

std::string xmlParser_c::getAttributeValue(const std::string& attributeName) const {
  for (int i = attributeCount - 1; i >= 0; i--)
    if (attributes[i].name == attributeName) return attributes[i].value;
  return "";
}

// The text ends at the first NUL byte, which XML does not allow anyway.
std::string xmlParser_c::getText() const {
  if (type < TEXT || (type == ENTITY_REF && unresolved)) return "";
  return textBuffer();
}

const char* xmlParser_c::getTextCharacters(int* holder) const {
  if (type < TEXT) {
    holder[0] = -1;
    holder[1] = -1;
    return nullptr;
  }
  // Only nextToken() leaves this type standing; next() reports references as TEXT.
  if (type == ENTITY_REF) {
    holder[0] = 0;
    holder[1] = static_cast<int>(name.size());
    return name.c_str();
  }
  holder[0] = 0;
  holder[1] = static_cast<int>(textLength());
  return textBuffer();
}

bool xmlParser_c::isWhitespace() const {
  if (type != TEXT && type != CDSECT && type != IGNORABLE_WHITESPACE) exception("wrong Event Type");
  return isWhitespaceText;
}

bool xmlParser_c::isEmptyElementTag() const {
  if (type != START_TAG) exception("wrong Event Type");
  return degenerated;
}

void xmlParser_c::defineEntityReplacementText(const std::string& entity, const std::string& text) {
  // Replaces an existing entry, the five built in included. With an empty text the reference
  // counts as unresolved.
  entityMap[entity] = text;
}
