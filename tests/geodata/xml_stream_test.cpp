/*
 * Feeds small documents to XmlStream through a handler that writes each event back as text, so
 * that a whole parse can be compared as one string. ParseText puts a document into a temporary
 * file and goes on to Parse, which ties handler and stream to each other, reads, and returns the
 * status with the events seen until then. The tests check the order of events, the place and
 * reason given for a refusal, the depth limit, an early stop from the handler and which names may
 * be opened.
 */
#include "geodata/xml_stream.h"

#include <cpl_vsi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace tarvelin::geodata {
namespace {

namespace fs = std::filesystem;

// The events as one text: "<a x=1>", "text", "</a>".
class Recorder : public XmlHandler {
  public:
    explicit Recorder(std::string stopAt = {}) : stopAt_(std::move(stopAt)) {}
    void StartElement(std::string_view name, const char* const* attributes) override {
        events += "<" + std::string(name);
        // The attributes are one flat array of name, value, name, value, closed by a null, hence
        // the step of two.
        for (; *attributes != nullptr; attributes += 2) {
            events += " " + std::string(attributes[0]) + "=" + attributes[1];
        }
        events += ">";
        // The element is recorded before the stop, so the events of a stopped parse end with its
        // start tag.
        if (stream != nullptr && name == stopAt_) {
            stream->Stop();
        }
        if (stream != nullptr && name == "fail") {
            stream->Fail("no fail element here");
        }
    }
    void EndElement(std::string_view name) override { events += "</" + std::string(name) + ">"; }
    void Text(std::string_view text) override { events += text; }

    // The stream needs its handler when it is built, so this pointer can only be set afterwards;
    // it is null until then, which StartElement checks.
    XmlStream* stream = nullptr;
    std::string events;

  private:
    std::string stopAt_;
};

struct Parsed {
    Status status;
    std::string events;
};

// `name` is what the stream opens and `shown` is what its messages call the file, so expected
// messages need no temporary path.
Parsed Parse(const std::string& name, const fs::path& shown, XmlLimits limits = {},
             const std::string& stopAt = {}) {
    Recorder recorder(stopAt);
    XmlStream stream(recorder, limits);
    recorder.stream = &stream;
    Parsed parsed{stream.Read(name, shown), {}};
    parsed.events = recorder.events;
    return parsed;
}

Parsed ParseText(const std::string& text, XmlLimits limits = {}, const std::string& stopAt = {}) {
    test::TempDir dir;
    const fs::path file = dir / "doc.xml";
    test::WriteFile(file, text);
    return Parse(file.string(), "doc.xml", limits, stopAt);
}

TEST(XmlStreamTest, GivesTheEventsInOrderAcrossBlocks) {
    // Text longer than a block comes in pieces; the handler sees all of it in order.
    const std::string long_text(200000, 'x');
    // The attribute's &amp; and the text's &lt; must arrive decoded, and the empty element b:c as
    // a start and an end with its prefix kept.
    const Parsed parsed =
        ParseText("<?xml version=\"1.0\"?>\n<a k=\"v&amp;w\"><b:c/>" + long_text + "&lt;</a>");
    ASSERT_TRUE(parsed.status) << parsed.status.Message();
    EXPECT_EQ(parsed.events, "<a k=v&w><b:c></b:c>" + long_text + "<</a>");
    EXPECT_EQ(LocalName("b:c"), "c");
    EXPECT_EQ(LocalName("c"), "c");
}

// Lines and columns count from 1. In the first case 25 characters stand before the quoted value of
// l0, so the refusal names column 26; in "<b></a>" five stand before the mismatched name, so it
// names column 6.
TEST(XmlStreamTest, RefusesHostileDocumentsNamingFileAndLine) {
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"billion laughs",
         "<!DOCTYPE a [<!ENTITY l0 \"ha\"><!ENTITY l1 \"&l0;&l0;&l0;&l0;&l0;&l0;&l0;&l0;\">]>\n"
         "<a>&l1;</a>",
         "line 1, column 26: the document type declares entities, which are not read"},
        {"external entity",
         "<?xml version=\"1.0\"?>\n<!DOCTYPE a [\n<!ENTITY secret SYSTEM \"file:///etc/passwd\">\n"
         "]><a>&secret;</a>",
         "line 3, column 44: the document type declares entities"},
        {"parameter entity",
         "<!DOCTYPE a [<!ENTITY % p SYSTEM \"http://127.0.0.1:9/x.dtd\"> %p;]><a/>",
         "declares entities"},
        {"not well-formed", "<a>\n<b></a>", "line 2, column 6: mismatched tag"},
        {"a handler's failure", "<a>\n\n<fail/></a>", "line 3, column 1: no fail element here"},
        {"no document", "", "no element found"},
    };
    for (const auto& hostile : cases) {
        const Parsed parsed = ParseText(hostile.text);
        ASSERT_FALSE(parsed.status) << hostile.what;
        EXPECT_NE(parsed.status.Message().find("Cannot read \"doc.xml\": "), std::string::npos)
            << hostile.what << ": " << parsed.status.Message();
        EXPECT_NE(parsed.status.Message().find(hostile.reason), std::string::npos)
            << hostile.what << ": " << parsed.status.Message();
        // The events count even though the parse failed, since the handler has already had them. A
        // passwd file starts with "root:", which would show that the external entity was read.
        EXPECT_EQ(parsed.events.find("root:"), std::string::npos) << hostile.what;
    }
}

TEST(XmlStreamTest, BoundsTheDepth) {
    std::string nested;
    for (int i = 0; i < 5; ++i) {
        nested = "<e>" + nested + "</e>";
    }
    // The limit is inclusive: five nested elements pass with maxDepth 5 and fail with 4.
    EXPECT_TRUE(ParseText(nested, {.maxDepth = 5}).status);
    const Parsed deep = ParseText(nested, {.maxDepth = 4});
    ASSERT_FALSE(deep.status);
    EXPECT_NE(deep.status.Message().find("nested more than 4 deep"), std::string::npos)
        << deep.status.Message();
    // Far deeper than any stack would take by recursion: the bound holds first.
    const std::string abyss = std::string(1000000, '<');
    EXPECT_FALSE(ParseText("<a>" + abyss).status);
}

// A stop from the handler is a success. Nothing may follow the start of b, not even the end that
// belongs to the same empty tag, and the malformed &broken behind it must not turn into an error.
TEST(XmlStreamTest, StopsWhereTheHandlerHasWhatItNeeds) {
    const Parsed parsed = ParseText("<a><b/><c/>&broken</a>", {}, "b");
    EXPECT_TRUE(parsed.status) << parsed.status.Message();
    EXPECT_EQ(parsed.events, "<a><b>");
}

TEST(XmlStreamTest, ReadsThroughGdalsArchivesButNeverANetworkName) {
    test::TempDir dir;
    const std::string packed = (dir / "doc.xml.gz").string();
    // Writing through /vsigzip/ makes a real gzip file, which is then read back under the same
    // kind of name.
    VSILFILE* out = VSIFOpenL(("/vsigzip/" + packed).c_str(), "wb");
    ASSERT_NE(out, nullptr);
    const std::string text = "<a>packed</a>";
    ASSERT_EQ(VSIFWriteL(text.data(), 1, text.size(), out), text.size());
    ASSERT_EQ(VSIFCloseL(out), 0);
    const Parsed parsed = Parse("/vsigzip/" + packed, "doc.xml.gz");
    ASSERT_TRUE(parsed.status) << parsed.status.Message();
    EXPECT_EQ(parsed.events, "<a>packed</a>");

    // The second name hides the network inside an archive path, so looking at the prefix alone
    // would miss it. A relative name is refused with the same message.
    for (const char* name : {"/vsicurl/http://127.0.0.1:9/a.xml",
                             "/vsizip/{/vsicurl/http://127.0.0.1:9/a.zip}/a.xml", "relative.xml"}) {
        const Parsed refused = Parse(name, "a.xml");
        ASSERT_FALSE(refused.status) << name;
        EXPECT_NE(refused.status.Message().find("not a local file"), std::string::npos) << name;
    }
    // An absolute local name passes that check and fails only on opening, with the shown name in
    // the message.
    const Parsed missing = Parse((dir / "missing.xml").string(), "missing.xml");
    ASSERT_FALSE(missing.status);
    EXPECT_NE(missing.status.Message().find("Cannot open \"missing.xml\""), std::string::npos);
}

}  // namespace
}  // namespace tarvelin::geodata
