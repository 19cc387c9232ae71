/*
 * Drives xmlWriter_c through its public calls and compares the text that reaches a string stream
 * with exact strings, blanks and line feeds included. The layout tests share one helper that runs
 * the calls, destroys the writer and strips the declaration line. The failure tests keep the
 * stream in their own hands, because they must look at it between calls or after an exception. The
 * writer's destructor throws while elements are open, so a test either closes what it opened or
 * expects that exception.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "assertion.h"
#include "xmlwriter.h"

namespace {

const std::string declaration = "<?xml version=\"1.0\"?>\n";

// The document that the calls write, without the declaration line.
std::string written(const std::function<void(xmlWriter_c&)>& calls) {
  // The stream outlives the inner scope, so the text is read only after the writer's destructor
  // has run. The calls must close each element they open, or that destructor throws out of this
  // function.
  std::ostringstream out;
  {
    xmlWriter_c writer(out);
    calls(writer);
  }
  const std::string text = out.str();
  // A non-fatal check, since the fatal ASSERT macros need a function returning void. With a text
  // shorter than the declaration, the second substr throws std::out_of_range.
  EXPECT_EQ(text.substr(0, declaration.size()), declaration);
  return text.substr(declaration.size());
}

}  // namespace

TEST(XmlWriter, ConstructorWritesTheDeclarationAtOnce) {
  std::ostringstream out;
  xmlWriter_c writer(out);
  EXPECT_EQ(out.str(), declaration);
}

TEST(XmlWriter, ElementWithoutAnythingIsAnEmptyElementTag) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.endTag("a");
            }),
            "<a/>\n");
}

TEST(XmlWriter, ListExampleLayout) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("list");
              w.newAttrib("n", 2ul);
              w.newTag("item");
              w.addContent(std::string("x<y"));
              w.endTag("item");
              w.newTag("item");
              w.endTag("item");
              w.endTag("list");
            }),
            "<list n=\"2\">\n <item>x&lt;y</item>\n <item/>\n</list>\n");
}

// Indentation follows the number of open ancestors: c and d have two and get two blanks, and the
// end tag of b lines up with its start tag. An element with content, such as d, keeps its end tag
// on the same line.
TEST(XmlWriter, DeeperChildrenAreIndentedOneBlankPerLevel) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.newTag("b");
              w.newTag("c");
              w.newAttrib("k", "v");
              w.endTag("c");
              w.newTag("d");
              w.addContent(7ul);
              w.endTag("d");
              w.endTag("b");
              w.endTag("a");
            }),
            "<a>\n <b>\n  <c k=\"v\"/>\n  <d>7</d>\n </b>\n</a>\n");
}

TEST(XmlWriter, EmptyContentStillOpensTheStartTag) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.addContent(std::string());
              w.endTag("a");
            }),
            "<a></a>\n");
}

TEST(XmlWriter, ContentPiecesFollowEachOtherOnOneLine) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.addContent(std::string("x "));
              w.addContent(-12l);
              w.addContent(std::string(" "));
              // The largest 64-bit unsigned value, 2^64 - 1; handled as signed it would come out
              // as -1.
              w.addContent(18446744073709551615ul);
              w.endTag("a");
            }),
            "<a>x -12 18446744073709551615</a>\n");
}

TEST(XmlWriter, NumbersInAttributesAreDecimal) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              // 2^32 would become 0 if the value passed through 32 bits.
              w.newAttrib("u", 4294967296ul);
              // The smallest 64-bit long is built by subtraction, because the literal
              // 9223372036854775808 does not fit a long before the minus sign is applied.
              w.newAttrib("s", -9223372036854775807l - 1);
              w.endTag("a");
            }),
            "<a u=\"4294967296\" s=\"-9223372036854775808\"/>\n");
}

TEST(XmlWriter, EscapingOfAttributesAndContent) {
  struct escapeCase {
    std::string raw, escaped;
  };
  // Both uses share one expected text, so quotes are escaped in content too. An ampersand that
  // already starts an entity is escaped again, which lets a reader get the raw text back. Bytes
  // above 0x7f pass through unchanged, even \xff, which is not valid UTF-8.
  const escapeCase cases[] = {
      {"a\"b'c", "a&quot;b&apos;c"},
      {"&<>", "&amp;&lt;&gt;"},
      {"&amp;", "&amp;amp;"},
      {"line\nnext\ttab \xc3\xa9\xff", "line\nnext\ttab \xc3\xa9\xff"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(written([&](xmlWriter_c& w) {
                w.newTag("a");
                w.newAttrib("v", c.raw);
                w.addContent(c.raw);
                w.endTag("a");
              }),
              "<a v=\"" + c.escaped + "\">" + c.escaped + "</a>\n")
        << c.raw;
  }
}

// Names get no escaping, unlike values, and the result here is not well-formed XML: callers must
// pass names that XML allows.
TEST(XmlWriter, NamesAreWrittenAsPassed) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a&b");
              w.newAttrib("<x>", "1");
              w.endTag("a&b");
            }),
            "<a&b <x>=\"1\"/>\n");
}

// The caller writes straight to the returned stream, so any escaping is up to the caller; the
// start tag is already ended when the first piece arrives.
TEST(XmlWriter, StreamContentIsNotEscaped) {
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.addContent() << "1 <2> & " << 3.5;
              w.endTag("a");
            }),
            "<a>1 <2> & 3.5</a>\n");
}

// Each misuse throws its message, writes nothing and leaves the writer as
// it was, so the document can still be finished.
TEST(XmlWriter, MisuseThrowsAndChangesNothing) {
  struct misuseCase {
    const char* name;
    std::function<void(xmlWriter_c&)> before;
    std::function<void(xmlWriter_c&)> misuse;
    // Must close whatever is still open, as the writer is destroyed outside the try block that
    // expects the exception.
    std::function<void(xmlWriter_c&)> after;
    const char* message;
    const char* document;
  };
  const auto nothing = [](xmlWriter_c&) {};
  // Attributes are accepted only while the start tag is unfinished, which content or a child ends.
  // The pair "ab" and "abc" catches a name comparison that stops at the end of the open name.
  const misuseCase cases[] = {
      {"child after content",
       [](xmlWriter_c& w) { w.newTag("a"); w.addContent(std::string("t")); },
       [](xmlWriter_c& w) { w.newTag("b"); },
       [](xmlWriter_c& w) { w.endTag("a"); },
       "Try to add a new node into a node with content...", "<a>t</a>\n"},
      {"attribute after content",
       [](xmlWriter_c& w) { w.newTag("a"); w.addContent(1ul); },
       [](xmlWriter_c& w) { w.newAttrib("x", "1"); },
       [](xmlWriter_c& w) { w.endTag("a"); },
       "Try to add attribute but not in node", "<a>1</a>\n"},
      {"attribute after closed child",
       [](xmlWriter_c& w) { w.newTag("a"); w.newTag("b"); w.endTag("b"); },
       [](xmlWriter_c& w) { w.newAttrib("x", 1l); },
       [](xmlWriter_c& w) { w.endTag("a"); },
       "Try to add attribute but not in node", "<a>\n <b/>\n</a>\n"},
      {"attribute before any element", nothing,
       [](xmlWriter_c& w) { w.newAttrib("x", 1ul); },
       [](xmlWriter_c& w) { w.newTag("a"); w.endTag("a"); },
       "Try to add attribute but not in node", "<a/>\n"},
      {"close with nothing open", nothing,
       [](xmlWriter_c& w) { w.endTag("a"); },
       nothing,
       "Try to close tag, but no tag is open", ""},
      {"close the outer element",
       [](xmlWriter_c& w) { w.newTag("a"); w.newTag("b"); },
       [](xmlWriter_c& w) { w.endTag("a"); },
       [](xmlWriter_c& w) { w.endTag("b"); w.endTag("a"); },
       "Try to close tag with wrong name", "<a>\n <b/>\n</a>\n"},
      {"close a longer name",
       [](xmlWriter_c& w) { w.newTag("ab"); },
       [](xmlWriter_c& w) { w.endTag("abc"); },
       [](xmlWriter_c& w) { w.endTag("ab"); },
       "Try to close tag with wrong name", "<ab/>\n"},
      {"content after closed child",
       [](xmlWriter_c& w) { w.newTag("a"); w.newTag("b"); w.endTag("b"); },
       [](xmlWriter_c& w) { w.addContent(std::string("t")); },
       [](xmlWriter_c& w) { w.endTag("a"); },
       "Try to add content to a node, where it is not allowed", "<a>\n <b/>\n</a>\n"},
      {"number content outside elements", nothing,
       [](xmlWriter_c& w) { w.addContent(1l); },
       nothing,
       "Try to add content to a node, where it is not allowed", ""},
      {"stream content outside elements", nothing,
       [](xmlWriter_c& w) { w.addContent(); },
       nothing,
       "Try to add content to a node, where it is not allowed", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::ostringstream out;
    {
      xmlWriter_c writer(out);
      c.before(writer);
      const std::string beforeMisuse = out.str();
      try {
        c.misuse(writer);
        // Does not return from the test, so the remaining steps still close the elements.
        ADD_FAILURE() << "no exception";
      } catch (const xmlWriterException_c& e) {
        EXPECT_STREQ(e.what(), c.message);
      }
      EXPECT_EQ(out.str(), beforeMisuse);
      c.after(writer);
    }
    EXPECT_EQ(out.str(), declaration + c.document);
  }
}

// A control character other than tab, line feed and carriage return cannot
// stand in an XML 1.0 document (the reader would cut the text short there):
// such a text value fails a check before anything is written.
TEST(XmlWriter, ControlCharactersFailACheckAndWriteNothing) {
  const std::string message = "text holds a control character that XML 1.0 cannot represent";
  // These include the neighbours of the permitted 0x09, 0x0a and 0x0d, and both ends of the range
  // below the blank.
  for (char c : {'\0', '\x01', '\x08', '\x0b', '\x0c', '\x1f'}) {
    // Appending a char keeps '\0' inside the string, giving three characters; a C string would end
    // there.
    const std::string text = std::string("a") + c + "b";
    const std::function<void(xmlWriter_c&)> uses[] = {
        [&](xmlWriter_c& w) { w.newAttrib("v", text); },
        [&](xmlWriter_c& w) { w.addContent(text); },
    };
    for (const auto& use : uses) {
      SCOPED_TRACE(int(c));
      std::ostringstream out;
      {
        xmlWriter_c writer(out);
        writer.newTag("a");
        const std::string before = out.str();
        try {
          use(writer);
          ADD_FAILURE() << "no check failed";
        } catch (const assert_exception& e) {
          // Compares contents because one side is a std::string.
          EXPECT_EQ(e.what(), message);
        }
        EXPECT_EQ(out.str(), before);
        writer.endTag("a");
      }
      // An empty-element tag shows that the rejected content did not end the start tag either.
      EXPECT_EQ(out.str(), declaration + "<a/>\n");
    }
  }
  EXPECT_EQ(written([](xmlWriter_c& w) {
              w.newTag("a");
              w.newAttrib("v", "\t\r\n \x7f");
              w.addContent("\t\r\n \x7f");
              w.endTag("a");
            }),
            "<a v=\"\t\r\n \x7f\">\t\r\n \x7f</a>\n");
  // misuse is reported before the text is looked at
  std::ostringstream out;
  xmlWriter_c writer(out);
  // No element is open, so position and text are both wrong; the exception type tells which check
  // came first.
  EXPECT_THROW(writer.addContent(std::string(1, '\0')), xmlWriterException_c);
  EXPECT_THROW(writer.newAttrib("v", std::string(1, '\0')), xmlWriterException_c);
}

TEST(XmlWriter, DestroyingWithOpenElementsThrows) {
  std::ostringstream out;
  try {
    xmlWriter_c writer(out);
    writer.newTag("a");
    writer.newTag("b");
  } catch (const xmlWriterException_c& e) {
    EXPECT_STREQ(e.what(), "Not all tags were closed");
    // The destructor only reports: it neither finishes the start tag of b nor adds end tags.
    EXPECT_EQ(out.str(), declaration + "<a>\n <b");
    return;
  }
  FAIL() << "destructor did not throw";
}

// A save that fails half-way destroys the writer while its own exception
// propagates; the writer must not throw a second one, which would end the
// process.
TEST(XmlWriter, DestroyingWhileAnotherExceptionPropagatesDoesNotThrow) {
  std::ostringstream out;
  try {
    xmlWriter_c writer(out);
    writer.newTag("a");
    writer.addContent(std::string("half"));
    throw std::runtime_error("disk full");
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "disk full");
  }
  EXPECT_EQ(out.str(), declaration + "<a>half");
}

// A writer that lives entirely inside the clean-up of another exception
// still reports its own unclosed elements.
TEST(XmlWriter, WriterCreatedDuringUnwindingStillReportsOpenElements) {
  // Its destructor runs while "outer" propagates, so an exception is already in flight when the
  // inner writer is built as well as when it is destroyed. Merely asking whether any exception is
  // in flight would silence the report; what counts is one that began during the writer's life.
  // The report is caught inside, since leaving a destructor during unwinding would end the
  // process.
  struct cleanup_c {
    std::string* message;
    ~cleanup_c() {
      std::ostringstream out;
      try {
        xmlWriter_c writer(out);
        writer.newTag("a");
      } catch (const xmlWriterException_c& e) {
        *message = e.what();
      }
    }
  };
  std::string message;
  try {
    cleanup_c cleanup{&message};
    throw std::runtime_error("outer");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(message, "Not all tags were closed");
}

TEST(XmlWriter, StreamErrorsAreLeftToTheStream) {
  std::ostringstream out;
  // Set before construction, so even the declaration is dropped. The writer still tracks its open
  // elements, and endTag succeeds without output.
  out.setstate(std::ios::badbit);
  xmlWriter_c writer(out);
  writer.newTag("a");
  writer.endTag("a");
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(out.str(), "");
}
