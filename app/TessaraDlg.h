// The main window: the text, the four lists, the colour and picture buttons, the preview of the
// symbol and Save.
#pragma once

#include <QColor>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <functional>
#include <memory>

class CQrEncoder;
class QComboBox;
class QPainter;
class QPlainTextEdit;
class QRect;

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
public:
    explicit CTessaraDlg(QWidget* parent = nullptr);
    ~CTessaraDlg() override;

    // What the batch window reads: the selection indexes of the version and level lists (-1 when a
    // list has no selection) and the colour of dark modules.
    int versionIndex() const;
    int levelIndex() const;
    QColor foreColor() const { return m_foreColor; }

    // The pictures in use; null when none is loaded. A picture file that couldn't be decoded leaves
    // a null QImage here, which draws nothing.
    const QImage* backImage() const { return m_pBackImage.get(); }
    const QImage* logoImage() const { return m_pLogoImage.get(); }

    // Runs the batch window; set by whoever provides it. Without it the batch button does nothing.
    static void setBatchDialogRunner(std::function<void(CTessaraDlg&)> runner);

    // Encodes the current text with the current lists and draws the symbol stretched over `area`
    // of the preview, the logo over its centre: a square of 2 * (logo list index + 5) pixels, so
    // "5" covers 12 x 12 pixels and "40" 82 x 82. Draws nothing when the text can't be encoded
    // (empty, too long for the symbol, or holding a zero character).
    void DrawSymbol(QPainter& dc, const QRect& area) const;

    // Handlers, named after the events they answer. OnAbout opens the About box (the window's
    // context menu entry and F1). OnBnClickedOk saves the preview as a BMP file, or says "编码失败"
    // and asks for no file when the text can't be encoded.
    void OnAbout();
    void OnBnClickedOk();
    void OnBnClickedCancel();
    void OnCbnSelchangeVersion();
    void OnCbnSelchangeLevel();
    void OnBnClickedForeColor();
    void OnBnClickedBackImage();
    void OnBnClickedLogo();
    void OnCbnSelchangeLogoSize();
    void OnBnClickedBatch();

private:
    void OnInitDialog();
    void LoadPngResource();
    void OnDestroy();
    void OnEditChange();
    // Asks for a fresh paint of the window and its preview.
    void Repaint();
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
    void ReplacePicture(std::unique_ptr<QImage>& member);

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
    bool m_encodeFailed = false; // the last change left a text that can't be encoded
};
