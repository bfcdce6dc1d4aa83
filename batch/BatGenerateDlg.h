// The batch window: imports the first column of a workbook, lays its texts out as QR
// Code symbols on pages of a chosen paper size, shows the first page and writes every page as a
// numbered BMP file (at the preview's size, or the paper's true size at a chosen resolution), as
// one PDF of the paper's size, or to a printer. Opened modally from the main window, whose version,
// level and colour it uses.
#pragma once

#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "PageLayout.h"
#include "PageRenderer.h"

class CTessaraDlg;
class PageChecker;
class QComboBox;
class QPainter;
class QPlainTextEdit;
class QPushButton;

// The black frame in which the first page is drawn.
class CPagePreview : public QWidget {
public:
    CPagePreview(class CBatGenerateDlg& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CBatGenerateDlg& m_owner;
};

class CBatGenerateDlg : public QDialog {
public:
    // mainDlg must outlive this dialog; it is also the dialog's parent window.
    explicit CBatGenerateDlg(CTessaraDlg& mainDlg);
    ~CBatGenerateDlg() override;

    // Makes the main window's button "批量生成" open a new batch window, modally, at every press.
    static void install();

    // The imported texts (UTF-8), in row order; empty until an import succeeds.
    const std::vector<std::string>& itemTexts() const { return m_itemTexts; }
    // The page rectangle of the latest preview, in the frame's client coordinates.
    PageLayout::PixelRect pageRect() const { return m_pageRect; }

    // Handlers, named after the events they answer.
    void OnCbnSelchangePaperWidth();
    void OnCbnSelchangePaperHeight();
    void OnCbnSelchangeRows();
    void OnCbnSelchangeCols();
    void OnCbnSelchangeMargin();
    void OnBnClickedImport();
    void OnBnClickedSave();
    void OnBnClickedSavePdf();
    void OnBnClickedPrint();
    void OnCbnSelchangePageDpi();

    // Draws the preview into the frame's client area (0, 0, clientWidth, clientHeight) and keeps
    // the page rectangle in m_pageRect.
    void DrawPreview(QPainter& dc, int clientWidth, int clientHeight);
    // Draws page m_pageIndex into the rectangle page.
    void DrawPage(QPainter& dc, const PageLayout::PixelRect& page);
    // Encodes text with the main window's version, level and colour and this window's margin, and
    // stretches its symbol over cell; draws nothing when the text can't be encoded.
    void DrawItemSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell);

private:
    void OnInitDialog();
    // The lists' values through their selected indexes.
    PageLayout::BatchChoices Choices() const;
    // Grid and symbol style from the lists and the main window as they stand.
    PageStyle CurrentStyle() const;
    // The resolution chosen for the BMP pages in dots per inch, or 0 for the preview's size.
    int PageDpi() const;
    // Tells that the pages are saved: `saved`, then what the check found, as a warning when a symbol
    // may not scan.
    void savedMessage(const QString& saved, const PageChecker& checker);
    // Writes index to key of the batch section and repaints.
    void Remember(const char* key, int index);
    void Repaint();

    CTessaraDlg& m_mainDlg;
    QComboBox* m_comboLeftMargin = nullptr; // hidden
    QComboBox* m_comboTopMargin = nullptr;  // hidden
    QComboBox* m_comboRows = nullptr;
    QComboBox* m_comboCols = nullptr;
    QComboBox* m_comboMargin = nullptr;
    QComboBox* m_comboPaperWidth = nullptr;
    QComboBox* m_comboPaperHeight = nullptr;
    CPagePreview* m_pagePreview = nullptr;
    QPlainTextEdit* m_editHelp = nullptr;
    QPushButton* m_buttonSavePdf = nullptr;
    QPushButton* m_buttonPrint = nullptr;
    QComboBox* m_comboPageDpi = nullptr;

    std::vector<std::string> m_itemTexts;
    PageLayout::PixelRect m_pageRect;
    int m_pageIndex = 0;
};
