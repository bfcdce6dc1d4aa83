// A fast reader for the plain XML that spreadsheet writers produce: UTF-8 text, ASCII names,
// elements, attributes, character data, the five predefined entities and character references.
// Whatever lies outside that (comments, processing instructions, CDATA sections, a DOCTYPE, other
// encodings, non-ASCII names, control characters, a token too long to be plain) and every
// malformation is declined, never judged: the caller then parses the part again from its start
// with expat, which accepts or refuses it as it always does. For what it accepts, the scanner
// reports to the handler what expat reports, in the same order: the same elements with the same
// attributes, and the same character data (split into other pieces), line ends normalized.
// Internal to the workbook readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What a parser reports of one XML part. attributes: name, value, name, value ..., nullptr, as
// expat hands them over. Throwing ends the parse.
class XmlHandler {
public:
    virtual ~XmlHandler() = default;
    virtual void start(std::string_view name, const char** attributes) = 0;
    virtual void end(std::string_view name) = 0;
    virtual void text(const char*, int) {}
    // True once the handler has all it wants: expat reads no further (this scanner reads on).
    virtual bool done() const { return false; }
};

// The name without its namespace prefix.
std::string_view localName(const char* qualified);

class PlainXmlScanner {
public:
    enum class Status {
        Going,    // give it more bytes
        Finished, // the document is complete and well-formed
        Declined, // not plain: the events so far were those of a well-formed beginning
    };

    explicit PlainXmlScanner(XmlHandler& handler) : m_handler(handler) {}

    // Room for `size` more bytes behind those held back from the last call; valid until feed.
    char* buffer(std::size_t size);
    // Scans the `size` bytes just written into buffer(); `last` when no bytes follow. Exceptions of
    // the handler pass through. After Finished or Declined it must not be called again.
    Status feed(std::size_t size, bool last);

    // An unfinished token longer than this is not plain (and rescanning it would cost).
    static constexpr std::size_t MAX_TOKEN_BYTES = 1 << 20;
    // Attributes of one tag that are plain (each is checked against the others for a repeat).
    static constexpr std::size_t MAX_ATTRIBUTES = 64;

private:
    enum class Phase { ByteOrderMark, Declaration, Prolog, Content, Epilog };
    enum class Step { Done, More, Decline };

    Step scanDeclaration(char*& p, char* end, bool last);
    static Step scanName(char*& p, const char* end);
    Step scanTag(char*& p, char* end);
    Step scanEndTag(char*& p, char* end);
    Step scanReference(char*& p, char* end, bool last);
    Step scanText(char*& p, char* end, bool last);
    void deliver(const char* begin, const char* end);

    XmlHandler& m_handler;
    Phase m_phase = Phase::ByteOrderMark;
    std::unique_ptr<char[]> m_buffer;
    std::size_t m_capacity = 0;
    std::size_t m_held = 0;                 // bytes at the front of m_buffer kept from the last feed
    std::string m_openNames;                // names of the open elements, one after the other
    std::vector<std::uint32_t> m_nameStart; // where each open element's name starts in m_openNames
    std::vector<const char*> m_attributes;
    std::vector<char*> m_attributeEnds; // name end, value end, ... of the tag being read
    std::vector<bool> m_decode;         // of each of its values: whether expat would change it
};
