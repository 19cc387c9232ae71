#ifndef ZARVIX_XMLTOKENIZER_H
#define ZARVIX_XMLTOKENIZER_H

#include <istream>
#include <map>
#include <string>
#include <vector>

// The scanning layer of the XML pull reader: takes bytes from the stream,
// counts lines and columns and turns one token at a time into the current
// event. Errors are thrown as xmlParserException_c with the event type and
// the position.
class xmlTokenizer_c {
public:
  enum {
    START_DOCUMENT = 0,
    END_DOCUMENT = 1,
    START_TAG = 2,
    END_TAG = 3,
    TEXT = 4,
    CDSECT = 5,
    ENTITY_REF = 6,
    IGNORABLE_WHITESPACE = 7,
    PROCESSING_INSTRUCTION = 8,
    COMMENT = 9,
    DOCDECL = 10
  };

  // The name of an event type, "Illegal state" for any other number.
  static const char* state(int eventType);

  // Throws xmlParserException_c with the message, the current event type's
  // name and the current position.
  [[noreturn]] void exception(const std::string& message) const;

  xmlTokenizer_c(const xmlTokenizer_c&) = delete;
  xmlTokenizer_c& operator=(const xmlTokenizer_c&) = delete;

protected:
  explicit xmlTokenizer_c(std::istream& reader);

  struct attribute_c {
    std::string prefix;
    std::string name;
    std::string value;
  };

  // Event type while a construct starting with "<!" or "<?" is scanned.
  static constexpr int SCANNING_CONSTRUCT = 999;
  // What scanning the XML declaration yields: no event.
  static constexpr int NO_EVENT = -1;

  std::istream& reader;

  int type;
  std::string name;
  std::vector<attribute_c> attributes;
  int attributeCount;
  bool degenerated;
  bool isWhitespaceText;
  int depth;
  std::vector<std::string> elementStack;
  std::map<std::string, std::string> entityMap;
  std::string version;
  std::string encoding;
  bool standalone;
  bool token;
  bool unresolved;

  // One token: makes it the current event.
  void scanToken();
  // The kind of token that the input holds next, SCANNING_CONSTRUCT for
  // "<!" and "<?".
  int peekType();

  void clearText();
  size_t textLength() const { return txtPos; }
  const char* textBuffer() const { return txtBuf.data(); }

private:
  static constexpr size_t inputBlockSize = 8192;

  std::vector<char> srcBuf;
  size_t srcPos;
  size_t srcCount;

  int peekBuf[2];
  int peekCount;
  bool wasCR;

  std::vector<char> txtBuf;
  size_t txtPos;

  int line;
  int column;

  int readByte();
  int peek(int pos);
  int read();
  void read(int expected);
  void skip();
  void push(int c);
  std::string takeText(size_t from);
  std::string readName();

  void readLiteral(const char* text);
  void parseStartTag();
  void readAttributes(bool xmldecl);
  void readAttribute();
  void checkDuplicateAttributes() const;
  void parseEndTag();
  void pushText(int delimiter, bool resolveEntities);
  void pushEntity();
  void pushCharacterReference(const std::string& code);

  int parseConstruct(bool keep);
  bool parseXmlDeclaration(bool keep);
  void readDeclarationAttributes();
  void parseComment(bool keep);
  void parseCdata();
  void parseProcessingInstruction(bool keep);
  void parseDoctype(bool keep);
};

#endif
