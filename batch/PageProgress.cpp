/*
 * Runs a progress dialog over a window whose controls stay disabled for as long as the object
 * lives. The work calls keepGoing() to process events and learn of a cancel, and pageDone() to
 * move the bar; the file saver records failures and feeds the same bar.
 */
#include "PageProgress.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>

#include "BatGenerateDlg.h"

PageProgress::PageProgress(QWidget& window, const QString& label, const QString& pageLabel, std::size_t pages)
    : m_progress(label, CBatGenerateDlg::tr("取消"), 0, static_cast<int>(pages), &window), m_pageLabel(pageLabel),
      m_pages(pages) {
    // The progress dialog is already a child of the window here; its cancel button lies one level
    // deeper, so it stays enabled.
    for (QWidget* control : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isEnabled() && (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractButton*>(control) ||
                                     qobject_cast<QAbstractSpinBox*>(control))) {
            control->setEnabled(false);
            // Only controls that were enabled are listed, so the destructor leaves the others
            // disabled.
            m_disabled.append(control);
        }
    }
    m_progress.setWindowModality(Qt::WindowModal);
    m_progress.setMinimumDuration(500);
}

PageProgress::~PageProgress() {
    m_progress.reset();
    for (QWidget* control : m_disabled)
        control->setEnabled(true);
}

bool PageProgress::keepGoing() {
    // Until the progress dialog shows (and blocks the window), no input reaches the window.
    QCoreApplication::processEvents(m_progress.isVisible() ? QEventLoop::AllEvents
                                                           : QEventLoop::ExcludeUserInputEvents);
    return !m_progress.wasCanceled();
}

void PageProgress::pageDone(std::size_t index) {
    m_progress.setValue(static_cast<int>(index + 1));
    // The label names the next page: after index 0 of 3 the bar is at 1 and the label says 2 of 3;
    // the last page has no next.
    if (index + 1 < m_pages)
        m_progress.setLabelText(m_pageLabel.arg(index + 2).arg(m_pages));
}

void PageFileSaver::pageFailed(std::size_t page, const std::string& path, int error, const MadeFile& file) {
    m_failures.append(QFile::decodeName(QByteArray::fromStdString(path)) + CBatGenerateDlg::tr("：") +
                      m_words(error, file));
    // A failed page counts as done too, else the bar would stop short of its end.
    m_progress.pageDone(page);
}
