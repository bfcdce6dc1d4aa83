// The batch window: imports a column of a sheet of a workbook (column A of Sheet1 unless the import's
// settings name others), lays its texts out as QR Code symbols, with captions and the main window's
// logo when asked, on pages of a chosen paper size or on a label sheet, shows any page and writes
// every page as a numbered BMP file (at the preview's size, or the paper's true size at a chosen
// resolution), as one PDF of the paper's size, or to a printer; or writes one file per text. Opened modally from the
// main window, whose version, level and colour it shows and lets the user change; the main window takes them back when
// this window closes.
#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QStringList>
#include <string>
#include <vector>

#include "BatchRequest.h"
#include "ImportOptions.h"
#include "PageLayout.h"
#include "PageRenderer.h"

class CTessaraDlg;
class DialogBuilder;
class PageChecker;
struct BatchOutcome;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

// The black frame in which the page m_pageIndex is drawn.
class CPagePreview : public QWidget {
public:
    CPagePreview(class CBatGenerateDlg& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CBatGenerateDlg& m_owner;
};

class CBatGenerateDlg : public QDialog {
    Q_DECLARE_TR_FUNCTIONS(CBatGenerateDlg)

public:
    // mainDlg must outlive this dialog; it is also the dialog's parent window.
    explicit CBatGenerateDlg(CTessaraDlg& mainDlg);
    ~CBatGenerateDlg() override;

    // Makes the main window's button "批量生成" open a new batch window, modally, at every press.
    static void install();

    // The imported texts (UTF-8), in row order; empty until an import succeeds.
    const std::vector<std::string>& itemTexts() const { return m_itemTexts; }
    // The captions imported with them (another column's, or the caption template's).
    const std::vector<std::string>& importedCaptions() const { return m_captions; }
    // The page rectangle of the latest preview, in the frame's client coordinates.
    PageLayout::PixelRect pageRect() const { return m_pageRect; }
    // The page the preview shows, from 0, and the number of pages of the texts as laid out now.
    int pageIndex() const { return m_pageIndex; }
    std::size_t pageCount() const;

    // Handlers, named after the events they answer.
    void OnCbnSelchangePaperWidth();
    void OnCbnSelchangePaperHeight();
    void OnCbnSelchangeRows();
    void OnCbnSelchangeCols();
    void OnCbnSelchangeMargin();
    void OnBnClickedImport();
    // Asks for serial numbers or random codes (序列号) and, when accepted, makes them the texts in
    // place of those before, as an import does.
    void OnBnClickedSerial();
    void OnBnClickedSave();
    void OnBnClickedSavePdf();
    void OnBnClickedPrint();
    void OnCbnSelchangePageDpi();
    // The preview's page: the previous or next one (buttons, PageUp, PageDown), within the pages.
    void OnBnClickedPrevPage();
    void OnBnClickedNextPage();
    // The symbols' version, level and colour: written to the main window's keys at once.
    void OnCbnSelchangeVersion();
    void OnCbnSelchangeLevel();
    void OnBnClickedForeColor();
    // The label sheet and the placing of the symbols, each kept in [Tessara] of SetInfo.ini.
    void OnCbnSelchangeLabelSheet();
    void OnCbnSelchangeFillOrder();
    void OnChangeStartAt();
    void OnChangeOffset();
    void OnBnClickedGridLines();
    // Prints one page of the sheet's label outlines and numbers, with the printer offset.
    void OnBnClickedPrintTestPage();
    // The captions (none, the texts, another column of the file, which is then read again) and the
    // logo on the symbols, each kept in [Tessara].
    void OnCbnSelchangeCaption();
    void OnBnClickedLogo();
    // Writes one file per non-empty text into a chosen folder: the printed symbol as the main
    // window's Save writes it (PNG, SVG, PDF) or the symbol's bitmap (BMP), named by row or by text.
    void OnBnClickedSavePerCode();
    void OnCbnSelchangePerCode();

    // Hands the version, level and colour to the main window, then closes.
    void done(int result) override;

    // Draws the preview into the frame's client area (0, 0, clientWidth, clientHeight) and keeps
    // the page rectangle in m_pageRect.
    void DrawPreview(QPainter& dc, int clientWidth, int clientHeight);
    // Draws page m_pageIndex into the rectangle page.
    void DrawPage(QPainter& dc, const PageLayout::PixelRect& page);
    // Encodes text with the main window's version, level and colour and this window's margin, and
    // stretches its symbol over cell; draws nothing when the text can't be encoded.
    void DrawItemSymbol(QPainter& dc, const std::string& text, const PageLayout::PixelRect& cell);

private:
    // Makes the controls, fills and selects them from the settings file, and connects them.
    void OnInitDialog();
    // The controls of the pages (left of the preview) and the column beside the preview.
    void CreatePageControls(DialogBuilder& builder);
    void CreateSideControls(DialogBuilder& builder);
    // Tab order follows the order in which the controls are made.
    void SetTabOrder();
    void LoadSettings();
    void ConnectControls();
    // The lists' values through their selected indexes.
    PageLayout::BatchChoices Choices() const;
    // Grid or label sheet and symbol style from the window's controls as they stand; no printer
    // offset.
    PageStyle CurrentStyle() const;
    // Where the captions come from: none, the texts, or the column imported with them.
    CaptionSource Captions() const;
    // The batch of pages in format that the controls make (the symbols checked), without its output.
    BatchRequest PageRequest(PageFormat format) const;
    // The logo's share of every symbol's side: as the main window shows it over the first text's
    // symbol. 0 without the logo.
    int LogoPercent(const SymbolStyle& symbol) const;
    // Asks for the import's settings of the file at path (its sheets listed) and its templates;
    // false when the user cancelled or the file could not be read, which is then told.
    bool AskImportOptions(const QString& path, ImportOptions& options, LabelRecipe& recipe);
    // Imports path with options, its labels made by recipe's templates (the label maker of the
    // command line); on success the texts and captions replace those before, and with tellNotes
    // what the user should know of the file is told. False after telling the failure.
    bool ImportFile(const QString& path, const ImportOptions& options, const LabelRecipe& recipe, bool tellNotes);
    // The caption column the window asks for (-1: none from the file).
    int WantedCaptionColumn() const;
    // The label sheet chosen, or null for the grid.
    const PageLayout::LabelSheet* CurrentSheet() const;
    // The paper of the pages in millimetres: the sheet's, or the lists'.
    double PaperWidthMm() const;
    double PaperHeightMm() const;
    // The resolution chosen for the BMP pages in dots per inch, or 0 for the preview's size.
    int PageDpi() const;
    // Tells that the pages are saved: `saved`, then what the check found, as a warning when a symbol
    // may not scan.
    void savedMessage(const QString& saved, const PageChecker& checker);
    // Tells how a save of files into folder ended: the failures, a stop or a cancel with count
    // ("已保存 3 页，共 5 页。"), or "保存成功" (with what the check found when there is a checker), and
    // how many files stand where.
    void WrittenMessage(const BatchOutcome& outcome, const QStringList& failures, const QString& count,
                        const QString& folder, const PageChecker* checker);
    // Sends the pages of texts in style to the printer chosen in the print dialog, at the paper's
    // true size.
    void PrintPages(const std::vector<std::string>& texts, const PageStyle& style, const QString& docName);
    // Before numbered pages are written into folder: where it already holds numbered page files
    // (1.bmp, 2.bmp ...), tells how many the pages would overwrite or leave beside them and offers
    // to remove them. False when the save should not go on (they could not all be removed).
    bool OfferToRemoveOldPages(const QString& folder, std::size_t pages);
    // Writes index to key of the batch section and repaints.
    void Remember(const char* key, int index);
    // Repaints, after the page index is kept within the pages and the summary, the page number and
    // the controls that depend on the sheet follow the choices.
    void Repaint();
    // Says beside the printer offset how many labels of the sheet it moves partly off the paper, where
    // what is printed on them is cut; empty when none is, or without a sheet.
    void ShowOffsetWarning();
    void ShowForeColor();

    CTessaraDlg& m_mainDlg;
    QPushButton* m_buttonSave = nullptr;
    QPushButton* m_buttonCancel = nullptr;
    QPushButton* m_buttonImport = nullptr;
    QPushButton* m_buttonSerial = nullptr;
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
    QLabel* m_labelImportSummary = nullptr;
    QPushButton* m_buttonPrevPage = nullptr;
    QLabel* m_labelPageNumber = nullptr;
    QPushButton* m_buttonNextPage = nullptr;
    QComboBox* m_comboVersion = nullptr;
    QComboBox* m_comboLevel = nullptr;
    QPushButton* m_buttonForeColor = nullptr;
    QComboBox* m_comboLabelSheet = nullptr;
    QLabel* m_labelSheetInfo = nullptr;
    QComboBox* m_comboFillOrder = nullptr;
    QSpinBox* m_spinStartAt = nullptr;
    QDoubleSpinBox* m_spinOffsetX = nullptr;
    QDoubleSpinBox* m_spinOffsetY = nullptr;
    QLabel* m_labelOffsetWarning = nullptr; // how many labels the offset moves partly off the paper
    QCheckBox* m_checkGridLines = nullptr;
    QPushButton* m_buttonPrintTestPage = nullptr;
    QComboBox* m_comboCaption = nullptr;
    QComboBox* m_comboCaptionColumn = nullptr;
    QCheckBox* m_checkLogo = nullptr;
    QPushButton* m_buttonSavePerCode = nullptr;
    QComboBox* m_comboPerCodeFormat = nullptr;
    QComboBox* m_comboPerCodeNaming = nullptr;

    QColor m_foreColor;
    bool m_gridLines = true;       // the grid's lines
    bool m_labelOutlines = false;  // a sheet's label outlines
    QString m_importedFile;        // the name of the file of the texts, without its folder
    bool m_generated = false;      // the texts are serial numbers or random codes (序列号), of no file
    QString m_importedPath;        // the same with its folder
    ImportOptions m_importOptions; // the settings of that import
    LabelRecipe m_recipe;          // and its templates: with a caption template, the captions are its own
    std::vector<std::string> m_itemTexts;
    std::vector<std::string> m_captions; // of column m_importOptions.captionColumn, as many as the texts
    std::int64_t m_firstRow = 1;         // the sheet row of the first text
    PageLayout::PixelRect m_pageRect;
    int m_pageIndex = 0;
};
