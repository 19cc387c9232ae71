/*
 * Checks how xmlParser_c cuts raw characters into events: line ends, references, attribute values,
 * declarations, comments, CDATA sections and input that stops too early. Many tests are tables
 * whose rows go through expectErrors(), firstText() or attributeV(), each of which starts a fresh
 * parser for its document. The expected line and column belong to the contract, since they show
 * how far the reader had got when it gave up. Rows run with next() throw on unknown entities,
 * whereas tokens() uses nextToken(), which delivers them.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "xml_test_support.h"
#include "xmlparser.h"

using xmltest::errorOf;
using xmltest::parserError;
using xmltest::readAllTokens;
using xmltest::tokens;

namespace {

// One row of an error table: the document to read, then the arguments for parserError() in the
// order that function takes them.
struct errorCase {
  std::string document;
  std::string message;
  std::string state;
  int line;
  int column;
};

// Reads each document with next() to its end, the default of errorOf(). A document that raises
// nothing fails as "no error", and the failure prints the document to identify the row.
void expectErrors(const std::initializer_list<errorCase>& cases) {
  for (const auto& c : cases)
    EXPECT_EQ(errorOf(c.document), parserError(c.message, c.state, c.line, c.column)) << c.document;
}

// The text of the first TEXT event that next() reads in the document.
std::string firstText(const std::string& document) {
  std::istringstream in(document);
  xmlParser_c parser(in);
  for (int type = parser.next(); type != xmlParser_c::END_DOCUMENT; type = parser.next())
    if (type == xmlParser_c::TEXT) return parser.getText();
  // A marker other than an empty string, so that a document without text cannot pass for one whose
  // text is empty.
  return "<no text>";
}

// The value of attribute v of the first element.
std::string attributeV(const std::string& document) {
  std::istringstream in(document);
  xmlParser_c parser(in);
  // The first next() has to land on a start tag, which holds as long as nothing but a declaration,
  // comments or similar items precede the root.
  parser.next();
  return parser.getAttributeValue("v");
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text. Turning "\n" into "\r\n" would otherwise find its
  // own line feed again and never finish. The text to replace must not be empty.
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

}  // namespace

TEST(XmlTokenizer, LineEndsCountTheSameWhateverTheirBytes) {
  const std::string lf = "<r>\n <a x='1'\n y='2'/>\n <b>t\nu</b>\n</q>";
  for (const std::string end : {"\n", "\r\n", "\r"}) {
    const std::string document = replaceAll(lf, "\n", end);
    EXPECT_EQ(errorOf(document), parserError("expected: r", "END_TAG", 6, 5)) << document;
    EXPECT_EQ(firstText(replaceAll("<b>t\nu</b>", "\n", end)), "t\nu");
  }
  // CR CR LF is two line ends, a lone CR and a pair. LF CR is two as well, because only CR
  // followed by LF is a pair.
  EXPECT_EQ(firstText("<a>x\r\r\ny\n\rz</a>"), "x\n\ny\n\nz");
}

TEST(XmlTokenizer, CarriageReturnAndLineFeedSplitByTheInputBlock) {
  // The CR is the last byte of the first 8192-byte block, its LF the first
  // of the next one.
  const std::string filler(8192 - 4, 'x');
  // The opening tag has 3 characters and the filler 8188, so the CR is byte 8192.
  const std::string document = "<a>" + filler + "\r\ny</a>\n</b>";
  EXPECT_EQ(firstText(document), filler + "\ny");
  EXPECT_EQ(errorOf(document), parserError("element stack empty", "END_TAG", 3, 5));
}

TEST(XmlTokenizer, ColumnOnTheFirstLineCountsTheCharactersRead) {
  // The duplicate is reported when the whole tag has been read: columns 16 and 21 are those of the
  // closing ">".
  expectErrors({{"<a b='1' b='2'/>", "Duplicate Attribute: b", "START_TAG", 1, 16},
                {"<a b='1' c='2' b='3'>", "Duplicate Attribute: b", "START_TAG", 1, 21}});
}

TEST(XmlTokenizer, AttributeValues) {
  // A line end in a value becomes one blank, also when it is CR LF, but a tab stays a tab. Either
  // quote may stand inside the other kind, and blanks are allowed around "=" and between "/" and
  // ">".
  const std::pair<const char*, const char*> cases[] = {
      {"<a v='say \"hi\"'/>", "say \"hi\""},
      {"<a v=\"it's\"/>", "it's"},
      {"<a v='x\ny'/>", "x y"},
      {"<a v='x\r\ny'/>", "x y"},
      {"<a v='x\ty'/>", "x\ty"},
      {"<a v='&lt;&#65;&quot;&apos;&gt;&amp;'/>", "<A\"'>&"},
      {"<a v=''/>", ""},
      {"<a  v = \"1\"  / >", "1"},
  };
  for (const auto& [document, value] : cases) EXPECT_EQ(attributeV(document), value) << document;
}

TEST(XmlTokenizer, StartTagErrors) {
  // The column tells whether the offending character was consumed. The x in "<a b=x/>" is
  // character 6 and is counted, whereas the "<" in the value is character 7 but column 6 is
  // reported, as with a character that cannot start a name.
  expectErrors({
      {"<a b=x/>", "<a>: invalid delimiter: x", "START_TAG", 1, 6},
      {"<a b/>", "expected: '=' actual: '/'", "START_TAG", 1, 5},
      {"<a b='<'/>", "illegal character '<' in attribute value", "START_TAG", 1, 6},
      {"< a/>", "name expected", "START_TAG", 1, 1},
      {"<a 1='x'/>", "name expected", "START_TAG", 1, 3},
      {"<a/ x>", "expected: '>' actual: 'x'", "START_TAG", 1, 5},
      {"<a b='&bogus;'/>", "unresolved: &bogus;", "START_TAG", 1, 13},
  });
}

TEST(XmlTokenizer, EndTagErrors) {
  // An end tag is compared with the innermost open element, so "</a>" inside b asks for b. With no
  // element open the message speaks of the stack instead.
  expectErrors({
      {"<a></b>", "expected: a", "END_TAG", 1, 7},
      {"<a><b></a></b>", "expected: b", "END_TAG", 1, 10},
      {"</a>", "element stack empty", "END_TAG", 1, 4},
      {"<a/></a>", "element stack empty", "END_TAG", 1, 8},
      {"<a></a x>", "expected: '>' actual: 'x'", "END_TAG", 1, 8},
  });
  EXPECT_EQ(errorOf("<a></a \n>"), "no error");
}

TEST(XmlTokenizer, CharacterReferences) {
  // The number is cut to its low eight bits: 321 - 256 = 65, which is "A". Characters that are not
  // digits of the base are passed over, so "&#x4-1 ;" is read as hexadecimal 41, and a reference
  // without digits gives byte 255.
  const std::pair<const char*, const char*> cases[] = {
      {"&#65;", "A"},
      {"&#x41;", "A"},
      {"&#x4a;", "J"},
      {"&#x4A;", "J"},
      {"&#12z;", "\x0c"},
      {"&#321;", "A"},
      {"&#x141;", "A"},
      {"&#xg1;", "\x01"},
      {"&#x4-1 ;", "A"},
      {"&#;", "\xff"},
      {"&#x;", "\xff"},
      // Far beyond any integer type: read without overflow, low eight bits.
      {"&#99999999999999999999;", "\xff"},
      {"&#18446744073709551681;", "A"},
      {"&#xFFFFFFFFFFFFFFFFFFFFFF41;", "A"},
  };
  // The brackets show that exactly one byte replaces the reference and that its neighbours are
  // kept.
  for (const auto& [reference, byte] : cases)
    EXPECT_EQ(firstText(std::string("<a>[") + reference + "]</a>"), std::string("[") + byte + "]")
        << reference;
}

// A NUL byte ends the event's text; the characters after it are still
// read and counted.
TEST(XmlTokenizer, NulFromACharacterReferenceEndsTheText) {
  std::istringstream in("<a>b&#0;c</a>");
  xmlParser_c parser(in);
  parser.next();
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  EXPECT_EQ(parser.getText(), "b");
  int holder[2];
  const char* const characters = parser.getTextCharacters(holder);
  // The length in the second entry is 3 and reaches past the NUL. The expected string needs its
  // explicit length for the same reason.
  EXPECT_EQ(std::string(characters, holder[1]), std::string("b\0c", 3));
}

TEST(XmlTokenizer, UnresolvedEntities) {
  expectErrors({
      {"<a>&bogus;</a>", "unresolved: &bogus;", "ENTITY_REF", 1, 10},
      {"<a>x&bogus;</a>", "unresolved: &bogus;", "TEXT", 1, 11},
      {"<a>&a b\nc;</a>", "unresolved: &a b\nc;", "ENTITY_REF", 2, 3},
  });
  // nextToken() does not throw for the unknown entity but delivers it with its name and no text,
  // so the caller can decide.
  EXPECT_EQ(tokens("<a>&bogus;</a>"),
            "START_TAG name=a\nENTITY_REF name=bogus\nEND_TAG name=a\nEND_DOCUMENT\n");
  // A character reference after an unresolved one still has its text.
  EXPECT_EQ(tokens("<a>&bogus;&#65;&lt;</a>"),
            "START_TAG name=a\nENTITY_REF name=bogus\nENTITY_REF name=#65 text=A\n"
            "ENTITY_REF name=lt text=<\nEND_TAG name=a\nEND_DOCUMENT\n");
}

TEST(XmlTokenizer, TokenModeResolvesAttributeValuesButDropsUnknownEntities) {
  std::istringstream in("<a v='x&amp;&bogus;y'/>");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.nextToken(), xmlParser_c::START_TAG);
  // The unknown reference vanishes from the value without a sign. With next() the same kind of
  // value throws, as in StartTagErrors.
  EXPECT_EQ(parser.getAttributeValue("v"), "x&y");
}

TEST(XmlTokenizer, XmlDeclaration) {
  std::istringstream in("<?XmL version='1.1' encoding='e' standalone='no'?>\n<a/>");
  xmlParser_c parser(in);
  // The declaration is no event, and its "xml" is matched in any mix of cases. The first token is
  // therefore the line end behind it.
  ASSERT_EQ(parser.nextToken(), xmlParser_c::IGNORABLE_WHITESPACE);
  EXPECT_EQ(parser.getText(), "\n");
  EXPECT_EQ(parser.getInputEncoding(), "e");
  EXPECT_EQ(parser.nextToken(), xmlParser_c::START_TAG);

  for (const char* accepted : {"<?xml version='1.0'?><a/>", "<?xml version='1.0' standalone='yes'?><a/>",
                               "<?xml\nversion='1.0'\n?><a/>"})
    EXPECT_EQ(errorOf(accepted), "no error") << accepted;
}

TEST(XmlTokenizer, XmlDeclarationErrors) {
  // The declaration counts as one only at the very first character: a blank, a line end or an
  // earlier declaration before it makes it a forbidden instruction. The order is version,
  // encoding, standalone, and a missing version is noticed after the whole declaration has been
  // read, hence column 24.
  expectErrors({
      {" <?xml version='1.0'?><a/>", "PI must not start with xml", "Illegal state", 1, 5},
      {"\n<?xml version='1.0'?><a/>", "PI must not start with xml", "Illegal state", 2, 5},
      {"<?xml version='1.0'?><?xml version='1.0'?>", "PI must not start with xml", "Illegal state", 1, 25},
      {"<?xml encoding='UTF-8'?><a/>", "version expected", "Illegal state", 1, 24},
      {"<?xml ?><a/>", "version expected", "Illegal state", 1, 8},
      {"<?xml version='1.0' standalone='maybe'?>", "illegal standalone value: maybe", "Illegal state", 1, 40},
      {"<?xml version='1.0' foo='x'?>", "illegal xmldecl", "Illegal state", 1, 29},
      {"<?xml version='1.0' standalone='yes' encoding='x'?>", "illegal xmldecl", "Illegal state", 1, 51},
      {"<?xml version='1.0'/>", "name expected", "Illegal state", 1, 19},
  });
}

TEST(XmlTokenizer, ProcessingInstructions) {
  EXPECT_EQ(tokens("<?xml version='1.0'?><?xml-stylesheet href='x'?><?pi a?b?><?" "?><a/>"),
            "PROCESSING_INSTRUCTION text=xml-stylesheet href='x'\n"
            "PROCESSING_INSTRUCTION text=pi a?b\n"
            "PROCESSING_INSTRUCTION\n"
            "START_TAG name=a\nEND_TAG name=a\nEND_DOCUMENT\n");
}

TEST(XmlTokenizer, Comments) {
  // Markup and references inside a comment stay as written, and single hyphens do not end it. A
  // comment without content is still an event.
  EXPECT_EQ(tokens("<a><!----><!--<b>&amp;- -x--></a>"),
            "START_TAG name=a\nCOMMENT\nCOMMENT text=<b>&amp;- -x\nEND_TAG name=a\nEND_DOCUMENT\n");
  expectErrors({
      {"<a><!-- a ---></a>", "illegal comment delimiter: --->", "Illegal state", 1, 12},
      {"<a><!- x", "expected: '-' actual: ' '", "Illegal state", 1, 7},
  });
}

TEST(XmlTokenizer, CdataSections) {
  // Of three closing brackets the last two belong to the terminator and the first is content. An
  // empty section is delivered too.
  EXPECT_EQ(tokens("<a><![CDATA[<b>&amp;\n]]]><![CDATA[]]></a>"),
            "START_TAG name=a\nCDSECT text=<b>&amp;\n]\nCDSECT\nEND_TAG name=a\nEND_DOCUMENT\n");
  expectErrors({{"<a><![CDATX[", "expected: 'A' actual: 'X'", "Illegal state", 1, 11}});
}

TEST(XmlTokenizer, DocumentTypeDeclarations) {
  // Neither the quoted ">" nor the one ending the inner declaration closes the outer one.
  EXPECT_EQ(tokens("<!DOCTYPE a [<!ENTITY x '>'>]><a/>"),
            "DOCDECL text= a [<!ENTITY x '>'>]\nSTART_TAG name=a\nEND_TAG name=a\nEND_DOCUMENT\n");
  // Double quotes do not hide a greater-than sign.
  EXPECT_EQ(tokens("<!DOCTYPE a \"x>y\"><a/>"),
            "DOCDECL text= a \"x\nTEXT text=y\">\nSTART_TAG name=a\nEND_TAG name=a\nEND_DOCUMENT\n");
  expectErrors({{"<!DOCTYPX a>", "expected: 'E' actual: 'X'", "Illegal state", 1, 9}});
}

TEST(XmlTokenizer, EndOfInputInsideAToken) {
  // Reaching the end while reading can count as a column: "<a b" has four characters but reports
  // 5, while "<a" reports 2. In "<!--->" the hyphens that open the comment do not also close it,
  // so it is still unfinished.
  expectErrors({
      {"<a", "Unexpected EOF", "START_TAG", 1, 2},
      {"<a b", "Unexpected EOF", "START_TAG", 1, 5},
      {"<a b=", "Unexpected EOF", "START_TAG", 1, 6},
      {"<a b='1", "Unexpected EOF", "START_TAG", 1, 8},
      {"<a/", "Unexpected EOF", "START_TAG", 1, 4},
      {"<a></a", "Unexpected EOF", "END_TAG", 1, 7},
      {"<a>&amp", "Unexpected EOF", "ENTITY_REF", 1, 8},
      {"<a>x&amp", "Unexpected EOF", "TEXT", 1, 9},
      {"<!-- x", "Unexpected EOF", "Illegal state", 1, 7},
      {"<!--->", "Unexpected EOF", "Illegal state", 1, 7},
      {"<![CDATA[x]]", "Unexpected EOF", "Illegal state", 1, 13},
      {"<?pi", "Unexpected EOF", "Illegal state", 1, 5},
      {"<?xml version='1.0'", "Unexpected EOF", "Illegal state", 1, 19},
      {"<!DOCTYPE a [<b>", "Unexpected EOF", "Illegal state", 1, 17},
      {"<!", "Unexpected EOF", "Illegal state", 1, 3},
  });
}

TEST(XmlTokenizer, HighBytesAreOrdinaryCharacters) {
  // Byte 255 equals the usual end-of-file value once it is held in a signed char, so it must not
  // stop the reading.
  EXPECT_EQ(firstText("<a>\xff\xff</a>"), "\xff\xff");
  // Byte a0 is not whitespace, which makes the leading text TEXT instead of ignorable. Byte b7 may
  // continue a name but not start one, as the error row below shows.
  EXPECT_EQ(tokens(" \xa0<\xc0t\xb7\xff/>"),
            "TEXT text= \xa0\nSTART_TAG name=\xc0t\xb7\xff\nEND_TAG name=\xc0t\xb7\xff\nEND_DOCUMENT\n");
  expectErrors({{"<\xb7/>", "name expected", "START_TAG", 1, 1},
                {"<a\xb6/>", "name expected", "START_TAG", 1, 2}});
}

TEST(XmlTokenizer, NamesMayHoldDigitsHyphensColonsAndFullStops) {
  EXPECT_EQ(tokens("<_a1-b:c.d :e='1'/>"),
            "START_TAG name=_a1-b:c.d\nEND_TAG name=_a1-b:c.d\nEND_DOCUMENT\n");
}

TEST(XmlTokenizer, LongTextAndValuesGrowTheBuffer) {
  std::string text;
  // The letters repeat every 26 characters, which does not divide 8192, so a lost or doubled input
  // block would shift the rest and show up in the comparison.
  for (int i = 0; i < 30000; i++) text += static_cast<char>('a' + i % 26);
  const std::string name(5000, 'n');
  std::istringstream in("<" + name + " v='" + text + "'>" + text + "&amp;" + text + "</" + name + ">");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.next(), xmlParser_c::START_TAG);
  EXPECT_EQ(parser.getName(), name);
  EXPECT_EQ(parser.getAttributeValue("v"), text);
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  // The joined text is 30000 + 1 + 30000 characters long, built from pieces on both sides of the
  // reference.
  EXPECT_EQ(parser.getText(), text + "&" + text);
  EXPECT_EQ(parser.next(), xmlParser_c::END_TAG);
}

TEST(XmlTokenizer, DepthCountsTheOpenElements) {
  std::istringstream in("<a><b/><c>t</c></a>");
  xmlParser_c parser(in);
  // An end tag has the depth of its start tag, and text that of the element around it. The depth
  // drops with the step after an end tag, so c is again at 2 after b.
  const std::pair<int, int> expected[] = {
      {xmlParser_c::START_TAG, 1}, {xmlParser_c::START_TAG, 2}, {xmlParser_c::END_TAG, 2},
      {xmlParser_c::START_TAG, 2}, {xmlParser_c::TEXT, 2},      {xmlParser_c::END_TAG, 2},
      {xmlParser_c::END_TAG, 1},   {xmlParser_c::END_DOCUMENT, 0}};
  for (const auto& [type, depth] : expected) {
    EXPECT_EQ(parser.nextToken(), type);
    EXPECT_EQ(parser.getDepth(), depth);
  }
}

TEST(XmlTokenizer, WellFormedDocumentReadsWithoutError) {
  // Driven by nextToken() instead of the default next(), so the blanks around the root and the
  // reference are also delivered one by one.
  EXPECT_EQ(errorOf("<?xml version=\"1.0\"?>\r\n<puzzle version=\"2\">\r\n <shapes>\r\n  "
                    "<voxel x=\"1\" name=\"a &amp; b\">#</voxel>\r\n </shapes>\r\n</puzzle>\r\n",
                    readAllTokens),
            "no error");
}
