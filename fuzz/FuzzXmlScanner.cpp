// The plain XML scanner of the .xlsx reader against expat, set up as the reader sets it up, on
// arbitrary bytes fed whole or in pieces (the first byte chooses the piece size). Whatever the
// scanner finishes, expat must accept with the same events; whatever it declines, expat must have
// reported the same tags first. The scanner must never ask for more after the last piece.
#include <expat.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "PlainXmlScanner.h"

namespace {

// The events as one string: start, attributes, end and text, each marked.
class Recorder : public XmlHandler {
public:
    void start(std::string_view name, const char** attributes) override {
        events += '\x01';
        events += name;
        for (const char** a = attributes; *a != nullptr; a += 2) {
            events += '\x02';
            events += a[0];
            events += '=';
            events += a[1];
        }
        events += '\x03';
    }
    void end(std::string_view name) override {
        events += '\x04';
        events += name;
        events += '\x03';
    }
    void text(const char* text, int length) override { events.append(text, static_cast<std::size_t>(length)); }

    std::string events;
};

struct ExpatRun {
    XML_Parser parser = nullptr;
    Recorder recorder;
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// expat as the reader runs it: local names, a DOCTYPE stops the parse, no parameter entities.
bool expatEvents(std::string_view document, std::size_t piece, std::string& events) {
    std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    ExpatRun run{parser.get(), {}};
    XML_SetUserData(parser.get(), &run);
    XML_SetElementHandler(
        parser.get(),
        [](void* data, const XML_Char* name, const XML_Char** attributes) {
            static_cast<ExpatRun*>(data)->recorder.start(localName(name), attributes);
        },
        [](void* data, const XML_Char* name) { static_cast<ExpatRun*>(data)->recorder.end(localName(name)); });
    XML_SetCharacterDataHandler(parser.get(), [](void* data, const XML_Char* text, int length) {
        static_cast<ExpatRun*>(data)->recorder.text(text, length);
    });
    XML_SetStartDoctypeDeclHandler(parser.get(),
                                   [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
                                       XML_StopParser(static_cast<ExpatRun*>(data)->parser, XML_FALSE);
                                   });
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    bool accepted = true;
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(piece, document.size() - at);
        const bool last = at + size == document.size();
        accepted = XML_Parse(parser.get(), document.data() + at, static_cast<int>(size), last) == XML_STATUS_OK;
        at += size;
        if (last)
            break;
    } while (accepted);
    events = std::move(run.recorder.events);
    return accepted;
}

PlainXmlScanner::Status scannerEvents(std::string_view document, std::size_t piece, std::string& events) {
    Recorder recorder;
    PlainXmlScanner scanner(recorder);
    PlainXmlScanner::Status status = PlainXmlScanner::Status::Going;
    std::size_t at = 0;
    do {
        const std::size_t size = std::min(piece, document.size() - at);
        const bool last = at + size == document.size();
        char* buffer = scanner.buffer(size);
        if (size > 0)
            std::memcpy(buffer, document.data() + at, size);
        status = scanner.feed(size, last);
        at += size;
        if (last) {
            fuzzsupport::check(status != PlainXmlScanner::Status::Going, "the scanner asks for more after the end");
            break;
        }
    } while (status == PlainXmlScanner::Status::Going);
    events = std::move(recorder.events);
    return status;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    // Pieces of 1 to 16 bytes, or the whole document at once.
    const std::size_t piece = data[0] < 128 ? 1 + data[0] % 16 : size;
    const std::string_view document(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string expected;
    const bool accepted = expatEvents(document, piece, expected);
    std::string events;
    switch (scannerEvents(document, piece, events)) {
    case PlainXmlScanner::Status::Finished:
        fuzzsupport::check(accepted, "the scanner finished a document that expat refuses");
        fuzzsupport::check(events == expected, "the scanner's events differ from expat's");
        break;
    case PlainXmlScanner::Status::Declined: {
        // The text of an element still open when the scanner declines is never used: the reader
        // forgets it and reads the part again. expat, for its part, may hold back the text in
        // front of a malformation (it defers parsing until a token is complete), so only the
        // events up to the last tag must agree.
        const std::size_t lastTag = events.find_last_of('\x03');
        events.resize(lastTag == std::string::npos ? 0 : lastTag + 1);
        fuzzsupport::check(expected.starts_with(events),
                           "the scanner reported events before declining that expat did not");
        break;
    }
    case PlainXmlScanner::Status::Going:
        break; // checked above
    }
    return 0;
}
