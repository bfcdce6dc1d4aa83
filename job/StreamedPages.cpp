/*
 * Turns rows that arrive in chunks into rounds of pages, holding only the texts not yet on a page.
 * A chunk enters by take, or by takeRows when a maker must first turn rows into labels; both pass
 * it to hold, which queues it and calls writeReady. That cuts finished rounds off the front of the
 * queues for PageJob::writeRound, with m_base counting the texts cut and m_nextPage the pages
 * handed over. Page numbers rest on the text count given at the start, so a surplus text ends the
 * reading with an ImportFailure.
 */
#include "StreamedPages.h"

#include <algorithm>
#include <iterator>

#include "PageJob.h"
#include "TextCoding.h"

namespace {

constexpr std::size_t MAX_TEXT_BYTES = ImportLimit::MAX_TOTAL_TEXT_BYTES;

} // namespace

// job and style are kept as references and must outlive this object.
StreamedPages::StreamedPages(PageJob& job, const PageStyle& style, std::size_t textCount, CaptionSource captions)
    : m_job(job), m_style(style), m_textCount(textCount), m_pages(pageCountOf(textCount, style)),
      m_perPage(placesPerPage(style)), m_captionSource(captions) {}

void StreamedPages::convert(std::vector<std::string>& column) const {
    if (!convertFromGb18030)
        return;
    std::string converted;
    for (std::string& text : column) {
        if (gb18030ToUtf8(text, converted, MAX_TEXT_BYTES) != Conversion::Done)
            throw ImportFailure{.reason = ImportReason::Damaged};
        // The swap hands the text over without a copy; converted takes the old storage for the
        // next turn.
        text.swap(converted);
    }
}

void StreamedPages::takeRows(ImportRows& rows) {
    // This leaves before the conversions below because take converts for itself, and a text must
    // not be converted twice.
    if (m_maker == nullptr)
        return take(rows.texts, rows.captions);
    convert(rows.texts);
    convert(rows.captions);
    for (std::vector<std::string>& column : rows.cells)
        convert(column);
    Labels labels;
    std::string error;
    if (!m_maker->add(rows, labels, error))
        throw ImportFailure{.reason = ImportReason::Damaged}; // its copies changed since they were counted
    for (const std::int64_t row : labels.emptyRows)
        m_job.m_observer.labelRefused(row, "the template gives an empty text");
    // The row numbers go in before hold, which may write a round at once and takes them together
    // with its texts.
    m_rows.insert(m_rows.end(), labels.rows.begin(), labels.rows.end());
    hold(labels.texts, labels.captions);
}

void StreamedPages::take(std::vector<std::string>& texts, std::vector<std::string>& captions) {
    convert(texts);
    convert(captions);
    hold(texts, captions);
}

void StreamedPages::hold(std::vector<std::string>& texts, std::vector<std::string>& captions) {
    // Checked before anything is queued: with 1000 counted, 900 written and 60 held, a chunk of 50
    // is refused. Too few texts do not show here but in complete().
    if (m_base + m_texts.size() + texts.size() > m_textCount)
        throw ImportFailure{.reason = ImportReason::Damaged}; // changed since it was counted
    m_texts.insert(m_texts.end(), std::make_move_iterator(texts.begin()), std::make_move_iterator(texts.end()));
    m_captions.insert(m_captions.end(), std::make_move_iterator(captions.begin()),
                      std::make_move_iterator(captions.end()));
    if (!writeReady())
        throw ImportFailure{.reason = ImportReason::Damaged}; // ends the reading; end() says why
}

// Takes from the front of each queue by the same count, so that the fronts go on belonging to the
// same text. used must not exceed the texts held; writeReady checks that before it calls.
std::vector<std::string> StreamedPages::takeTexts(std::size_t used, std::vector<std::string>& captions,
                                                  std::vector<std::int64_t>& rows) {
    const auto count = static_cast<std::ptrdiff_t>(used);
    if (!m_rows.empty()) {
        const auto kept = std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(m_rows.size()));
        rows.assign(m_rows.begin(), m_rows.begin() + kept);
        m_rows.erase(m_rows.begin(), m_rows.begin() + kept);
    }
    std::vector<std::string> texts(std::make_move_iterator(m_texts.begin()),
                                   std::make_move_iterator(m_texts.begin() + count));
    m_texts.erase(m_texts.begin(), m_texts.begin() + count);
    if (m_captionSource == CaptionSource::Column) {
        const auto kept = std::min<std::ptrdiff_t>(count, static_cast<std::ptrdiff_t>(m_captions.size()));
        captions.assign(std::make_move_iterator(m_captions.begin()),
                        std::make_move_iterator(m_captions.begin() + kept));
        m_captions.erase(m_captions.begin(), m_captions.begin() + kept);
        // Texts without a caption get an empty one: 10 texts with 7 captions end with 3 empty.
        captions.resize(texts.size());
    }
    return texts;
}

bool StreamedPages::writeReady() {
    while (m_end == BatchOutcome::End::Done && m_nextPage < m_pages) {
        const std::size_t endPage = std::min(m_nextPage + PageJob::ROUND_PAGES, m_pages);
        // The round ends with the last text of its last page. With 21 places and startAt 4 the
        // first page takes 18 texts, so a round of two full pages ends at text 39.
        const PageLayout::PageSlots last =
            PageLayout::pageSlots(endPage - 1, m_textCount, m_perPage, m_style.fill.startAt);
        // Keeps the end from falling behind m_base when the page has no texts; textEnd - m_base
        // would wrap around.
        const std::size_t textEnd = std::max(last.firstText + last.count, m_base);
        if (m_base + m_texts.size() < textEnd)
            return true;
        std::vector<std::string> captions;
        std::vector<std::int64_t> rows;
        const std::vector<std::string> texts = takeTexts(textEnd - m_base, captions, rows);
        // From the second round on, the round's first page is a full one.
        PageStyle style = m_style;
        if (m_nextPage > 0)
            style.fill.startAt = 1;
        // The captions point at locals of this turn of the loop, so the style must not be used
        // after it.
        style.captions = m_captionSource == CaptionSource::Texts    ? &texts
                         : m_captionSource == CaptionSource::Column ? &captions
                                                                    : nullptr;
        // Row numbers are passed on only when there is one for each text.
        m_end = m_job.writeRound(m_nextPage, endPage - m_nextPage, m_base, texts, style,
                                 rows.size() == texts.size() && !rows.empty() ? &rows : nullptr);
        m_base = textEnd;
        m_nextPage = endPage;
    }
    return m_end == BatchOutcome::End::Done;
}
