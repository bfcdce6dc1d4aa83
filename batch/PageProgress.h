// The batch window's side of work over its pages and files: a progress dialog that keeps the window
// alive and can be cancelled, and the observer of a batch job that shows its progress there and
// gathers the files that could not be written.
#pragma once

#include <QList>
#include <QProgressDialog>
#include <QStringList>
#include <functional>

#include "PageJob.h"

class QWidget;

// The progress of work over the pages, in a progress dialog of the window that shows after half a
// second, with a button 取消. While it lives the window's lists, fields and buttons are disabled, so
// the pages' settings can't change under the work; the preview keeps showing its page.
class PageProgress {
public:
    // pageLabel holds %1 (the page being done, from 1) and %2 (the number of pages).
    PageProgress(QWidget& window, const QString& label, const QString& pageLabel, std::size_t pages);
    ~PageProgress();
    PageProgress(const PageProgress&) = delete;
    PageProgress& operator=(const PageProgress&) = delete;

    // Lets the window live; false once Cancel is pressed.
    bool keepGoing();
    // Page `index` (0-based) is done.
    void pageDone(std::size_t index);

private:
    QProgressDialog m_progress;
    const QString m_pageLabel;
    const std::size_t m_pages;
    QList<QWidget*> m_disabled;
};

// Why a file could not be written (error an errno, NOT_A_REGULAR_FILE, or 0 with file.error), in
// the window's words.
using FailureWords = std::function<QString(int error, const MadeFile& file)>;

// Keeps the window alive while a batch job works, shows its progress and gathers the files that
// could not be written ("PATH：reason").
class PageFileSaver : public JobObserver {
public:
    PageFileSaver(PageProgress& progress, FailureWords words) : m_progress(progress), m_words(std::move(words)) {}

    const QStringList& failures() const { return m_failures; }

    bool keepGoing() override { return m_progress.keepGoing(); }
    // A page counts once made: the writer renames the pages onto their names in groups.
    void pageMade(std::size_t page, const std::vector<JobText>&) override { m_progress.pageDone(page); }
    void pageFailed(std::size_t page, const std::string& path, int error, const MadeFile& file) override;

private:
    PageProgress& m_progress;
    const FailureWords m_words;
    QStringList m_failures;
};
