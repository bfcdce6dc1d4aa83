// The fast scanner checked against expat, its reference: whatever it accepts, expat accepts with
// the same events; whatever it declines, expat began with the events the scanner reported.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>

#include <expat.h>
#include <gtest/gtest.h>

#include "PlainXmlScanner.h"

namespace {

// The events as one string: "<name a=v ...>" for a start, "</name>" for an end, text as it came
// (the pieces run together, so that where a parser splits its text does not matter).
class Recorder : public XmlHandler {
public:
    std::string events;

    void start(std::string_view name, const char** attributes) override {
        events += '\x01';
        events += name;
        for (const char** a = attributes; *a; a += 2)
            events += std::string("\x02") + a[0] + "=" + a[1];
        events += '\x03';
    }
    void end(std::string_view name) override {
        events += '\x04';
        events += name;
        events += '\x03';
    }
    void text(const char* text, int length) override { events.append(text, static_cast<std::size_t>(length)); }
};

struct Reference {
    bool ok;
    std::string events;
};

// expat as the workbook reader sets it up (no namespace processing, a DOCTYPE stops it), fed
// in pieces of `piece` bytes.
Reference parseWithExpat(const std::string& document, std::size_t piece) {
    struct Context {
        XML_Parser parser;
        Recorder recorder;
    } context{XML_ParserCreate(nullptr), {}};
    XML_SetUserData(context.parser, &context);
    XML_SetElementHandler(
        context.parser,
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<Context*>(data)->recorder.start(localName(name), attributes);
        },
        [](void* data, const XML_Char* name) { static_cast<Context*>(data)->recorder.end(localName(name)); });
    XML_SetCharacterDataHandler(context.parser, [](void* data, const XML_Char* text, int length) {
        static_cast<Context*>(data)->recorder.text(text, length);
    });
    XML_SetStartDoctypeDeclHandler(context.parser,
                                   [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                       XML_StopParser(static_cast<Context*>(data)->parser, XML_FALSE);
                                   });
    bool ok = true;
    for (std::size_t at = 0; ok;) {
        const std::size_t size = std::min(piece, document.size() - at);
        ok = XML_Parse(context.parser, document.data() + at, static_cast<int>(size), size == 0) == XML_STATUS_OK;
        at += size;
        if (size == 0)
            break;
    }
    XML_ParserFree(context.parser);
    return {ok, std::move(context.recorder.events)};
}

struct Scanned {
    PlainXmlScanner::Status status;
    std::string events;
};

// Fed in pieces of `piece` bytes, then an empty last piece, as the reader feeds it.
Scanned scan(const std::string& document, std::size_t piece) {
    Recorder recorder;
    PlainXmlScanner scanner(recorder);
    PlainXmlScanner::Status status = PlainXmlScanner::Status::Going;
    for (std::size_t at = 0; status == PlainXmlScanner::Status::Going;) {
        const std::size_t size = std::min(piece, document.size() - at);
        char* buffer = scanner.buffer(size);
        if (size > 0)
            std::memcpy(buffer, document.data() + at, size);
        status = scanner.feed(size, size == 0);
        at += size;
        if (size == 0)
            break;
    }
    return {status, std::move(recorder.events)};
}

// The scanner agrees with expat on document, both fed whole or in the same small pieces; returns
// whether it accepted the document.
bool agreesWithExpat(const std::string& document) {
    std::optional<bool> accepted;
    for (const std::size_t piece : {std::size_t{1}, std::size_t{5}, document.size() + 1}) {
        const Reference reference = parseWithExpat(document, piece);
        const Scanned scanned = scan(document, piece);
        SCOPED_TRACE("pieces of " + std::to_string(piece) + " bytes");
        EXPECT_NE(scanned.status, PlainXmlScanner::Status::Going);
        const bool finished = scanned.status == PlainXmlScanner::Status::Finished;
        if (finished) {
            EXPECT_TRUE(reference.ok) << "accepted what expat refuses";
            EXPECT_EQ(scanned.events, reference.events);
        } else {
            EXPECT_TRUE(reference.events.starts_with(scanned.events))
                << "declined after events expat does not report:\n  " << scanned.events << "\n  " << reference.events;
        }
        if (accepted && *accepted != finished)
            ADD_FAILURE() << "the verdict depends on the pieces";
        accepted = finished;
    }
    return *accepted;
}

const std::string SHEET =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" xmlns:r=\"r\">"
    "<dimension ref=\"A1:B3\"/><sheetData>"
    "<row r=\"1\" spans=\"1:2\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\"><v>1.5</v></c></row>"
    "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t xml:space=\"preserve\"> 你好 &amp; &#x4E2D;&#20013; 😀</t></is></c>"
    "<c r=\"B2\" t='str'><f>A1&amp;\"x\"</f><v>a]b]]c</v></c></row>"
    "<row r = '3' ><c r=\"A3\" t=\"inlineStr\"><is><r><t>x\r\ny\rz</t></r><rPh sb=\"0\"><t>ph</t></rPh></is></c></row>"
    "</sheetData></worksheet>\r\n";

TEST(PlainXmlScanner, ReadsWhatWritersWriteAsExpatDoes) {
    const std::string cases[] = {
        SHEET,
        "<a/>",
        "<a b='\x7F'>\x7F</a>",
        "<x:a xmlns:x='u'><x:b c=\"v\"/>&lt;&gt;&amp;&quot;&apos;&#9;&#10;&#13;&#x10FFFF;</x:a>",
        "<?xml version='1.0'?><a>\n\t</a>",
        "\n<a b=\"1\"\nc=\"2\">é</a>\n",
        "<a b=\"&lt;&amp;&#x4E2D;&#65536;&quot;'\" c='\"&apos;' d=\"x\ty\r\nz\rw\n&#9;&#10;&#13;\"/>",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><a></a >",
        "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>",
    };
    for (const std::string& document : cases) {
        SCOPED_TRACE(document);
        EXPECT_TRUE(agreesWithExpat(document));
    }
}

TEST(PlainXmlScanner, DeclinesWhatIsNotPlainOrNotWellFormed) {
    const std::string cases[] = {
        "<a><!-- note --></a>",
        "<a><?pi x?></a>",
        "<a><![CDATA[x]]></a>",
        "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>",
        "\xEF\xBB\xBF\xEF\xBB\xBF<a/>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>\xE9</a>",
        "<?xml version=\"1.1\"?><a/>",
        "<a>\xC3</a>",
        "<a>\xED\xA0\x80</a>",
        "<a>\xEF\xBF\xBF</a>",
        "<a>\xC0\xAF</a>",
        "<a>\x01</a>",
        "<a>x]]>y</a>",
        "<a>\xC3\xA9\x7F]]></a>", // expat reports none of the text before "]]>"
        "<a>&#0;</a>",
        "<a>&#xD800;</a>",
        "<a>&#X41;</a>",
        "<a>&nbsp;</a>",
        "<a>& </a>",
        "<a b=\"<\"/>",
        "<a b=\"&nbsp;\"/>",
        "<a b=\"&#0;\"/>",
        "<a b=\"1\" b=\"2\"/>",
        "<a b=\"1\"c=\"2\"/>",
        "<a b=1/>",
        "<\xC3\xA9/>",
        "<a><b></a></b>",
        "<a></a><b/>",
        "<a></a>x",
        "x<a/>",
        "<a>",
        "",
        "<a/",
        [] { // more attributes than are plain
            std::string many = "<a";
            for (int i = 0; i < 65; ++i)
                many += " b" + std::to_string(i) + "=''";
            return many + "/>";
        }(),
    };
    for (const std::string& document : cases) {
        SCOPED_TRACE(document);
        EXPECT_FALSE(agreesWithExpat(document));
    }
}

// Every byte of a sheet replaced by a byte that matters to a tokenizer, and every byte dropped:
// whatever the scanner makes of each, expat makes the same.
TEST(PlainXmlScanner, AgreesWithExpatOnEveryDamagedSheet) {
    const std::string bytes =
        std::string("<>&;/\"'= \r\n\t]#x:?!-") + '\0' + "\x01\x7F\x80\xBF\xC3\xE4\xED\xEF\xF0\xF4\xFF";
    for (std::size_t at = 0; at < SHEET.size(); ++at) {
        std::string dropped = SHEET;
        dropped.erase(at, 1);
        {
            SCOPED_TRACE("byte " + std::to_string(at) + " dropped");
            agreesWithExpat(dropped);
        }
        for (const char byte : bytes) {
            std::string changed = SHEET;
            changed[at] = byte;
            SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(static_cast<unsigned char>(byte)));
            agreesWithExpat(changed);
        }
        if (::testing::Test::HasFailure())
            return; // one damaged sheet tells enough
    }
}

} // namespace
