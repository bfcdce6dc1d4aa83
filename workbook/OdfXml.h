// The names of OpenDocument XML as expat reports them with namespace processing, for the readers
// of .ods and .fods. Internal to the workbook readers.
#pragma once

#include <string_view>

#include "XmlPartReader.h"

namespace OdfNs {
inline constexpr std::string_view OFFICE = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
inline constexpr std::string_view TABLE = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
inline constexpr std::string_view TEXT = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
inline constexpr std::string_view STYLE = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
inline constexpr std::string_view NUMBER = "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0";
inline constexpr std::string_view DRAW = "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0";
inline constexpr std::string_view MANIFEST = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
inline constexpr std::string_view CALCEXT = "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0";
inline constexpr std::string_view LOEXT = "urn:org:documentfoundation:names:experimental:office:xmlns:loext:1.0";
} // namespace OdfNs

// An element or attribute name as expat gives it with namespace processing: "URI|local", or
// "local" alone when it has no namespace.
struct QName {
    std::string_view ns;
    std::string_view local;

    explicit QName(std::string_view all) {
        const auto split = all.rfind(XML_NAMESPACE_SEPARATOR);
        if (split == std::string_view::npos) {
            local = all;
        } else {
            ns = all.substr(0, split);
            local = all.substr(split + 1);
        }
    }
    bool is(std::string_view space, std::string_view name) const { return ns == space && local == name; }
};

// The value of the attribute ns:name among expat's name, value ... list; null when it is absent.
inline const char* attribute(const char** attributes, std::string_view ns, std::string_view name) {
    for (const char** a = attributes; *a; a += 2) {
        if (QName(a[0]).is(ns, name))
            return a[1];
    }
    return nullptr;
}
