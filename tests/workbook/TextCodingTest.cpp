#include <gtest/gtest.h>

#include "TextCoding.h"

namespace {

// Text that arrives in pieces decodes as the whole does, wherever the pieces are cut: through an
// escape, between the halves of a surrogate pair, and at a lone underscore.
TEST(XStringDecoder, DecodesPiecesAsTheWholeText) {
    const std::string texts[] = {
        "plain",
        "a_x0041_b",
        "_x0001__x0002_",
        "_xD83D__xDE00_ pair",   // one code point from two escapes
        "_xD83D_ lone_xDE00_",   // surrogates that do not pair
        "_x00_x0041_ and _x004", // a broken escape, then a cut-off one at the end
        "under_score_x_",
        "_x005F_x0041_",
        "_",
    };
    for (const std::string& text : texts) {
        std::string expected;
        appendUnescapedXString(expected, text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            for (std::size_t second = cut; second <= text.size(); ++second) {
                SCOPED_TRACE(text + " cut at " + std::to_string(cut) + " and " + std::to_string(second));
                std::string out;
                XStringDecoder decoder(out);
                decoder.feed(std::string_view(text).substr(0, cut));
                decoder.feed(std::string_view(text).substr(cut, second - cut));
                decoder.feed(std::string_view(text).substr(second));
                decoder.finish();
                ASSERT_EQ(out, expected);
            }
        }
    }
}

} // namespace
