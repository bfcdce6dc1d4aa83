// The XML of the .xlsx and .ods workbooks (and of the flat .fods document), read by one set of
// rules: expat with a DOCTYPE and entity declarations refused and element nesting bounded, or
// first PlainXmlScanner where a part is large and plain; the bytes counted as they are inflated
// and bounded; every failure said of the part it was found in. What differs between the formats
// is their XmlDialect. Internal to the workbook readers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include <zip.h>

#include "PlainXmlScanner.h"
#include "ZipArchive.h"

// A dialect without a bound on element nesting.
constexpr std::int64_t NO_DEPTH_BOUND = std::numeric_limits<std::int64_t>::max();
// With namespace processing, expat joins a namespace URI and a local name with this character.
constexpr char XML_NAMESPACE_SEPARATOR = '|';

// How one format's XML is read.
struct XmlDialect {
    enum class Names {
        Local,      // prefixes are dropped: the handler sees "sheetData" for "x:sheetData"
        Namespaced, // namespaces are processed: "URI|local", or "local" without a namespace
    };
    Names names;
    bool entryNamesAnyCase; // zip entries are found by name without regard to case
    std::int64_t maxDepth;  // elements nested deeper fail as NestedTooDeep; NO_DEPTH_BOUND
};

// One entry of a zip package, read a chunk at a time. A missing or unopenable entry, or one that
// fails to inflate, is a damaged file.
class ZipPart {
public:
    ZipPart(zip_t* zip, const std::string& name, bool anyCase);

    // Fills buffer with up to size bytes of the entry; 0 at its end.
    std::size_t read(char* buffer, std::size_t size);

private:
    std::string m_name;
    std::unique_ptr<zip_file_t, ZipFileCloser> m_file;
};

// Gives the next bytes of a document into buffer, at most size of them; 0 at its end. Throws
// ImportFailure.
using XmlRead = std::function<std::size_t(char* buffer, std::size_t size)>;

// Streams the document that read gives through expat into handler, the names as the dialect
// reports them, until its end or until the handler is done. More than maxBytes delivered is a
// part too large; part names the document in every failure.
void parseXml(const XmlDialect& dialect, const std::string& part, std::uint64_t maxBytes, XmlHandler& handler,
              const XmlRead& read);

// The XML parts of one zip package, read in its format's dialect.
class XmlPackage {
public:
    XmlPackage(zip_t* zip, const XmlDialect& dialect) : m_zip(zip), m_dialect(dialect) {}

    bool has(const std::string& name) const;
    ZipPart open(const std::string& name) const;

    // The entry `name` through expat, as parseXml.
    void parse(const std::string& name, std::uint64_t maxBytes, XmlHandler& handler) const;

    // The same through PlainXmlScanner, several times faster than expat, for a dialect of local
    // names and no depth bound. Returns false, with the handler having seen the events of a
    // well-formed beginning of the part, when the part is not plain: what the handler gathered is
    // then to be forgotten and the part read again by parse, which reaches the same events first
    // and then its own verdict. The bound on the bytes inflated, the chunks read and every failure
    // of the handler are those of parse. Once the handler is done the scan ends (true) at the end
    // of the chunk it is in, whose remaining events the handler still sees.
    bool scanPlain(const std::string& name, std::uint64_t maxBytes, XmlHandler& handler) const;

    // scanPlain into first and, when it declines, parse into the handler that restart() returns
    // (restart forgets what first gathered).
    template <class Restart>
    void parsePlainFirst(const std::string& name, std::uint64_t maxBytes, XmlHandler& first, Restart&& restart) const {
        if (!scanPlain(name, maxBytes, first))
            parse(name, maxBytes, restart());
    }

private:
    zip_t* const m_zip;
    const XmlDialect m_dialect;
};
