/*
 * Checks the calls a user of xmlParser_c makes: stepping with next(), nextToken() and nextTag(),
 * reading the name, text and attributes of the current event, and the exceptions thrown when a
 * call does not fit that event. Tests that parse build their own parser, so the order of calls
 * matters within a test: the accessors describe the event on which the last step landed. tokens()
 * turns a whole document into one string of events. errorOf() runs a lambda over a document and
 * returns the exception's text, which is compared with parserError(), position included.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "xml_test_support.h"
#include "xmlparser.h"

using xmltest::errorOf;
using xmltest::parserError;
using xmltest::tokens;

TEST(XmlParserException, MessageForms) {
  EXPECT_STREQ(xmlParserException_c("bad", "TEXT", 3, 6).what(),
               "xml Parser Exception : bad in state: TEXT at position: 3; 6");
  // Without a state and position the text starts with a capital X and stops after the message, so
  // parserError() cannot build the expected string for this form.
  EXPECT_STREQ(xmlParserException_c("bad move").what(), "Xml Parser Exception : bad move");
}

TEST(XmlParser, StateNames) {
  // The index in this table is the number given to state(), so the test fixes the numeric order of
  // the events as well as their names: 4 must give TEXT.
  const char* const names[] = {"START_DOCUMENT", "END_DOCUMENT", "START_TAG", "END_TAG",
                               "TEXT", "CDSECT", "ENTITY_REF", "IGNORABLE_WHITESPACE",
                               "PROCESSING_INSTRUCTION", "COMMENT", "DOCDECL"};
  for (int i = 0; i <= 10; i++) EXPECT_STREQ(xmlParser_c::state(i), names[i]) << i;
  // 11 is the first number past the table and -1 the last one before it; both must give a
  // printable string, because error messages are built from it.
  EXPECT_STREQ(xmlParser_c::state(11), "Illegal state");
  EXPECT_STREQ(xmlParser_c::state(-1), "Illegal state");
}

TEST(XmlParser, StartsBeforeTheDocumentAndReadsNothingUntilAsked) {
  std::istringstream in("<a/>");
  xmlParser_c parser(in);
  EXPECT_EQ(parser.getEventType(), xmlParser_c::START_DOCUMENT);
  // -1 says that the current event is not a start tag. A start tag without attributes gives 0
  // instead.
  EXPECT_EQ(parser.getAttributeCount(), -1);
  EXPECT_EQ(parser.getDepth(), 0);
  EXPECT_EQ(parser.getName(), "");
  EXPECT_EQ(parser.getInputEncoding(), "");
  // The constructor must leave the stream untouched: the read position is still at the first byte.
  EXPECT_EQ(in.tellg(), 0);
}

TEST(XmlParser, EmptyElementTagGivesStartAndEndTag) {
  std::istringstream in("<a x=\"1\"/>");
  xmlParser_c parser(in);

  ASSERT_EQ(parser.next(), xmlParser_c::START_TAG);
  EXPECT_EQ(parser.getName(), "a");
  EXPECT_EQ(parser.getAttributeCount(), 1);
  EXPECT_EQ(parser.getAttributeName(0), "x");
  EXPECT_EQ(parser.getAttributePrefix(0), "");
  EXPECT_EQ(parser.getAttributeValue(0), "1");
  EXPECT_EQ(parser.getAttributeValue("x"), "1");
  EXPECT_TRUE(parser.isEmptyElementTag());
  EXPECT_EQ(parser.getDepth(), 1);

  // One tag in the input yields two events. The second has the same name but no attributes, hence
  // the count of -1.
  ASSERT_EQ(parser.next(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.getName(), "a");
  EXPECT_EQ(parser.getAttributeCount(), -1);
  // The end tag still counts its own element, so the depth falls from 1 to 0 with the following
  // step and not here.
  EXPECT_EQ(parser.getDepth(), 1);

  ASSERT_EQ(parser.next(), xmlParser_c::END_DOCUMENT);
  EXPECT_EQ(parser.getDepth(), 0);
  EXPECT_EQ(parser.getName(), "");
  // The end is a lasting state: further steps by either method report it again instead of
  // throwing.
  EXPECT_EQ(parser.next(), xmlParser_c::END_DOCUMENT);
  EXPECT_EQ(parser.nextToken(), xmlParser_c::END_DOCUMENT);
}

TEST(XmlParser, StartTagWithEndTagIsNotEmpty) {
  std::istringstream in("<a></a>");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.next(), xmlParser_c::START_TAG);
  EXPECT_FALSE(parser.isEmptyElementTag());
  EXPECT_EQ(parser.getAttributeCount(), 0);
  EXPECT_EQ(parser.next(), xmlParser_c::END_TAG);
}

TEST(XmlParser, NextJoinsTextAcrossReferencesAndComments) {
  std::istringstream in("<a>x&amp;y<!-- c -->z</a>");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.next(), xmlParser_c::START_TAG);
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  // Three pieces of text are joined: "x", the resolved "&" with "y", and "z". The comment between
  // them leaves no trace and does not split the event.
  EXPECT_EQ(parser.getText(), "x&yz");
  EXPECT_FALSE(parser.isWhitespace());
  EXPECT_EQ(parser.next(), xmlParser_c::END_TAG);
}

TEST(XmlParser, NextTokenDeliversEveryPiece) {
  EXPECT_EQ(tokens("<a>x&amp;y<!-- c -->z</a>"),
            "START_TAG name=a\n"
            "TEXT text=x\n"
            "ENTITY_REF name=amp text=&\n"
            "TEXT text=y\n"
            "COMMENT text= c \n"
            "TEXT text=z\n"
            "END_TAG name=a\n"
            "END_DOCUMENT\n");
}

// Inside the CDATA section "&amp;" is plain text and stays five characters long, while "&#50;"
// outside it becomes the digit 2. With the instruction dropped, the parts 1, <b>&amp;, 2 and 3
// form one event.
TEST(XmlParser, NextJoinsCdataAndCharacterReferencesAcrossProcessingInstructions) {
  std::istringstream in("<a>1<![CDATA[<b>&amp;]]>&#50;<?pi x?>3</a>");
  xmlParser_c parser(in);
  parser.next();
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  EXPECT_EQ(parser.getText(), "1<b>&amp;23");
}

TEST(XmlParser, NextSkipsWhatStandsOutsideTheRoot) {
  std::istringstream in(
      "<?xml version=\"1.0\"?>\n<!DOCTYPE r>\n<!-- c -->\n<?pi?>\n  <r>t</r>\n<!-- end -->\n");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.next(), xmlParser_c::START_TAG);
  EXPECT_EQ(parser.getName(), "r");
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  EXPECT_EQ(parser.getText(), "t");
  EXPECT_EQ(parser.next(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.next(), xmlParser_c::END_DOCUMENT);
}

TEST(XmlParser, NextTokenReportsWhitespaceOutsideTheRootAsIgnorable) {
  // The same kind of blank is classed by where it stands: inside r it is TEXT, before and after
  // the root it is IGNORABLE_WHITESPACE. next() passes over the latter.
  EXPECT_EQ(tokens(" \n<r> </r>\t"),
            "IGNORABLE_WHITESPACE text= \n\n"
            "START_TAG name=r\n"
            "TEXT text= \n"
            "END_TAG name=r\n"
            "IGNORABLE_WHITESPACE text=\t\n"
            "END_DOCUMENT\n");
}

TEST(XmlParser, IsWhitespace) {
  std::istringstream in("<r> \t\n<a>x </a><![CDATA[ ]]></r>");
  xmlParser_c parser(in);
  parser.next();
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  EXPECT_TRUE(parser.isWhitespace());
  parser.next();
  ASSERT_EQ(parser.next(), xmlParser_c::TEXT);
  EXPECT_FALSE(parser.isWhitespace());
  parser.next();
  // nextToken() is needed here, as next() would report the section as TEXT. Both methods may be
  // mixed on one parser.
  ASSERT_EQ(parser.nextToken(), xmlParser_c::CDSECT);
  EXPECT_TRUE(parser.isWhitespace());
  ASSERT_EQ(parser.nextToken(), xmlParser_c::END_TAG);
  // The answer is defined for text events, so asking on a start tag throws. Column 4 is the length
  // of "<r/>".
  EXPECT_EQ(errorOf("<r/>", [](xmlParser_c& p) { p.next(); p.isWhitespace(); }),
            parserError("wrong Event Type", "START_TAG", 1, 4));
  // The position is still column 4, because the end tag of an empty element is delivered without
  // reading more input.
  EXPECT_EQ(errorOf("<r/>", [](xmlParser_c& p) { p.next(); p.next(); p.isEmptyElementTag(); }),
            parserError("wrong Event Type", "END_TAG", 1, 4));
}

TEST(XmlParser, NextTagSkipsWhitespaceBetweenElements) {
  std::istringstream in("<r>\n  <a/>\n \n<b></b>\n</r>");
  xmlParser_c parser(in);
  // The blanks and line ends between the tags never surface, and the end of the document is
  // returned like a tag, not thrown.
  const char* const expected[][2] = {
      {"START_TAG", "r"}, {"START_TAG", "a"}, {"END_TAG", "a"}, {"START_TAG", "b"},
      {"END_TAG", "b"},   {"END_TAG", "r"},   {"END_DOCUMENT", ""}};
  for (const auto& e : expected) {
    EXPECT_STREQ(xmlParser_c::state(parser.nextTag()), e[0]);
    EXPECT_EQ(parser.getName(), e[1]);
  }
}

TEST(XmlParser, NextTagThrowsOnText) {
  EXPECT_EQ(errorOf("<r><a/> q <b/></r>",
                    [](xmlParser_c& p) {
                      // The loop has no exit of its own: the exception raised at " q " ends it.
                      // Column 10 is the last character of that text, with 3 for "<r>", 4 for
                      // "<a/>" and 3 for the text.
                      for (;;) p.nextTag();
                    }),
            parserError("unexpected type", "TEXT", 1, 10));
}

TEST(XmlParser, PrevTagRepeatsTheCurrentTagOnce) {
  std::istringstream in("<r><a/></r>");
  xmlParser_c parser(in);
  ASSERT_EQ(parser.nextTag(), xmlParser_c::START_TAG);
  ASSERT_EQ(parser.nextTag(), xmlParser_c::START_TAG);
  // The step back covers one tag and reads nothing again: the next nextTag() returns the start of
  // a a second time, and the one after it moves on to the end tag.
  parser.prevTag();
  EXPECT_EQ(parser.nextTag(), xmlParser_c::START_TAG);
  EXPECT_EQ(parser.getName(), "a");
  EXPECT_EQ(parser.nextTag(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.getName(), "a");
}

TEST(XmlParser, NextText) {
  std::istringstream in("<r><c></c><c>a&lt;b</c></r>");
  xmlParser_c parser(in);
  parser.nextTag();
  parser.nextTag();
  // An element without content gives an empty string, and the reader still moves to its end tag. A
  // caller therefore goes on with nextTag() in the same way whether or not there was text.
  EXPECT_EQ(parser.nextText(), "");
  EXPECT_EQ(parser.getEventType(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.getName(), "c");
  parser.nextTag();
  EXPECT_EQ(parser.nextText(), "a<b");
  EXPECT_EQ(parser.getEventType(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.nextTag(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.getName(), "r");
}

TEST(XmlParser, NextTextErrors) {
  // A child element is refused whether it comes first or after text. The position is the end of
  // the child's tag: 3 + 4 = 7 here, and one more in the case with the x.
  EXPECT_EQ(errorOf("<c><d/></c>", [](xmlParser_c& p) { p.next(); p.nextText(); }),
            parserError("END_TAG expected", "START_TAG", 1, 7));
  EXPECT_EQ(errorOf("<c>x<d/></c>", [](xmlParser_c& p) { p.next(); p.nextText(); }),
            parserError("END_TAG expected", "START_TAG", 1, 8));
  // Column 0 shows that the precondition is tested before any input is read.
  EXPECT_EQ(errorOf("<c></c>", [](xmlParser_c& p) { p.nextText(); }),
            parserError("precondition: START_TAG", "START_DOCUMENT", 1, 0));
}

TEST(XmlParser, SkipSubTreeLeavesTheReaderOnTheEndTag) {
  std::istringstream in("<r><s a='1'><t><u/>x</t><t/></s><after/></r>");
  xmlParser_c parser(in);
  parser.nextTag();
  parser.nextTag();
  // The reader stands on the start tag of s. Nested elements, empty ones included, have to be
  // balanced so that the end tag of t does not stop the skip early.
  parser.skipSubTree();
  EXPECT_EQ(parser.getEventType(), xmlParser_c::END_TAG);
  EXPECT_EQ(parser.getName(), "s");
  EXPECT_EQ(parser.nextTag(), xmlParser_c::START_TAG);
  EXPECT_EQ(parser.getName(), "after");
  EXPECT_EQ(parser.getDepth(), 2);
}

TEST(XmlParser, SkipSubTreeErrors) {
  EXPECT_EQ(errorOf("<r>", [](xmlParser_c& p) { p.skipSubTree(); }),
            parserError("expected: START_TAG", "START_DOCUMENT", 1, 0));
  // A file cut off inside the skipped element ends in an error instead of
  // waiting for the end tag forever.
  EXPECT_EQ(errorOf("<r><s><t>", [](xmlParser_c& p) { p.next(); p.skipSubTree(); }),
            parserError("Unexpected EOF", "END_DOCUMENT", 1, 9));
}

TEST(XmlParser, Require) {
  std::istringstream in("<problem/>");
  xmlParser_c parser(in);
  parser.next();
  // An empty name leaves the name unchecked and tests the event type alone.
  EXPECT_NO_THROW(parser.require(xmlParser_c::START_TAG, ""));
  EXPECT_NO_THROW(parser.require(xmlParser_c::START_TAG, "problem"));
  try {
    parser.require(xmlParser_c::START_TAG, "puzzle");
    FAIL() << "no exception";
  } catch (const xmlParserException_c& e) {
    // The expected type and name are joined without a blank in the message.
    EXPECT_EQ(std::string(e.what()), parserError("expected: START_TAGpuzzle", "START_TAG", 1, 10));
  }
  parser.next();
  EXPECT_NO_THROW(parser.require(xmlParser_c::END_TAG, "problem"));
  try {
    parser.require(xmlParser_c::END_TAG, "shapes");
    FAIL() << "no exception";
  } catch (const xmlParserException_c& e) {
    EXPECT_EQ(std::string(e.what()), parserError("expected: END_TAGshapes", "END_TAG", 1, 10));
  }
}

TEST(XmlParser, AttributeAccess) {
  std::istringstream in("<a/><b p='1' q=\"\" r='3'/>");
  xmlParser_c parser(in);
  parser.next();
  // Lookup by name gives an empty string for an attribute that is not there, while lookup by index
  // throws outside 0 to count - 1.
  EXPECT_EQ(parser.getAttributeValue("p"), "");
  try {
    parser.getAttributeValue(0);
    FAIL() << "no exception";
  } catch (const xmlParserException_c& e) {
    EXPECT_EQ(std::string(e.what()),
              parserError("IndexOutOfBoundsException()", "START_TAG", 1, 4));
  }
  parser.next();
  parser.next();
  ASSERT_EQ(parser.getAttributeCount(), 3);
  EXPECT_EQ(parser.getAttributeName(2), "r");
  EXPECT_EQ(parser.getAttributeValue(1), "");
  EXPECT_EQ(parser.getAttributeValue("r"), "3");
  // An empty value and a missing attribute look alike by name: q is present and s is not. Telling
  // them apart takes the count and the indexed names.
  EXPECT_EQ(parser.getAttributeValue("q"), "");
  EXPECT_EQ(parser.getAttributeValue("s"), "");
  EXPECT_THROW(parser.getAttributeName(3), xmlParserException_c);
  EXPECT_THROW(parser.getAttributePrefix(-1), xmlParserException_c);
  parser.next();
  // Not a start tag any more: the attributes of the last one are gone.
  EXPECT_EQ(parser.getAttributeValue("r"), "");
  EXPECT_THROW(parser.getAttributeValue(0), xmlParserException_c);
}

TEST(XmlParser, TextOfTagsIsEmpty) {
  std::istringstream in("<a>t</a>");
  xmlParser_c parser(in);
  // The 7s are markers: they show that the call writes -1 into both entries when there is no text,
  // instead of leaving them alone.
  int holder[2] = {7, 7};
  EXPECT_EQ(parser.getText(), "");
  EXPECT_EQ(parser.getTextCharacters(holder), nullptr);
  EXPECT_EQ(holder[0], -1);
  EXPECT_EQ(holder[1], -1);
  parser.next();
  EXPECT_EQ(parser.getText(), "");
  parser.next();
  EXPECT_EQ(std::string(parser.getTextCharacters(holder)), "t");
  // The first entry is the start of the text within the returned characters, the second its
  // length.
  EXPECT_EQ(holder[0], 0);
  EXPECT_EQ(holder[1], 1);
  parser.next();
  EXPECT_EQ(parser.getText(), "");
  EXPECT_EQ(parser.getTextCharacters(holder), nullptr);
}

TEST(XmlParser, TextCharactersOfAnEntityReferenceAreItsName) {
  std::istringstream in("<a>&quot;</a>");
  xmlParser_c parser(in);
  parser.nextToken();
  ASSERT_EQ(parser.nextToken(), xmlParser_c::ENTITY_REF);
  int holder[2];
  // For a reference the two accessors differ: the characters are the four letters between "&" and
  // ";", while getText() gives the quote they stand for.
  EXPECT_EQ(std::string(parser.getTextCharacters(holder)), "quot");
  EXPECT_EQ(holder[0], 0);
  EXPECT_EQ(holder[1], 4);
  EXPECT_EQ(parser.getText(), "\"");
}

TEST(XmlParser, DefinedEntitiesAreResolved) {
  std::istringstream in("<a v='&me;'>&me;&lt;&amp;</a>");
  xmlParser_c parser(in);
  parser.defineEntityReplacementText("me", "<&you>");
  parser.defineEntityReplacementText("lt", "LT");
  parser.next();
  // The replacement is inserted as it is and not parsed again, so its "<" and "&" survive even in
  // an attribute value, where a literal "<" is an error.
  EXPECT_EQ(parser.getAttributeValue("v"), "<&you>");
  parser.next();
  // A definition for lt takes precedence over the built-in one, while amp, which was not
  // redefined, still gives "&".
  EXPECT_EQ(parser.getText(), "<&you>LT&");
}

TEST(XmlParser, InputEncodingFromTheDeclaration) {
  std::istringstream in("<?xml version=\"1.0\" encoding=\"UTF-8\"?><a/>");
  xmlParser_c parser(in);
  parser.next();
  EXPECT_EQ(parser.getInputEncoding(), "UTF-8");
}

TEST(XmlParser, ErrorPositionCountsTheNewlineAsFirstColumn) {
  // The end tag on the third line is five characters long.
  EXPECT_EQ(errorOf("<a>\n<b>\n</cc>"), parserError("expected: b", "END_TAG", 3, 6));
}

TEST(XmlParser, ConstructorWithoutArgumentReadsStandardInput) {
  std::istringstream in("<from-stdin/>");
  // std::cin borrows the buffer of a local stream. It must get its own back before the test
  // returns, or it would be left pointing at a destroyed object. The inner block ends the parser's
  // life before that.
  std::streambuf* const saved = std::cin.rdbuf(in.rdbuf());
  {
    xmlParser_c parser;
    parser.next();
    EXPECT_EQ(parser.getName(), "from-stdin");
  }
  std::cin.rdbuf(saved);
}
