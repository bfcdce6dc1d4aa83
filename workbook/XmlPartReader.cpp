/*
 * Inflates zip entries in chunks of 1 MiB and turns them into XmlHandler events. XmlPackage opens
 * a ZipPart by name, and its bytes go either to expat through parseXml or to PlainXmlScanner
 * through scanPlain; in both loops ByteBound counts a chunk before it is parsed. With expat, one
 * ParseContext is the user data of the callbacks: the first failure is stored there, the parser is
 * stopped, and parseXml throws the failure once expat has returned. A handler that is done stops
 * the parser the same way, but with no failure stored, which parseXml takes as success.
 */
#include "XmlPartReader.h"

#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include <expat.h>

#include "ImportFailure.h"

namespace {

// Bytes inflated and handed to the parser per call; large enough that the per-call cost vanishes.
constexpr int PARSE_CHUNK_BYTES = 1 << 20;

ImportFailure damagedPart(DamageDetail damage, const std::string& part, const char* detail = "") {
    return ImportFailure{.reason = ImportReason::Damaged, .damage = damage, .part = part, .detail = detail};
}

// Counts the bytes that a document actually delivers and stops past maxBytes.
class ByteBound {
public:
    ByteBound(const std::string& part, std::uint64_t maxBytes) : m_part(part), m_maxBytes(maxBytes) {}

    std::size_t count(std::size_t got) {
        m_delivered += got;
        // Exactly maxBytes is allowed: with a bound of 10, chunks of 6 and 4 bytes pass and one
        // byte more throws. The check follows the read, so at most one chunk beyond the bound is
        // ever inflated.
        if (m_delivered > m_maxBytes)
            throw ImportFailure{.reason = ImportReason::PartTooLarge, .part = m_part, .bound = m_maxBytes};
        return got;
    }

private:
    // A reference, so the name must outlive the bound; both loops pass a parameter of their own
    // function.
    const std::string& m_part;
    const std::uint64_t m_maxBytes;
    std::uint64_t m_delivered = 0;
};

// ---- expat ------------------------------------------------------------------------------------

struct ParseContext {
    ParseContext(XmlHandler& handler, std::int64_t maxDepth) : handler(&handler), maxDepth(maxDepth) {}

    XML_Parser parser = nullptr;
    XmlHandler* const handler;
    const std::int64_t maxDepth;
    // Elements open at the moment; the root element counts as 1.
    std::int64_t depth = 0;
    std::optional<ImportFailure> failure;

    void fail(ImportFailure reason) {
        // The first failure wins, since expat may still deliver an event or two after it is told
        // to stop.
        if (!failure)
            failure = std::move(reason);
        // XML_FALSE makes the stop final, not a pause: the running XML_ParseBuffer returns an
        // error, which brings control back to parseXml.
        XML_StopParser(parser, XML_FALSE);
    }
};

// Exceptions must not cross expat's C frames: every callback stops the parser instead.
template <class Action> void guarded(void* data, Action&& action) {
    auto* context = static_cast<ParseContext*>(data);
    // Events that trail in after a stop are dropped here, so the handler sees nothing after its
    // own failure or after it is done.
    if (context->failure || context->handler->done())
        return;
    try {
        action(*context);
        if (context->handler->done())
            XML_StopParser(context->parser, XML_FALSE);
    } catch (ImportFailure& failure) {
        context->fail(std::move(failure));
    } catch (const std::bad_alloc&) {
        context->fail(ImportFailure{.reason = ImportReason::OutOfMemory});
    }
}

// An element's name as the dialect reports it.
template <XmlDialect::Names NAMES> std::string_view reportedName(const XML_Char* name) {
    if constexpr (NAMES == XmlDialect::Names::Local)
        return localName(name);
    else
        return name;
}

template <XmlDialect::Names NAMES> void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    guarded(data, [&](ParseContext& context) {
        // The check precedes the handler: with maxDepth 2, the c of <a><b><c> raises depth to 3
        // and is refused before start sees it. The row of this failure is a line of the XML text,
        // not a worksheet row.
        if (++context.depth > context.maxDepth)
            throw ImportFailure{.reason = ImportReason::NestedTooDeep,
                                .row = static_cast<std::int64_t>(XML_GetCurrentLineNumber(context.parser)),
                                .bound = static_cast<std::uint64_t>(context.maxDepth)};
        context.handler->start(reportedName<NAMES>(name), attributes);
    });
}

template <XmlDialect::Names NAMES> void XMLCALL onEnd(void* data, const XML_Char* name) {
    guarded(data, [&](ParseContext& context) {
        --context.depth;
        context.handler->end(reportedName<NAMES>(name));
    });
}

void XMLCALL onText(void* data, const XML_Char* text, int length) {
    // The text is not null-terminated, and expat may split one run of characters over several
    // calls, so a handler has to append the pieces until the element ends.
    guarded(data, [&](ParseContext& context) { context.handler->text(text, length); });
}

// No workbook part has a DOCTYPE or declares entities; both are how entity expansion attacks
// begin.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<ParseContext*>(data)->fail(ImportFailure{.reason = ImportReason::Doctype});
}

void XMLCALL onEntityDeclaration(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*) {
    static_cast<ParseContext*>(data)->fail(ImportFailure{.reason = ImportReason::Doctype});
}

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};
using Parser = std::unique_ptr<XML_ParserStruct, ParserFree>;

// A parser for the dialect that reports to context.
Parser createParser(const XmlDialect& dialect, ParseContext& context) {
    using Names = XmlDialect::Names;
    // Without namespace processing expat reports names as written, such as "x:sheetData", and
    // reportedName cuts the prefix; with it, expat has already joined URI and local name, and they
    // pass unchanged.
    const bool local = dialect.names == Names::Local;
    Parser parser(local ? XML_ParserCreate(nullptr) : XML_ParserCreateNS(nullptr, XML_NAMESPACE_SEPARATOR));
    if (!parser)
        throw std::bad_alloc();
    // The callbacks stop the parser through this pointer, so it is set before any parsing. The
    // context has to outlive the parser, which holds its address as user data.
    context.parser = parser.get();
    XML_SetUserData(parser.get(), &context);
    if (local)
        XML_SetElementHandler(parser.get(), onStart<Names::Local>, onEnd<Names::Local>);
    else
        XML_SetElementHandler(parser.get(), onStart<Names::Namespaced>, onEnd<Names::Namespaced>);
    XML_SetCharacterDataHandler(parser.get(), onText);
    XML_SetStartDoctypeDeclHandler(parser.get(), onDoctype);
    XML_SetEntityDeclHandler(parser.get(), onEntityDeclaration);
    XML_SetParamEntityParsing(parser.get(), XML_PARAM_ENTITY_PARSING_NEVER);
    return parser;
}

// Why the parser stopped short of the end, when the handler is not simply done.
ImportFailure parseFailure(XML_Parser parser, ParseContext& context, const std::string& part) {
    // A stored failure goes before expat's own error, which after a stop would only say that
    // parsing was aborted.
    if (context.failure) {
        // Found while the part was read: said of that part.
        if (context.failure->part.empty())
            context.failure->part = part;
        return std::move(*context.failure);
    }
    ImportFailure malformed = damagedPart(DamageDetail::XmlMalformed, part, XML_ErrorString(XML_GetErrorCode(parser)));
    malformed.row = static_cast<std::int64_t>(XML_GetCurrentLineNumber(parser));
    return malformed;
}

} // namespace

// ---- zip entries ------------------------------------------------------------------------------

ZipPart::ZipPart(zip_t* zip, const std::string& name, bool anyCase) : m_name(name) {
    // The index found here is what gets opened, so the name is matched once, by one rule.
    const zip_int64_t index = zip_name_locate(zip, name.c_str(), anyCase ? ZIP_FL_NOCASE : 0);
    if (index < 0)
        throw damagedPart(DamageDetail::PartMissing, name);
    m_file.reset(zip_fopen_index(zip, static_cast<zip_uint64_t>(index), 0));
    if (!m_file)
        throw damagedPart(DamageDetail::PartCannotOpen, name, zip_strerror(zip));
}

std::size_t ZipPart::read(char* buffer, std::size_t size) {
    const zip_int64_t got = zip_fread(m_file.get(), buffer, size);
    if (got < 0)
        throw damagedPart(DamageDetail::PartCannotRead, m_name, zip_file_strerror(m_file.get()));
    return static_cast<std::size_t>(got);
}

// ---- documents --------------------------------------------------------------------------------

void parseXml(const XmlDialect& dialect, const std::string& part, std::uint64_t maxBytes, XmlHandler& handler,
              const XmlRead& read) {
    ParseContext context(handler, dialect.maxDepth);
    const Parser parser = createParser(dialect, context);
    ByteBound bound(part, maxBytes);
    for (;;) {
        // The buffer belongs to the parser and is asked for anew before each XML_ParseBuffer;
        // reading straight into it saves a copy.
        void* buffer = XML_GetBuffer(parser.get(), PARSE_CHUNK_BYTES);
        if (!buffer)
            throw std::bad_alloc();
        const std::size_t got = bound.count(read(static_cast<char*>(buffer), PARSE_CHUNK_BYTES));
        // Only a read of 0 bytes marks the end, so a short read is harmless. That last, empty call
        // lets expat report elements left open, or a part with no content at all, as malformed.
        const bool last = got == 0;
        if (XML_ParseBuffer(parser.get(), static_cast<int>(got), last) != XML_STATUS_OK) {
            // An error status is also how a stop by a finished handler shows; it counts as success
            // only when no failure was stored.
            if (!context.failure && handler.done())
                return;
            throw parseFailure(parser.get(), context, part);
        }
        if (last || handler.done())
            return;
    }
}

bool XmlPackage::has(const std::string& name) const {
    return zip_name_locate(m_zip, name.c_str(), m_dialect.entryNamesAnyCase ? ZIP_FL_NOCASE : 0) >= 0;
}

ZipPart XmlPackage::open(const std::string& name) const {
    return ZipPart(m_zip, name, m_dialect.entryNamesAnyCase);
}

void XmlPackage::parse(const std::string& name, std::uint64_t maxBytes, XmlHandler& handler) const {
    // The lambda holds entry by reference; parseXml uses it only until it returns, while entry is
    // still alive.
    ZipPart entry = open(name);
    parseXml(m_dialect, name, maxBytes, handler,
             [&entry](char* buffer, std::size_t size) { return entry.read(buffer, size); });
}

bool XmlPackage::scanPlain(const std::string& name, std::uint64_t maxBytes, XmlHandler& handler) const {
    ZipPart entry = open(name);
    PlainXmlScanner scanner(handler);
    ByteBound bound(name, maxBytes);
    for (;;) {
        const std::size_t got = bound.count(entry.read(scanner.buffer(PARSE_CHUNK_BYTES), PARSE_CHUNK_BYTES));
        PlainXmlScanner::Status status;
        try {
            status = scanner.feed(got, got == 0);
        } catch (ImportFailure& failure) {
            if (failure.part.empty())
                failure.part = name;
            throw;
        } catch (const std::bad_alloc&) {
            throw ImportFailure{.reason = ImportReason::OutOfMemory, .part = name};
        }
        // Looked at before handler.done(): if the scanner declines a chunk in which the handler
        // became done, the result is still false and the part is read again.
        if (status != PlainXmlScanner::Status::Going)
            return status == PlainXmlScanner::Status::Finished;
        if (handler.done())
            return true; // the rest of the part is not wanted
    }
}
