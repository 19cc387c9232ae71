/*
 * Scans an XML byte stream token by token. Bytes arrive in blocks through readByte(), pass the
 * two-place lookahead of peek() and are consumed by read(), which keeps the position for error
 * messages. scanToken() picks the construct with peekType() and hands over to a parse or push
 * method, which appends characters to one shared text buffer. That buffer is also scratch space:
 * names, values and references are pushed at its end and cut off again by takeText(). scanToken()
 * does not empty it first; its callers do that with clearText().
 */
#include "xmltokenizer.h"

#include "xmlparser.h"

namespace {

const char* const unexpectedEof = "Unexpected EOF";

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isDigit(int c) { return c >= '0' && c <= '9'; }

bool startsName(int c) { return isLetter(c) || c == '_' || c == ':' || c >= 192; }

bool continuesName(int c) {
  return isLetter(c) || isDigit(c) || c == '_' || c == '-' || c == ':' || c == '.' || c >= 183;
}

// The value of a hexadecimal digit, -1 for any other character.
int hexValue(int c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int byteAt(const std::string& text, size_t pos) { return static_cast<unsigned char>(text[pos]); }

std::string characterText(int c) { return std::string(1, static_cast<char>(c)); }

}  // namespace

const char* xmlTokenizer_c::state(int eventType) {
  static const char* const names[] = {
      "START_DOCUMENT", "END_DOCUMENT", "START_TAG", "END_TAG", "TEXT", "CDSECT",
      "ENTITY_REF", "IGNORABLE_WHITESPACE", "PROCESSING_INSTRUCTION", "COMMENT", "DOCDECL"};
  if (eventType < START_DOCUMENT || eventType > DOCDECL) return "Illegal state";
  // The table is indexed by event type, so its order has to match the values of the constants.
  return names[eventType];
}

void xmlTokenizer_c::exception(const std::string& message) const {
  throw xmlParserException_c(message, state(type), line, column);
}

xmlTokenizer_c::xmlTokenizer_c(std::istream& reader)
    : reader(reader),
      type(START_DOCUMENT),
      attributeCount(-1),
      degenerated(false),
      isWhitespaceText(true),
      depth(0),
      entityMap{{"amp", "&"}, {"apos", "'"}, {"gt", ">"}, {"lt", "<"}, {"quot", "\""}},
      standalone(false),
      token(false),
      unresolved(false),
      srcBuf(inputBlockSize),
      srcPos(0),
      srcCount(0),
      peekBuf{0, 0},
      peekCount(0),
      wasCR(false),
      txtBuf(256, 0),
      txtPos(0),
      line(1),
      column(0) {}

void xmlTokenizer_c::clearText() {
  txtPos = 0;
  txtBuf[0] = 0;
}

int xmlTokenizer_c::readByte() {
  if (srcPos >= srcCount) {
    // The stream is read block by block, so it may be left beyond the end of the document. A short
    // last block still delivers its gcount() bytes; only a count of 0 means the end.
    reader.read(srcBuf.data(), static_cast<std::streamsize>(srcBuf.size()));
    srcCount = static_cast<size_t>(reader.gcount());
    srcPos = 0;
    if (srcCount == 0) return -1;
  }
  // Unsigned, so that the byte 255 stays apart from the end mark -1.
  return static_cast<unsigned char>(srcBuf[srcPos++]);
}

// Line ends reach the text as single line feeds, whether the input uses
// CR LF, CR or LF.
int xmlTokenizer_c::peek(int pos) {
  while (pos >= peekCount) {
    const int c = readByte();
    if (c == '\r') {
      // The line feed is handed out at once and an LF that follows is dropped later, perhaps in
      // another call, which is why the flag is a field. The input a, CR, LF, b gives a, one line
      // feed, b.
      wasCR = true;
      peekBuf[peekCount++] = '\n';
    } else {
      if (c != '\n' || !wasCR) peekBuf[peekCount++] = c;
      wasCR = false;
    }
  }
  return peekBuf[pos];
}

int xmlTokenizer_c::read() {
  const int result = peek(0);
  peekBuf[0] = peekBuf[1];
  peekCount--;
  column++;
  if (result == '\n') {
    line++;
    column = 1;
  }
  return result;
}

void xmlTokenizer_c::read(int expected) {
  const int c = read();
  if (c == expected) return;
  if (c == -1) exception(unexpectedEof);
  exception("expected: '" + characterText(expected) + "' actual: '" + characterText(c) + "'");
}

void xmlTokenizer_c::readLiteral(const char* text) {
  for (; *text; text++) read(static_cast<unsigned char>(*text));
}

void xmlTokenizer_c::skip() {
  // The end mark -1 is also below the blank; without its own test the loop would not end.
  for (int c = peek(0); c != -1 && c <= ' '; c = peek(0)) read();
}

void xmlTokenizer_c::push(int c) {
  if (c > ' ') isWhitespaceText = false;
  // Keeps one place for the closing zero. With 256 places the resize comes at txtPos 255 and gives
  // 255 · 4 / 3 + 4 = 344.
  if (txtPos >= txtBuf.size() - 1) txtBuf.resize(txtPos * 4 / 3 + 4);
  txtBuf[txtPos++] = static_cast<char>(c);
  txtBuf[txtPos] = 0;
}

// Cuts off what was pushed since `from` and leaves older text alone. When the reference amp
// follows the text 'a', the buffer goes from 'a' to 'aamp', back to 'a', then to 'a&'.
std::string xmlTokenizer_c::takeText(size_t from) {
  std::string result(txtBuf.data() + from, txtPos - from);
  txtPos = from;
  txtBuf[txtPos] = 0;
  return result;
}

std::string xmlTokenizer_c::readName() {
  const size_t from = txtPos;
  if (!startsName(peek(0))) exception("name expected");
  do {
    push(read());
  } while (continuesName(peek(0)));
  return takeText(from);
}

// Consumes nothing. Two characters are enough to tell the tags from comments, CDATA and the like;
// a '<' at the very end counts as a start tag, whose missing name then raises the error.
int xmlTokenizer_c::peekType() {
  switch (peek(0)) {
    case -1:
      return END_DOCUMENT;
    case '&':
      return ENTITY_REF;
    case '<':
      switch (peek(1)) {
        case '/':
          return END_TAG;
        case '?':
        case '!':
          return SCANNING_CONSTRUCT;
        default:
          return START_TAG;
      }
    default:
      return TEXT;
  }
}

void xmlTokenizer_c::scanToken() {
  // The closing element leaves the stack only now, so that the depth at an
  // end tag still counts it.
  if (type == END_TAG && depth > 0) {
    depth--;
    elementStack.pop_back();
  }
  while (true) {
    attributeCount = -1;
    // The second half of an empty element: its end tag is reported without reading input, and name
    // still holds the element's name since it is cleared only below.
    if (degenerated) {
      degenerated = false;
      type = END_TAG;
      return;
    }
    name.clear();
    type = peekType();
    switch (type) {
      case END_DOCUMENT:
        return;
      case ENTITY_REF:
        pushEntity();
        return;
      case END_TAG:
        parseEndTag();
        return;
      case START_TAG:
        parseStartTag();
        return;
      case TEXT:
        pushText('<', !token);
        if (depth == 0 && isWhitespaceText) type = IGNORABLE_WHITESPACE;
        return;
      default:
        type = parseConstruct(token);
        if (type != NO_EVENT) return;
    }
  }
}

void xmlTokenizer_c::parseStartTag() {
  read();  // '<'
  name = readName();
  readAttributes(false);
  depth++;
  // depth and the stack grow together, so elementStack[depth - 1] is the innermost open element.
  elementStack.push_back(name);
  checkDuplicateAttributes();
}

void xmlTokenizer_c::readAttributes(bool xmldecl) {
  attributeCount = 0;
  attributes.clear();
  while (true) {
    skip();
    const int c = peek(0);
    if (xmldecl) {
      if (c == '?') {
        read();
        read('>');
        return;
      }
    } else if (c == '/') {
      degenerated = true;
      read();
      skip();
      read('>');
      return;
    } else if (c == '>') {
      read();
      return;
    }
    if (c == -1) exception(unexpectedEof);
    readAttribute();
  }
}

void xmlTokenizer_c::readAttribute() {
  std::string attributeName = readName();
  skip();
  read('=');
  skip();
  const int delimiter = read();
  if (delimiter != '"' && delimiter != '\'') {
    if (delimiter == -1) exception(unexpectedEof);
    exception("<" + name + ">: invalid delimiter: " + characterText(delimiter));
  }
  const size_t from = txtPos;
  pushText(delimiter, true);
  std::string value = takeText(from);
  read(delimiter);
  attributes.push_back({"", std::move(attributeName), std::move(value)});
  attributeCount++;
}

void xmlTokenizer_c::checkDuplicateAttributes() const {
  for (int i = 0; i < attributeCount; i++)
    for (int j = i + 1; j < attributeCount; j++)
      if (attributes[i].name == attributes[j].name)
        exception("Duplicate Attribute: " + attributes[i].name);
}

void xmlTokenizer_c::parseEndTag() {
  read();  // '<'
  read();  // '/'
  name = readName();
  skip();
  read('>');
  if (depth == 0) exception("element stack empty");
  if (name != elementStack[depth - 1]) exception("expected: " + elementStack[depth - 1]);
}

// Pushes text up to the delimiter or the end of the input; in an attribute
// value (any delimiter but '<') line feeds become blanks.
void xmlTokenizer_c::pushText(int delimiter, bool resolveEntities) {
  const bool attributeValue = delimiter != '<';
  for (int next = peek(0); next != -1 && next != delimiter; next = peek(0)) {
    if (next == '&') {
      if (!resolveEntities) return;
      // Replacement text is pushed directly, so a quote written as a reference does not end the
      // value, and a line feed written as one is not turned into a blank.
      pushEntity();
    } else if (next == '<') {
      exception("illegal character '<' in attribute value");
    } else if (next == '\n' && attributeValue) {
      read();
      push(' ');
    } else {
      push(read());
    }
  }
}

void xmlTokenizer_c::pushEntity() {
  read();  // '&'
  const size_t from = txtPos;
  while (true) {
    const int c = read();
    if (c == -1) exception(unexpectedEof);
    if (c == ';') break;
    push(c);
  }
  const std::string code = takeText(from);
  // In an attribute value the type is START_TAG, and name must go on holding the element's name.
  if (token && type == ENTITY_REF) name = code;

  if (!code.empty() && code[0] == '#') {
    pushCharacterReference(code);
    return;
  }
  const auto entity = entityMap.find(code);
  if (entity == entityMap.end() || entity->second.empty()) {
    unresolved = true;
    // After nextToken() an unknown reference passes: the event carries its name, and getText() is
    // empty. next() refuses it.
    if (!token) exception("unresolved: &" + code + ";");
    return;
  }
  unresolved = false;
  // Pushed as it stands, so markup or references inside the replacement are not scanned.
  for (const char c : entity->second) push(static_cast<unsigned char>(c));
}

// code is the reference's name, starting with '#'. Only the low eight bits
// of the value are used, so it is summed up in unsigned arithmetic, where a
// long run of digits wraps around without changing those bits.
void xmlTokenizer_c::pushCharacterReference(const std::string& code) {
  const bool hex = code.size() >= 2 && code[1] == 'x';
  const size_t first = hex ? 2 : 1;
  unsigned value = ~0u;
  if (first < code.size()) {
    if (hex) {
      const int digit = hexValue(byteAt(code, first));
      value = digit < 0 ? 0 : digit;
      for (size_t i = first + 1; i < code.size(); i++) {
        const int more = hexValue(byteAt(code, i));
        // Other characters are passed over here, whereas the decimal loop stops at the first one.
        // The code #x41 gives 4, then 4 · 16 + 1 = 65, the letter A.
        if (more >= 0) value = (value << 4) + more;
      }
    } else {
      value = 0;
      for (size_t i = first; i < code.size() && isDigit(byteAt(code, i)); i++)
        value = value * 10 + (byteAt(code, i) - '0');
    }
  }
  unresolved = false;
  push(value & 0xff);
}

int xmlTokenizer_c::parseConstruct(bool keep) {
  read();  // '<'
  if (read() == '?') {
    // Has to be tried first: when it returns false it may have consumed two characters of the
    // target, and the instruction is read on from there.
    if (parseXmlDeclaration(keep)) return NO_EVENT;
    parseProcessingInstruction(keep);
    return PROCESSING_INSTRUCTION;
  }
  if (peek(0) == '-') {
    parseComment(keep);
    return COMMENT;
  }
  if (peek(0) == '[') {
    parseCdata();
    return CDSECT;
  }
  parseDoctype(keep);
  return DOCDECL;
}

// After "<?": reads the XML declaration when it is one; a processing
// instruction whose target starts with "xm" keeps those two characters.
bool xmlTokenizer_c::parseXmlDeclaration(bool keep) {
  if ((peek(0) != 'x' && peek(0) != 'X') || (peek(1) != 'm' && peek(1) != 'M')) return false;
  if (keep) {
    push(peek(0));
    push(peek(1));
  }
  read();
  read();
  if ((peek(0) != 'l' && peek(0) != 'L') || peek(1) > ' ') return false;
  // At the very start of the input the four characters up to 'xm' bring the column to 4; anything
  // in front of them raises the column or the line.
  if (line != 1 || column > 4) exception("PI must not start with xml");
  read();  // 'l'
  readDeclarationAttributes();
  clearText();
  // The attribute names cleared the flag; without the reset, whitespace after the declaration
  // would come out as TEXT and not as IGNORABLE_WHITESPACE.
  isWhitespaceText = true;
  return true;
}

void xmlTokenizer_c::readDeclarationAttributes() {
  readAttributes(true);
  if (attributeCount < 1 || attributes[0].name != "version") exception("version expected");
  version = attributes[0].value;
  // The order is fixed, as pos moves on only past an attribute that matches: with encoding after
  // standalone it stays at 2 of 3 and the declaration is refused.
  int pos = 1;
  if (pos < attributeCount && attributes[pos].name == "encoding") {
    encoding = attributes[pos].value;
    pos++;
  }
  if (pos < attributeCount && attributes[pos].name == "standalone") {
    const std::string& value = attributes[pos].value;
    if (value == "yes")
      standalone = true;
    else if (value == "no")
      standalone = false;
    else
      exception("illegal standalone value: " + value);
    pos++;
  }
  if (pos != attributeCount) exception("illegal xmldecl");
}

void xmlTokenizer_c::parseComment(bool keep) {
  readLiteral("--");
  int previous = 0;
  while (true) {
    const int c = read();
    if (c == -1) exception(unexpectedEof);
    if (c == '-' && peek(0) == '-' && peek(1) == '>') break;
    if (keep) push(c);
    previous = c;
  }
  // When a comment ends in three dashes, the first one is taken as content and so lands in
  // previous.
  if (previous == '-') exception("illegal comment delimiter: --->");
  read();
  read();
}

void xmlTokenizer_c::parseCdata() {
  readLiteral("[CDATA[");
  while (true) {
    const int c = read();
    if (c == -1) exception(unexpectedEof);
    // In 'a]]]>' the first bracket fails this test and is kept, giving the text 'a]'.
    if (c == ']' && peek(0) == ']' && peek(1) == '>') break;
    push(c);
  }
  read();
  read();
}

void xmlTokenizer_c::parseProcessingInstruction(bool keep) {
  while (peek(0) != '?' || peek(1) != '>') {
    const int c = read();
    if (c == -1) exception(unexpectedEof);
    if (keep) push(c);
  }
  read();
  read();
}

// Nested angle brackets are counted; apostrophes quote them.
void xmlTokenizer_c::parseDoctype(bool keep) {
  readLiteral("DOCTYPE");
  // Starts at 1 for the '<' already read; a DOCTYPE with one nested declaration counts 1, 2, 1, 0.
  // Entities declared inside pass by as plain characters and do not reach entityMap.
  int nesting = 1;
  bool quoted = false;
  while (true) {
    const int c = read();
    if (c == -1) exception(unexpectedEof);
    if (c == '\'')
      quoted = !quoted;
    else if (c == '<' && !quoted)
      nesting++;
    else if (c == '>' && !quoted && --nesting == 0)
      return;
    if (keep) push(c);
  }
}
