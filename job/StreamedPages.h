// The pages of a column that is read while they are written: the texts come from the reader a
// few thousand at a time, and each round of pages is written as soon as all its texts are here,
// so that memory stays the same for a thousand rows and for a million. The number of texts is
// known beforehand (a first reading that only counts), so that the pages are numbered, counted and
// checked for space exactly as when the column is read whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "BatchRequest.h"
#include "BatchWriter.h"
#include "ImportOptions.h"
#include "JobLabels.h"

class PageJob;

class StreamedPages : public ImportSink {
public:
    StreamedPages(PageJob& job, const PageStyle& style, std::size_t textCount, CaptionSource captions);

    // The texts come in GB 18030, as the first reading of a text file found.
    bool convertFromGb18030 = false;

    // The labels are made from the rows by maker (JobLabels.h), which must outlive the pages.
    void setMaker(LabelMaker* maker) { m_maker = maker; }

    void take(std::vector<std::string>& texts, std::vector<std::string>& captions) override;
    void takeRows(ImportRows& rows) override;
    // Writes the rounds whose texts are all here; true while the batch goes on.
    bool writeReady();
    // Whether every text counted beforehand has come, and how the batch ended.
    bool complete() const { return m_base + m_texts.size() == m_textCount; }
    BatchOutcome::End end() const { return m_end; }

private:
    // The texts of column from GB 18030 when convertFromGb18030.
    void convert(std::vector<std::string>& column) const;
    // Keeps texts and their captions and writes the rounds they complete.
    void hold(std::vector<std::string>& texts, std::vector<std::string>& captions);
    // The texts of the next round, taken from those held, and its captions.
    std::vector<std::string> takeTexts(std::size_t used, std::vector<std::string>& captions,
                                       std::vector<std::int64_t>& rows);

    PageJob& m_job;
    const PageStyle& m_style;
    const std::size_t m_textCount;
    const std::size_t m_pages;
    const std::size_t m_perPage;
    const CaptionSource m_captionSource;
    std::vector<std::string> m_texts; // texts m_base ... not yet on a page
    std::vector<std::string> m_captions;
    std::vector<std::int64_t> m_rows; // of m_texts, when the maker makes them
    LabelMaker* m_maker = nullptr;
    std::size_t m_base = 0;
    std::size_t m_nextPage = 0;
    BatchOutcome::End m_end = BatchOutcome::End::Done;
};
