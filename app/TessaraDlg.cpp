#include "TessaraDlg.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>

#include "AboutDlg.h"
#include "BitmapEx.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "ProfileFile.h"
#include "ProposedFileName.h"
#include "QrEncoder.h"

using namespace ControlIds;

namespace {

const char* const DEFAULT_TEXT = "hello,Orvelle!";
const char* const BACKGROUND_FILE = "Image/BackGrond.jpg";
const char* const LOGO_RESOURCE = ":/PNG/131";
const char* const ICON_RESOURCE = ":/ICON/128";
const char* const PICTURE_FILTER = "(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)";
const char* const BITMAP_FILTER = "位图格式(*.bmp)";

const char* const ENCODE_FAILED = "编码失败";
const char* const ERROR_CAPTION = "错误";

// The text as the encoder takes it: UTF-8 bytes with every line break (LF, CR, CR LF, U+2028,
// U+2029) as CR LF.
QByteArray encoderText(const QString& text) {
    QString lines;
    lines.reserve(text.size() + text.size() / 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            lines += QStringLiteral("\r\n");
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
        } else {
            lines += c;
        }
    }
    return lines.toUtf8();
}

std::function<void(CTessaraDlg&)>& batchDialogRunner() {
    static std::function<void(CTessaraDlg&)> runner;
    return runner;
}

// A static control drawn as a black frame (the divider line).
class BlackFrame : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(Qt::black);
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};

// The lists are narrow: a slimmer drop-down arrow leaves their edit field room for items such as
// "H(%30)".
class NarrowComboStyle : public QProxyStyle {
public:
    static constexpr int ARROW_WIDTH = 13;

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox)
            return rect;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        if (arrow.width() <= ARROW_WIDTH)
            return rect;
        const int gain = arrow.width() - ARROW_WIDTH;
        if (part == SC_ComboBoxArrow)
            rect.setLeft(rect.left() + gain);
        else if (part == SC_ComboBoxEditField)
            rect.setRight(rect.right() + gain);
        return rect;
    }
};

} // namespace

CPreviewArea::CPreviewArea(CTessaraDlg& owner, QWidget* parent) : QWidget(parent), m_owner(owner) {}

void CPreviewArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    m_owner.DrawSymbol(painter, rect());
}

CTessaraDlg::CTessaraDlg(QWidget* parent) : QDialog(parent) {
    Q_INIT_RESOURCE(tessara);
    m_hIcon = QIcon(ICON_RESOURCE);
    OnInitDialog();
}

CTessaraDlg::~CTessaraDlg() {
    OnDestroy();
}

void CTessaraDlg::setBatchDialogRunner(std::function<void(CTessaraDlg&)> runner) {
    batchDialogRunner() = std::move(runner);
}

void CTessaraDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("Tessara"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    DialogBuilder builder(this);
    const DialogBaseUnits& units = builder.units();
    const auto button = [&](int id, const char* text, int x, int y) { return builder.button(id, text, x, y, 50, 19); };
    auto* comboStyle = new NarrowComboStyle; // owned by the dialog below, after the lists it serves
    // Where the font is wider than the layout expects, the box grows to show its longest item, by
    // the same amount on either side so that it keeps its place in the middle of its group box, up
    // to 35 units wide (the group box is 44).
    const auto comboBox = [&](int id, int x, int y, int width, int droppedHeight, const QStringList& items) {
        QComboBox* combo = builder.comboBox(id, x, y, width, droppedHeight, items, comboStyle);
        int widest = 0;
        for (const QString& item : items)
            widest = std::max(widest, combo->fontMetrics().horizontalAdvance(item));
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = true;
        const QRect field =
            comboStyle->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo);
        const int needed = combo->width() - field.width() + widest + 6; // the edit's own margins
        const int limit = dialogUnitsToPixels(units, x, y, 35, 1).width();
        if (needed > combo->width()) {
            const int width = std::min(needed, limit);
            combo->setGeometry(combo->x() - (width - combo->width()) / 2, combo->y(), width, combo->height());
        }
        return combo;
    };

    QPushButton* save = button(IDOK, "保存", 215, 41);
    save->setDefault(true);
    QPushButton* cancel = button(IDCANCEL, "取消", 272, 41);
    m_comboVersion = comboBox(IDC_VERSION, 173, 18, 33, 80, QStringList{QStringLiteral("自动")} + numberItems(1, 40));
    builder.groupBox("版本号", 167, 8, 44, 27);
    m_comboLevel = comboBox(
        IDC_LEVEL, 223, 18, 33, 67,
        {QStringLiteral("L(%7)"), QStringLiteral("M(%15)"), QStringLiteral("Q(%25)"), QStringLiteral("H(%30)")});
    builder.groupBox("纠错等级", 217, 8, 44, 27);
    m_comboZoom = comboBox(IDC_ZOOM, 272, 18, 33, 103, numberItems(1, 20));
    builder.groupBox("缩放比例", 266, 8, 44, 27);
    m_preview = new CPreviewArea(*this, this);
    builder.place(m_preview, IDC_PREVIEW, 168, 64, 151, 127);
    builder.groupBox("文本", 7, 10, 152, 156);
    m_editText = new QPlainTextEdit(this);
    m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editText->setTabChangesFocus(true);
    builder.place(m_editText, IDC_TEXT, 11, 18, 143, 143);
    auto* divider = new BlackFrame(this);
    builder.place(divider, 0, 162, 7, 1, 186);
    builder.addFrame(divider); // the line, too, lies beneath the controls
    QPushButton* foreColor = button(IDC_FORECOLOR, "前景色", 7, 174);
    QPushButton* backImage = button(IDC_BACKIMAGE, "背景图", 59, 174);
    QPushButton* logo = button(IDC_LOGO, "商标", 111, 174);
    m_comboLogoSize = comboBox(IDC_LOGOSIZE, 173, 44, 33, 75, QStringList{QStringLiteral("无")} + numberItems(5, 40));
    builder.groupBox("LoGo大小", 167, 35, 44, 27);
    QPushButton* batch = builder.button(IDC_BATCH, "批量生成", 323, 17, 50, 14);
    builder.lowerFrames();
    comboStyle->setParent(this);

    // Tab order follows the order of the controls above.
    const QList<QWidget*> tabOrder{save,      cancel,    m_comboVersion, m_comboLevel,    m_comboZoom, m_editText,
                                   foreColor, backImage, logo,           m_comboLogoSize, batch};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    setFixedSize(dialogUnitsToPixels(units, 0, 0, 380, 200).size());
    move(0, 0);

    // No system menu here: the About entry lives in the window's context menu, and F1 opens it too.
    auto* about = new QAction(QStringLiteral("&About Tessara..."), this);
    about->setShortcut(QKeySequence(Qt::Key_F1));
    about->setShortcutContext(Qt::WindowShortcut);
    connect(about, &QAction::triggered, this, &CTessaraDlg::OnAbout);
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    setWindowIcon(m_hIcon);
    m_editText->setPlainText(QString::fromUtf8(DEFAULT_TEXT));

    using namespace SettingsKeys;
    selectStored(m_comboVersion, GetPrivateProfileInt(MainInfo, Version, 0));
    selectStored(m_comboLevel, GetPrivateProfileInt(MainInfo, Level, 0));
    selectStored(m_comboZoom, GetPrivateProfileInt(MainInfo, Size, 0));
    selectStored(m_comboLogoSize, GetPrivateProfileInt(MainInfo, LogoSize, 0));

    m_pBackImage = std::make_unique<QImage>(QString::fromUtf8(BACKGROUND_FILE));
    LoadPngResource();

    connect(save, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedOk);
    connect(cancel, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedCancel);
    connect(m_comboVersion, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeVersion);
    connect(m_comboLevel, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeLevel);
    connect(foreColor, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedForeColor);
    connect(backImage, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedBackImage);
    connect(logo, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedLogo);
    connect(m_comboLogoSize, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeLogoSize);
    connect(batch, &QPushButton::clicked, this, &CTessaraDlg::OnBnClickedBatch);
    connect(m_editText, &QPlainTextEdit::textChanged, this, &CTessaraDlg::OnEditChange);

    // Focus starts on the first control, Save.
    save->setFocus();
}

void CTessaraDlg::LoadPngResource() {
    QImage logo(QString::fromUtf8(LOGO_RESOURCE));
    if (!logo.isNull())
        m_pLogoImage = std::make_unique<QImage>(std::move(logo));
}

void CTessaraDlg::OnDestroy() {
    m_pBackImage.reset();
    m_pLogoImage.reset();
}

int CTessaraDlg::versionIndex() const {
    return m_comboVersion->currentIndex();
}

int CTessaraDlg::levelIndex() const {
    return m_comboLevel->currentIndex();
}

void CTessaraDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CTessaraDlg::Repaint() {
    update();
    m_preview->update();
}

void CTessaraDlg::OnCbnSelchangeVersion() {
    WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Version, m_comboVersion->currentIndex());
    CheckEncoding();
}

void CTessaraDlg::OnCbnSelchangeLevel() {
    WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::Level, m_comboLevel->currentIndex());
    CheckEncoding();
}

void CTessaraDlg::OnCbnSelchangeLogoSize() {
    WritePrivateProfileInt(SettingsKeys::MainInfo, SettingsKeys::LogoSize, m_comboLogoSize->currentIndex());
    Repaint();
}

void CTessaraDlg::OnEditChange() {
    CheckEncoding();
}

void CTessaraDlg::CheckEncoding() {
    Repaint();
    const bool encodes = EncodeCurrent() != nullptr;
    const bool failureBegins = !encodes && !m_encodeFailed;
    m_encodeFailed = !encodes;
    // Told once when the text stops encoding, never from a paint: the box would uncover the
    // preview, which would paint again and ask again.
    if (failureBegins)
        dialogs().message(this, QString::fromUtf8(ENCODE_FAILED), QString::fromUtf8(ERROR_CAPTION),
                          DialogSeam::Icon::Information);
}

QString CTessaraDlg::EditText() const {
    // Raw text: every character as typed (no-break spaces and line separators included), lines
    // separated by U+2029.
    return m_editText->document()->toRawText();
}

std::unique_ptr<CQrEncoder> CTessaraDlg::EncodeCurrent() const {
    // A list without a selection counts as its first item: automatic version, level L.
    const QByteArray text = encoderText(EditText());
    if (text.contains('\0'))
        return nullptr;
    const int version = std::max(0, m_comboVersion->currentIndex());
    const int level = std::max(0, m_comboLevel->currentIndex());
    auto encoder = std::make_unique<CQrEncoder>();
    if (!encoder->EncodeText(text.constData(), version, level, KanjiMode::Off))
        return nullptr;
    return encoder;
}

void CTessaraDlg::DrawSymbol(QPainter& dc, const QRect& area) const {
    const std::unique_ptr<CQrEncoder> encoder = EncodeCurrent();
    if (!encoder)
        return;

    // One pixel per module and a two-module border; whatever the background picture leaves
    // uncovered is white.
    const int count = encoder->moduleCount;
    const int side = count + 4;
    QImage symbol(side, side, QImage::Format_RGB32);
    symbol.fill(Qt::white);
    if (m_pBackImage && !m_pBackImage->isNull()) {
        QPainter painter(&symbol);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(0, 0, side, side), *m_pBackImage);
    }
    const QRgb fore = m_foreColor.rgb();
    for (int x = 0; x < count; ++x) {
        for (int y = 0; y < count; ++y) {
            if (encoder->modules[x][y] != 0)
                symbol.setPixel(x + 2, y + 2, fore);
        }
    }

    // Stretched over the whole area without smoothing, so the modules stay crisp.
    dc.save();
    dc.setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc.drawImage(area, symbol);
    dc.restore();

    // The logo's half size h is the list index + 5 pixels, whatever the size of the symbol.
    const int logoIndex = m_comboLogoSize->currentIndex();
    if (logoIndex > 0 && m_pLogoImage && !m_pLogoImage->isNull()) {
        const int half = logoIndex + 5;
        const int cx = (area.left() + area.left() + area.width()) / 2;
        const int cy = (area.top() + area.top() + area.height()) / 2;
        dc.save();
        dc.setRenderHint(QPainter::SmoothPixmapTransform);
        dc.drawImage(QRect(cx - half, cy - half, 2 * half, 2 * half), *m_pLogoImage);
        dc.restore();
    }
}

void CTessaraDlg::OnBnClickedForeColor() {
    if (const std::optional<QColor> chosen = dialogs().chooseColor(this, m_foreColor)) {
        m_foreColor = *chosen;
        Repaint();
    }
}

void CTessaraDlg::ReplacePicture(std::unique_ptr<QImage>& member) {
    const QString path = dialogs().openFileName(this, QStringLiteral("打开"), QString::fromUtf8(PICTURE_FILTER));
    if (path.isEmpty())
        return;
    // The chosen file replaces the picture even when it can't be decoded: it then draws nothing.
    member = std::make_unique<QImage>(path);
    Repaint();
}

void CTessaraDlg::OnBnClickedBackImage() {
    ReplacePicture(m_pBackImage);
}

void CTessaraDlg::OnBnClickedLogo() {
    ReplacePicture(m_pLogoImage);
}

void CTessaraDlg::OnBnClickedBatch() {
    if (batchDialogRunner())
        batchDialogRunner()(*this);
}

void CTessaraDlg::OnBnClickedCancel() {
    reject();
}

void CTessaraDlg::OnBnClickedOk() {
    // Without a symbol the picture would be the preview's empty frame.
    if (!EncodeCurrent()) {
        dialogs().message(this, QString::fromUtf8(ENCODE_FAILED), QString::fromUtf8(ERROR_CAPTION),
                          DialogSeam::Icon::Information);
        return;
    }
    const float zoom = static_cast<float>(std::max(0, m_comboZoom->currentIndex()) + 1) * 0.25f;
    const QString proposed = ProposedFileName(EditText(), QStringLiteral(".bmp"));
    const QString path = dialogs().saveFileName(this, QStringLiteral("另存为"), proposed,
                                                QString::fromUtf8(BITMAP_FILTER), QStringLiteral("bmp"));
    if (path.isEmpty())
        return;

    // The preview as the window shows it, with the stretched symbol and the logo.
    CBitmapEx bitmap;
    bool saved = bitmap.CaptureWindow(this, m_preview->geometry());
    if (saved) {
        bitmap.Scale(zoom, zoom);
        saved = bitmap.SaveBmp(path);
    }
    if (!saved) {
        dialogs().message(this, QStringLiteral("无法保存文件“%1”。").arg(QDir::toNativeSeparators(path)),
                          QString::fromUtf8(ERROR_CAPTION), DialogSeam::Icon::Warning);
    }
}
