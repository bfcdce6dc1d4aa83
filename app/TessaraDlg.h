// The main window: the text, the four lists, the colour and picture buttons, the preview of the
// symbol, Save, and the printed symbol's size, resolution, Copy and Print.
#pragma once

#include <QColor>
#include <QCoreApplication>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <functional>
#include <memory>

#include "SaveFormats.h"

class CQrEncoder;
class DialogBuilder;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPainter;
class QPlainTextEdit;
class QRect;
class QTimer;
struct PrintedSymbol;
struct SymbolCheck;
struct CheckContext;

// The preview area: a black frame over which the dialog draws its symbol.
class CPreviewArea : public QWidget {
public:
    CPreviewArea(class CTessaraDlg& owner, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CTessaraDlg& m_owner;
};

class CTessaraDlg : public QDialog {
    // The window's texts, in the window's language (WindowLanguage.h), under this class's name.
    Q_DECLARE_TR_FUNCTIONS(CTessaraDlg)

public:
    explicit CTessaraDlg(QWidget* parent = nullptr);
    ~CTessaraDlg() override;

    // What the batch window reads: the selection indexes of the version and level lists (-1 when a
    // list has no selection) and the colour of dark modules.
    int versionIndex() const;
    int levelIndex() const;
    QColor foreColor() const { return m_foreColor; }
    // What the batch window chose: selects the indexes in the version and level lists (a changed
    // list writes its key, as a choice made here does; -1 or an index beyond a list leaves it without
    // a selection) and takes the colour of dark modules; the preview follows.
    void setSymbolChoices(int versionIndex, int levelIndex, const QColor& foreColor);

    // The pictures in use; null when none is loaded. A picture file that couldn't be decoded leaves
    // a null QImage here, which draws nothing.
    const QImage* backImage() const { return m_pBackImage.get(); }
    const QImage* logoImage() const { return m_pLogoImage.get(); }
    // The selection index of the logo size list "LoGo大小": 0 for "无", 1 for "5" .. 36 for "40"
    // (-1 without a selection).
    int logoSizeIndex() const;

    // Runs the batch window; set by whoever provides it. Without it the batch button does nothing.
    static void setBatchDialogRunner(std::function<void(CTessaraDlg&)> runner);

    // Encodes the current text with the current lists and draws the symbol stretched over `area`
    // of the preview, the logo over its centre: a square of 2 * (logo list index + 5) pixels, so
    // "5" covers 12 x 12 pixels and "40" 82 x 82. Draws nothing when the text can't be encoded
    // (empty, too long for the symbol, or holding a zero character).
    void DrawSymbol(QPainter& dc, const QRect& area) const;

    // The printed symbol's side in millimetres (MIN_PRINT_SIZE_MM .. MAX_PRINT_SIZE_MM) and the
    // resolution of its pictures in dots per inch (MIN_PRINT_DPI .. MAX_PRINT_DPI), as chosen in
    // the window and kept in the section [Tessara] of SetInfo.ini.
    double printSizeMm() const;
    int printDpi() const;
    // Whether texts beyond ASCII carry an ECI designator naming UTF-8 (ECI_UTF8), for the
    // symbols of both windows: the check box "ECI(UTF-8)", kept in [Tessara] of SetInfo.ini.
    bool eciEnabled() const;

    // Handlers, named after the events they answer. OnAbout opens the About box (the window's
    // context menu entry and F1).
    // OnBnClickedOk asks for a file name and writes the format of the name's suffix, else of the
    // chosen filter: BMP is the preview as the window shows it, scaled by the zoom; PNG, SVG and PDF
    // are the printed symbol. A name whose suffix names another format gets the format's suffix
    // appended, after a question when a file of that name exists. It says "编码失败" and asks for
    // no file when the text can't be encoded, and names the file when it can't be written, which
    // then keeps its old contents.
    // OnCopySymbol (the context menu, Ctrl+C outside the text box, the button "复制") puts the
    // printed symbol on the clipboard as a PNG picture; OnPrintSymbol (the context menu, Ctrl+P,
    // the button "打印") prints it as vectors at its size in the middle of the paper. Both say
    // "编码失败" when the text can't be encoded.
    // Save, Copy and Print check the very output they are about to make; one that does not decode
    // is made only after Yes to "二维码可能无法扫描，仍然保存？" (复制, 打印) with the main reason
    // in a second line, and then exactly as without the check.
    void OnAbout();
    void OnBnClickedOk();
    void OnCopySymbol();
    void OnPrintSymbol();
    void OnBnClickedCancel();
    void OnCbnSelchangeVersion();
    void OnCbnSelchangeLevel();
    void OnBnClickedForeColor();
    void OnBnClickedBackImage();
    void OnBnClickedLogo();
    void OnCbnSelchangeLogoSize();
    void OnBnClickedBatch();
    void OnBnClickedEci();

protected:
    // Ctrl+C in the edit fields of the lists copies the symbol, not the field's text.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnInitDialog();
    // The controls, in the order that Tab visits them, the group boxes beneath them.
    void CreateControls(DialogBuilder& builder);
    // The context menu's entries and their shortcuts.
    void AddContextMenu();
    // The lists, the size and the check box as SetInfo.ini keeps them.
    void LoadStoredChoices();
    void ConnectControls();
    void OnChangePrintSize();
    void OnCbnSelchangePrintDpi();
    void LoadPngResource();
    void OnDestroy();
    void OnEditChange();
    // Asks for a fresh paint of the window and its preview, and a fresh verdict once the changes
    // have paused.
    void Repaint();
    // Checks the printed symbol as Save as PNG would write it now and shows the verdict ("—" when
    // the text can't be encoded); the fixes go to its tooltip.
    void UpdateVerdict();
    // true when check decodes, else the answer to the question "二维码可能无法扫描，仍然<action>？"
    // (保存, 复制, 打印) with the main reason.
    bool AcceptScanCheck(const SymbolCheck& check, const CheckContext& context, const QString& action);
    // Re-encodes after a change of the text or of a list that the encoding depends on, and tells
    // the user once when the symbol can no longer be made.
    void CheckEncoding();
    // The text box's text: lines separated by QChar::ParagraphSeparator, a line broken with
    // Shift+Enter by QChar::LineSeparator.
    QString EditText() const;
    // A fresh encoder with the current text and lists, or null when they can't be encoded. Every
    // line break reaches the encoder as CR LF; a text holding a zero character can't be encoded,
    // since the encoder's text ends at a zero byte.
    std::unique_ptr<CQrEncoder> EncodeCurrent() const;
    // The bytes that EncodeCurrent hands the encoder.
    QByteArray EncodedText() const;
    // Opens a picture from the dialog that starts in, and keeps, the folder under folderKey.
    void ReplacePicture(std::unique_ptr<QImage>& member, const char* folderKey);
    // The printed symbol of encoder as the preview shows it: the foreground colour, the background
    // picture when one is loaded, the logo when the logo list asks for one, at the chosen size.
    PrintedSymbol CurrentPrintedSymbol(const CQrEncoder& encoder) const;
    // Writes the printed symbol of encoder to path as PNG, SVG or PDF; false after telling why not.
    bool SavePrintedSymbol(const CQrEncoder& encoder, SaveFormat format, const QString& path);

    QIcon m_hIcon;
    QPlainTextEdit* m_editText = nullptr;
    QComboBox* m_comboVersion = nullptr;
    QComboBox* m_comboLevel = nullptr;
    QComboBox* m_comboZoom = nullptr;
    CPreviewArea* m_preview = nullptr;
    QColor m_foreColor = Qt::black;
    std::unique_ptr<QImage> m_pBackImage;
    std::unique_ptr<QImage> m_pLogoImage;
    QComboBox* m_comboLogoSize = nullptr;
    QDoubleSpinBox* m_spinPrintSize = nullptr;
    QComboBox* m_comboPrintDpi = nullptr;
    QCheckBox* m_checkEci = nullptr;
    QLabel* m_labelVerdict = nullptr;
    QTimer* m_verdictTimer = nullptr; // single shot: the verdict follows once the changes pause
    bool m_encodeFailed = false;      // the last change left a text that can't be encoded
};
