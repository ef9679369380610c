/*
 * Checks that a property list in XML is turned into nested dictionaries, arrays and plain values,
 * and that bad input is refused with a useful reason. Each test feeds parsePlist() a text and then
 * looks at the result, the filled dictionary and the error text together. The failing cases run
 * from text that is not XML, through well-formed XML with the wrong structure, to input beyond the
 * limits on depth and length.
 */
#include "engine/assets/plist.hpp"

#include <gtest/gtest.h>

namespace {

TEST(PlistTest, ReadsNestedValuesOfEveryKind) {
    const std::string xml = R"(<?xml version="1.0"?>
<plist version="1.0"><dict>
  <key>name</key><string>bubble.png</string>
  <key>rate</key><real>4.5</real>
  <key>count</key><integer>-3</integer>
  <key>on</key><true/>
  <key>off</key><false/>
  <!-- a comment between entries -->
  <key>colour</key><array><real>1</real><real>0.5</real></array>
  <key>inner</key><dict><key>x</key><real>2</real></dict>
</dict></plist>)";
    engine::PlistDict d;
    std::string error;
    ASSERT_TRUE(engine::parsePlist(xml, d, error)) << error;
    EXPECT_EQ(d["name"].string(), "bubble.png");
    EXPECT_DOUBLE_EQ(d["rate"].number(), 4.5);
    // Integers and reals are both read through number(), so a caller need not know which of the
    // two the file used.
    EXPECT_DOUBLE_EQ(d["count"].number(), -3);
    // std::get throws when the value is of another kind, so this checks that true was stored as a
    // bool and not as a number or text.
    EXPECT_EQ(std::get<bool>(d["on"].v), true);
    EXPECT_EQ(std::get<bool>(d["off"].v), false);
    ASSERT_NE(d["colour"].array(), nullptr);
    EXPECT_EQ(d["colour"].array()->size(), 2u);
    ASSERT_NE(d["inner"].dict(), nullptr);
    EXPECT_DOUBLE_EQ(d["inner"].dict()->at("x").number(), 2);
    // Wrong-kind access falls back instead of throwing.
    EXPECT_DOUBLE_EQ(d["name"].number(7), 7);
    EXPECT_EQ(d["rate"].string("none"), "none");
}

TEST(PlistTest, MalformedInputIsRefusedWithAReason) {
    struct Case {
        const char* what;
        const char* xml;
        // A part of the message, not all of it, so the wording may change around it. For a key
        // without a value it is the quoted key, which means the message must name the entry at
        // fault.
        const char* inError;
    };
    const Case cases[] = {
        {"not xml", "this is not xml", "XML"},
        {"unclosed element", "<plist><dict><key>a</key><real>1</real></plist>", "XML"},
        {"empty", "", "XML"},
        {"root is an array", "<plist><array/></plist>", "root"},
        {"key without value", "<plist><dict><key>a</key></dict></plist>", "\"a\""},
        {"value without key", "<plist><dict><real>1</real></dict></plist>", "key"},
        {"number that is not one", "<plist><dict><key>a</key><real>1.5x</real></dict></plist>", "number"},
        {"unknown element", "<plist><dict><key>a</key><colour/></dict></plist>", "colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new dictionary and error for each case, so that nothing from the one before can make a
        // check pass.
        engine::PlistDict d;
        std::string error;
        EXPECT_FALSE(engine::parsePlist(c.xml, d, error));
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
}

// Deep nesting once overflowed the stack; long files are refused unread.
TEST(PlistTest, DeepOrLongFilesAreRefused) {
    // Puts one dictionary inside another, depth times, around a single number. The outermost
    // counts as level one, so nested(32) has 32 dictionaries and is the deepest accepted, while
    // nested(33) is refused.
    const auto nested = [](int depth) {
        std::string xml = "<plist>";
        for (int i = 0; i < depth; ++i) xml += "<dict><key>k</key>";
        xml += "<real>1</real>";
        for (int i = 0; i < depth; ++i) xml += "</dict>";
        return xml + "</plist>";
    };
    struct Case {
        const char* what;
        std::string xml;
        bool ok;
        const char* inError;
    };
    // The long text alone has as many characters as the whole file may have, so the tags around it
    // push the total over. It is otherwise well formed, which leaves length as the only reason to
    // refuse it.
    const Case cases[] = {
        {"as deep as allowed", nested(engine::kMaxPlistDepth), true, ""},
        {"one level deeper", nested(engine::kMaxPlistDepth + 1), false, "nested deeper than 32"},
        {"5000 deep", nested(5000), false, "nested deeper"},
        {"over a megabyte",
         "<plist><dict><key>a</key><string>" + std::string(engine::kMaxPlistBytes, 'x') +
             "</string></dict></plist>",
         false, "longer than 1 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::PlistDict d;
        std::string error;
        EXPECT_EQ(engine::parsePlist(c.xml, d, error), c.ok) << error;
        // An empty inError is found at the start of any string, so the accepted case passes this
        // line whatever the error holds.
        EXPECT_NE(error.find(c.inError), std::string::npos) << error;
    }
    // Arrays must count towards the depth as well. Here there is just one dictionary, so a limit
    // on dictionaries alone would let all 5000 levels through.
    std::string arrays = "<plist><dict><key>a</key>";
    for (int i = 0; i < 5000; ++i) arrays += "<array>";
    for (int i = 0; i < 5000; ++i) arrays += "</array>";
    engine::PlistDict d;
    std::string error;
    EXPECT_FALSE(engine::parsePlist(arrays + "</dict></plist>", d, error));
    EXPECT_NE(error.find("nested deeper"), std::string::npos) << error;
}

}  // namespace
