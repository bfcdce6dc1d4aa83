#include "TessaraDlg.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QTextDocument>
#include <QTimer>
#include <charconv>
#include <string>

#include "AboutDlg.h"
#include "BitmapEx.h"
#include "CheckTexts.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "OutputCheck.h"
#include "PrintedOutput.h"
#include "PrintedSymbol.h"
#include "ProfileFile.h"
#include "ProposedFileName.h"
#include "QrEncoder.h"
#include "RememberedFolder.h"
#include "SymbolLists.h"
#include "VectorCheck.h"

using namespace ControlIds;

namespace {

const char* const DEFAULT_TEXT = "hello,Orvelle!";
const char* const BACKGROUND_FILE = "Image/BackGrond.jpg";
const char* const LOGO_RESOURCE = ":/PNG/131";
const char* const ICON_RESOURCE = ":/ICON/128";
// The window's texts that more than one place shows, translated where they are shown.
const char* const PICTURE_FILTER =
    QT_TRANSLATE_NOOP("CTessaraDlg", "(*.png;*.jpg;*.bmp) (*.png *.jpg *.bmp);;所有文件 (*)");
const char* const SAVE_CAPTION = QT_TRANSLATE_NOOP("CTessaraDlg", "另存为");
const char* const ENCODE_FAILED = QT_TRANSLATE_NOOP("CTessaraDlg", "编码失败");
const char* const ERROR_CAPTION = QT_TRANSLATE_NOOP("CTessaraDlg", "错误");
const char* const SCAN_CHECK_CAPTION = QT_TRANSLATE_NOOP("CTessaraDlg", "扫描检查");
// The verdict while the text can't be encoded.
const char* const NO_VERDICT = "—";

// The pause after the last change before the verdict follows, in milliseconds: long enough that
// typing never waits for a check.
constexpr int VERDICT_DELAY_MS = 150;
// The verdict's colour when the symbol won't scan or scans badly.
constexpr QRgb WARNING_COLOUR = qRgb(0xA0, 0x00, 0x00);

// The resolutions offered for pictures of the printed symbol, dots per inch.
constexpr int PRINT_DPI_ITEMS[] = {72, 96, 150, 200, 300, 600, 1200, 2400};
// Decimals of the printed size, in millimetres.
constexpr int PRINT_SIZE_DECIMALS = 1;
constexpr double MM_PER_INCH = 25.4;

// A size in millimetres as the settings file keeps it: the shortest decimal ("30", "32.5"),
// whatever the locale.
std::string decimalText(double value) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    return std::string(text, result.ptr);
}

// The printed size kept in the settings file; the default when it is missing, not a plain decimal
// number or out of range.
double storedPrintSize() {
    const std::string text = GetPrivateProfileString(SettingsKeys::Tessara, SettingsKeys::PrintSize, "");
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (text.empty() || error != std::errc() || stop != end ||
        !(value >= MIN_PRINT_SIZE_MM && value <= MAX_PRINT_SIZE_MM))
        return DEFAULT_PRINT_SIZE_MM;
    return value;
}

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

// The printed size in millimetres, shown without trailing zeros ("30", "32.5") in the window's
// locale.
class PrintSizeBox : public QDoubleSpinBox {
public:
    using QDoubleSpinBox::QDoubleSpinBox;

protected:
    QString textFromValue(double value) const override {
        QLocale numbers = locale();
        numbers.setNumberOptions(QLocale::OmitGroupSeparator);
        return numbers.toString(value, 'f', QLocale::FloatingPointShortest);
    }
};

// The controls that Tab visits, in order: the order in which the window makes them.
constexpr int TAB_ORDER[] = {IDOK,      IDCANCEL,        IDC_VERSION,   IDC_LEVEL,       IDC_ZOOM,
                             IDC_TEXT,  IDC_FORECOLOR,   IDC_BACKIMAGE, IDC_LOGO,        IDC_LOGOSIZE,
                             IDC_BATCH, IDC_PRINT_SIZE,  IDC_PRINT_DPI, IDC_COPY_SYMBOL, IDC_PRINT_SYMBOL,
                             IDC_ECI,   IDC_SCAN_VERDICT};

// What each button of the window runs when clicked.
struct ButtonHandler {
    int id;
    void (CTessaraDlg::*clicked)();
};
constexpr ButtonHandler BUTTON_HANDLERS[] = {
    {IDOK, &CTessaraDlg::OnBnClickedOk},
    {IDCANCEL, &CTessaraDlg::OnBnClickedCancel},
    {IDC_FORECOLOR, &CTessaraDlg::OnBnClickedForeColor},
    {IDC_BACKIMAGE, &CTessaraDlg::OnBnClickedBackImage},
    {IDC_LOGO, &CTessaraDlg::OnBnClickedLogo},
    {IDC_BATCH, &CTessaraDlg::OnBnClickedBatch},
    {IDC_COPY_SYMBOL, &CTessaraDlg::OnCopySymbol},
    {IDC_PRINT_SYMBOL, &CTessaraDlg::OnPrintSymbol},
};

// The window's control with this number.
QWidget* control(const QDialog& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QStringList printDpiItems() {
    QStringList items;
    for (const int dpi : PRINT_DPI_ITEMS)
        items.append(QString::number(dpi));
    return items;
}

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
    CreateControls(builder);
    for (std::size_t i = 1; i < std::size(TAB_ORDER); ++i)
        setTabOrder(control(*this, TAB_ORDER[i - 1]), control(*this, TAB_ORDER[i]));
    setFixedSize(dialogUnitsToPixels(builder.units(), 0, 0, 380, 200).size());
    move(0, 0);
    AddContextMenu();

    setWindowIcon(m_hIcon);
    m_editText->setPlainText(QString::fromUtf8(DEFAULT_TEXT));
    LoadStoredChoices();
    m_pBackImage = std::make_unique<QImage>(QString::fromUtf8(BACKGROUND_FILE));
    LoadPngResource();
    ConnectControls();

    m_verdictTimer = new QTimer(this);
    m_verdictTimer->setSingleShot(true);
    m_verdictTimer->setInterval(VERDICT_DELAY_MS);
    connect(m_verdictTimer, &QTimer::timeout, this, &CTessaraDlg::UpdateVerdict);
    UpdateVerdict();

    // Focus starts on the first control, Save.
    control(*this, IDOK)->setFocus();
}

void CTessaraDlg::CreateControls(DialogBuilder& builder) {
    const DialogBaseUnits& units = builder.units();
    const auto button = [&](int id, const QString& text, int x, int y) {
        return builder.button(id, text, x, y, 50, 19);
    };
    auto* comboStyle = new NarrowComboStyle; // owned by the dialog below, after the lists it serves
    // Where the font is wider than the layout expects, a list grows to show its longest item, by
    // the same amount on either side so that it keeps its place in the middle of its group box, up
    // to 35 units wide (the group box is 44).
    const auto comboBox = [&](int id, int x, int y, int width, int droppedHeight, const QStringList& items) {
        QComboBox* combo = builder.comboBox(id, x, y, width, droppedHeight, items, comboStyle);
        widenToItems(combo, dialogUnitsToPixels(units, x, y, 35, 1).width());
        return combo;
    };

    button(IDOK, tr("保存"), 215, 41)->setDefault(true);
    button(IDCANCEL, tr("取消"), 272, 41);
    m_comboVersion = comboBox(IDC_VERSION, 173, 18, 33, 80, versionItems());
    builder.groupBox(tr("版本号"), 167, 8, 44, 27);
    m_comboLevel = comboBox(IDC_LEVEL, 223, 18, 33, 67, levelItems());
    builder.groupBox(tr("纠错等级"), 217, 8, 44, 27);
    m_comboZoom = comboBox(IDC_ZOOM, 272, 18, 33, 103, numberItems(1, 20));
    builder.groupBox(tr("缩放比例"), 266, 8, 44, 27);
    m_preview = new CPreviewArea(*this, this);
    builder.place(m_preview, IDC_PREVIEW, 168, 64, 151, 127);
    builder.groupBox(tr("文本"), 7, 10, 152, 156);
    m_editText = new QPlainTextEdit(this);
    m_editText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editText->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editText->setTabChangesFocus(true);
    builder.place(m_editText, IDC_TEXT, 11, 18, 143, 143);
    auto* divider = new BlackFrame(this);
    builder.place(divider, 0, 162, 7, 1, 186);
    builder.addFrame(divider); // the line, too, lies beneath the controls
    button(IDC_FORECOLOR, tr("前景色"), 7, 174);
    button(IDC_BACKIMAGE, tr("背景图"), 59, 174);
    button(IDC_LOGO, tr("商标"), 111, 174);
    m_comboLogoSize = comboBox(IDC_LOGOSIZE, 173, 44, 33, 75, QStringList{tr("无")} + numberItems(5, 40));
    builder.groupBox(tr("LoGo大小"), 167, 35, 44, 27);
    builder.button(IDC_BATCH, tr("批量生成"), 323, 17, 50, 14);
    m_spinPrintSize = new PrintSizeBox(this);
    m_spinPrintSize->setDecimals(PRINT_SIZE_DECIMALS);
    m_spinPrintSize->setRange(MIN_PRINT_SIZE_MM, MAX_PRINT_SIZE_MM);
    m_spinPrintSize->setKeyboardTracking(false); // a value counts once typed, not at each digit
    m_spinPrintSize->setAccelerated(true);
    builder.place(m_spinPrintSize, IDC_PRINT_SIZE, 328, 45, 40, 12);
    builder.groupBox(tr("打印尺寸(mm)"), 323, 35, 50, 27);
    m_comboPrintDpi = builder.comboBox(IDC_PRINT_DPI, 328, 72, 40, 103, printDpiItems(), comboStyle);
    builder.groupBox(tr("分辨率(dpi)"), 323, 62, 50, 27);
    builder.button(IDC_COPY_SYMBOL, tr("复制"), 323, 95, 50, 14);
    builder.button(IDC_PRINT_SYMBOL, tr("打印"), 323, 113, 50, 14);
    m_checkEci = new QCheckBox(QStringLiteral("ECI(UTF-8)"), this);
    m_checkEci->setToolTip(tr("在含有中文等非 ASCII 字符的文本前加上 ECI 标识（UTF-8），\n"
                              "帮助 zbar 等扫码器正确识别中文，不再显示为乱码。"));
    builder.place(m_checkEci, IDC_ECI, 323, 131, 50, 10);
    m_labelVerdict = new QLabel(this);
    m_labelVerdict->setWordWrap(true);
    m_labelVerdict->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_labelVerdict->setFocusPolicy(Qt::TabFocus); // reached by Tab, so that a screen reader reads it
    builder.place(m_labelVerdict, IDC_SCAN_VERDICT, 327, 152, 43, 36);
    builder.groupBox(tr(SCAN_CHECK_CAPTION), 323, 142, 50, 49);
    builder.lowerFrames();
    comboStyle->setParent(this);
}

void CTessaraDlg::AddContextMenu() {
    // The window's context menu: Copy (Ctrl+C, which in the text box copies its text), Print
    // (Ctrl+P), and the About entry (F1), for there is no system menu here.
    const auto action = [&](const QString& text, const QKeySequence& shortcut, void (CTessaraDlg::*handler)()) {
        auto* entry = new QAction(text, this);
        entry->setShortcut(shortcut);
        entry->setShortcutContext(Qt::WindowShortcut);
        connect(entry, &QAction::triggered, this, handler);
        return entry;
    };
    auto* separator = new QAction(this);
    separator->setSeparator(true);
    addActions({action(tr("复制二维码"), QKeySequence::Copy, &CTessaraDlg::OnCopySymbol),
                action(tr("打印二维码..."), QKeySequence::Print, &CTessaraDlg::OnPrintSymbol), separator,
                action(QStringLiteral("&About Tessara..."), QKeySequence(Qt::Key_F1), &CTessaraDlg::OnAbout)});
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // The lists and the size box hand Ctrl+C to their edit fields, which would take it as theirs.
    for (QLineEdit* field : findChildren<QLineEdit*>()) {
        field->installEventFilter(this);
        field->parentWidget()->installEventFilter(this);
    }
}

void CTessaraDlg::LoadStoredChoices() {
    using namespace SettingsKeys;
    selectStored(m_comboVersion, GetPrivateProfileInt(MainInfo, Version, 0));
    selectStored(m_comboLevel, GetPrivateProfileInt(MainInfo, Level, 0));
    selectStored(m_comboZoom, GetPrivateProfileInt(MainInfo, Size, 0));
    selectStored(m_comboLogoSize, GetPrivateProfileInt(MainInfo, LogoSize, 0));
    m_spinPrintSize->setValue(storedPrintSize());
    const int storedDpi = m_comboPrintDpi->findText(QString::number(GetPrivateProfileInt(Tessara, PrintDpi, 0)));
    m_comboPrintDpi->setCurrentIndex(storedDpi >= 0 ? storedDpi
                                                    : m_comboPrintDpi->findText(QString::number(DEFAULT_PRINT_DPI)));
    m_checkEci->setChecked(GetPrivateProfileInt(Tessara, Eci, 0) == 1);
}

void CTessaraDlg::ConnectControls() {
    for (const auto& [id, handler] : BUTTON_HANDLERS)
        connect(static_cast<QPushButton*>(control(*this, id)), &QPushButton::clicked, this, handler);
    connect(m_comboVersion, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeVersion);
    connect(m_comboLevel, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeLevel);
    connect(m_comboLogoSize, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangeLogoSize);
    connect(m_spinPrintSize, &QDoubleSpinBox::valueChanged, this, &CTessaraDlg::OnChangePrintSize);
    connect(m_comboPrintDpi, &QComboBox::currentIndexChanged, this, &CTessaraDlg::OnCbnSelchangePrintDpi);
    connect(m_editText, &QPlainTextEdit::textChanged, this, &CTessaraDlg::OnEditChange);
    connect(m_checkEci, &QCheckBox::clicked, this, &CTessaraDlg::OnBnClickedEci);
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

int CTessaraDlg::logoSizeIndex() const {
    return m_comboLogoSize->currentIndex();
}

int CTessaraDlg::levelIndex() const {
    return m_comboLevel->currentIndex();
}

void CTessaraDlg::setSymbolChoices(int versionIndex, int levelIndex, const QColor& foreColor) {
    m_foreColor = foreColor;
    m_comboVersion->setCurrentIndex(versionIndex < m_comboVersion->count() ? versionIndex : -1);
    m_comboLevel->setCurrentIndex(levelIndex < m_comboLevel->count() ? levelIndex : -1);
    Repaint();
}

double CTessaraDlg::printSizeMm() const {
    return m_spinPrintSize->value();
}

int CTessaraDlg::printDpi() const {
    const int index = m_comboPrintDpi->currentIndex();
    return index >= 0 ? PRINT_DPI_ITEMS[index] : DEFAULT_PRINT_DPI;
}

bool CTessaraDlg::eciEnabled() const {
    return m_checkEci->isChecked();
}

bool CTessaraDlg::eventFilter(QObject* watched, QEvent* event) {
    // Left unaccepted, the key goes on to the window's shortcut.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy))
        return true;
    return QDialog::eventFilter(watched, event);
}

void CTessaraDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CTessaraDlg::Repaint() {
    update();
    m_preview->update();
    m_verdictTimer->start();
}

void CTessaraDlg::UpdateVerdict() {
    m_verdictTimer->stop();
    QString text = QString::fromUtf8(NO_VERDICT);
    QString advice;
    bool warns = false;
    if (const std::unique_ptr<CQrEncoder> encoder = EncodeCurrent()) {
        const PrintedSymbol symbol = CurrentPrintedSymbol(*encoder);
        const QByteArray bytes = EncodedText();
        const SymbolCheck check =
            checkPrintedSymbol(*encoder, std::string_view(bytes.constData(), bytes.size()), symbol, printDpi());
        text = verdictLine(check, printedCheckContext(symbol));
        advice = adviceLines(check);
        warns = verdictWarns(check);
    }
    // Whether it scans on the first line, the grade or the reason below, rather than a break
    // wherever the narrow column ends: after the first Chinese comma or colon, or in place of the
    // space after the first Latin one.
    QString shown = text;
    for (qsizetype i = 0; i < shown.size(); ++i) {
        if (shown[i] == u'，' || shown[i] == u'：') {
            shown.insert(i + 1, u'\n');
            break;
        }
        if ((shown[i] == u',' || shown[i] == u':') && i + 1 < shown.size() && shown[i + 1] == u' ') {
            shown[i + 1] = u'\n';
            break;
        }
    }
    m_labelVerdict->setText(shown);
    // The whole verdict again, for a line too long for the label, and what would help.
    m_labelVerdict->setToolTip(advice.isEmpty() ? QString() : text + u'\n' + tr("建议：") + u'\n' + advice);
    QPalette colours = palette();
    if (warns)
        colours.setColor(QPalette::WindowText, QColor(WARNING_COLOUR));
    m_labelVerdict->setPalette(colours);
}

bool CTessaraDlg::AcceptScanCheck(const SymbolCheck& check, const CheckContext& context, const QString& action) {
    // Anything but "scans" asks first, with the verdict's reason.
    const Verdict verdict = check.verdict();
    if (verdict == Verdict::Scans)
        return true;
    QString reason = mainReason(check, context);
    if (reason.isEmpty())
        reason = verdict == Verdict::LittleMargin ? tr("等级 %1").arg(QChar::fromLatin1(gradeLetter(check.overall)))
                                                  : findingWords(CheckFinding::NotDecoded);
    const QString question = verdict == Verdict::LittleMargin ? tr("二维码可扫描，但余量小，仍然%1？\n%2")
                                                              : tr("二维码可能无法扫描，仍然%1？\n%2");
    return dialogs().question(this, question.arg(action, reason), tr(SCAN_CHECK_CAPTION));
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

void CTessaraDlg::OnChangePrintSize() {
    WritePrivateProfileString(SettingsKeys::Tessara, SettingsKeys::PrintSize, decimalText(printSizeMm()));
    m_verdictTimer->start();
}

void CTessaraDlg::OnCbnSelchangePrintDpi() {
    if (m_comboPrintDpi->currentIndex() >= 0)
        WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::PrintDpi, printDpi());
    m_verdictTimer->start();
}

void CTessaraDlg::OnBnClickedEci() {
    WritePrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::Eci, m_checkEci->isChecked() ? 1 : 0);
    CheckEncoding(); // the designator's bits may need a larger version, or more than the largest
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
        dialogs().message(this, tr(ENCODE_FAILED), tr(ERROR_CAPTION), DialogSeam::Icon::Information);
}

QString CTessaraDlg::EditText() const {
    // Raw text: every character as typed (no-break spaces and line separators included), lines
    // separated by U+2029.
    return m_editText->document()->toRawText();
}

QByteArray CTessaraDlg::EncodedText() const {
    return encoderText(EditText());
}

std::unique_ptr<CQrEncoder> CTessaraDlg::EncodeCurrent() const {
    // A list without a selection counts as its first item: automatic version, level L.
    const QByteArray text = EncodedText();
    if (text.contains('\0'))
        return nullptr;
    const int version = std::max(0, m_comboVersion->currentIndex());
    const int level = std::max(0, m_comboLevel->currentIndex());
    // Without the ECI choice, or for an ASCII text, the symbol of the four-argument form.
    const int eci = eciEnabled() ? ECI_UTF8 : 0;
    // EncodeText sets every field it reads: no need to clear the 75 KB first.
    auto encoder = std::make_unique_for_overwrite<CQrEncoder>();
    if (!encoder->EncodeText(text.constData(), version, level, KanjiMode::Off, eci))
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

void CTessaraDlg::ReplacePicture(std::unique_ptr<QImage>& member, const char* folderKey) {
    const QString path = dialogs().openFileName(this, tr("打开"), tr(PICTURE_FILTER), rememberedFolder(folderKey));
    if (path.isEmpty())
        return;
    rememberFolderOf(folderKey, path);
    // The chosen file replaces the picture even when it can't be decoded: it then draws nothing.
    member = std::make_unique<QImage>(path);
    Repaint();
}

void CTessaraDlg::OnBnClickedBackImage() {
    ReplacePicture(m_pBackImage, SettingsKeys::LastPictureFolder);
}

void CTessaraDlg::OnBnClickedLogo() {
    ReplacePicture(m_pLogoImage, SettingsKeys::LastLogoFolder);
}

void CTessaraDlg::OnBnClickedBatch() {
    if (batchDialogRunner())
        batchDialogRunner()(*this);
}

void CTessaraDlg::OnBnClickedCancel() {
    reject();
}

void CTessaraDlg::OnBnClickedOk() {
    // A size being typed counts, even before its field has lost the focus. Without a symbol the
    // picture would be the preview's empty frame.
    m_spinPrintSize->interpretText();
    const std::unique_ptr<CQrEncoder> encoder = EncodeCurrent();
    if (!encoder) {
        dialogs().message(this, tr(ENCODE_FAILED), tr(ERROR_CAPTION), DialogSeam::Icon::Information);
        return;
    }
    const float zoom = static_cast<float>(std::max(0, m_comboZoom->currentIndex()) + 1) * 0.25f;
    const QString proposed = ProposedFileName(EditText(), QStringLiteral(".bmp"));
    const DialogSeam::SaveChoice choice =
        dialogs().saveFile(this, tr(SAVE_CAPTION), proposed, saveFilters(), QStringLiteral("bmp"),
                           rememberedFolder(SettingsKeys::LastSaveFolder));
    if (choice.path.isEmpty())
        return;
    rememberFolderOf(SettingsKeys::LastSaveFolder, choice.path);
    const SaveFormat format = chosenFormat(choice.path, choice.filter);
    const QString path = savedFileName(choice.path, format);
    // The dialog asked before replacing the name it was given, not the one with the suffix added.
    const QFileInfo target(path);
    if (path != choice.path && (target.exists() || target.isSymLink()) &&
        !dialogs().question(this, tr("“%1”已存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path)),
                            tr("确认另存为")))
        return;
    if (format != SaveFormat::Bmp) {
        SavePrintedSymbol(*encoder, format, path);
        return;
    }

    // The preview as the window shows it, with the stretched symbol and the logo.
    CBitmapEx bitmap;
    bool saved = bitmap.CaptureWindow(this, m_preview->geometry());
    if (saved) {
        bitmap.Scale(zoom, zoom);
        if (!bitmap.isEmpty()) {
            // The logo and the background picture as DrawSymbol draws them.
            CheckContext context;
            context.logo = m_comboLogoSize->currentIndex() > 0 && m_pLogoImage && !m_pLogoImage->isNull();
            context.backgroundPicture = m_pBackImage && !m_pBackImage->isNull();
            const QByteArray text = EncodedText();
            const SymbolCheck check =
                checkPreviewPicture(bitmap.image(), *encoder, std::string_view(text.constData(), text.size()), context);
            if (!AcceptScanCheck(check, context, tr("保存")))
                return;
        }
        saved = bitmap.SaveBmp(path);
    }
    if (!saved) {
        dialogs().message(this, tr("无法保存文件“%1”。").arg(QDir::toNativeSeparators(path)), tr(ERROR_CAPTION),
                          DialogSeam::Icon::Warning);
    }
}

PrintedSymbol CTessaraDlg::CurrentPrintedSymbol(const CQrEncoder& encoder) const {
    PrintedSymbol symbol;
    symbol.foreground = m_foreColor;
    symbol.background = Qt::white; // as the preview's symbol
    if (m_pBackImage && !m_pBackImage->isNull())
        symbol.backgroundPicture = *m_pBackImage;
    const int logoIndex = m_comboLogoSize->currentIndex();
    if (logoIndex > 0 && m_pLogoImage && !m_pLogoImage->isNull()) {
        symbol.logo = *m_pLogoImage;
        symbol.logoPercent = previewLogoPercent(logoIndex, encoder.moduleCount);
    }
    symbol.sizeMm = printSizeMm();
    return symbol;
}

bool CTessaraDlg::SavePrintedSymbol(const CQrEncoder& encoder, SaveFormat format, const QString& path) {
    const PrintedSymbol symbol = CurrentPrintedSymbol(encoder);
    QByteArray bytes;
    QString reason;
    QImage picture;
    switch (format) {
    case SaveFormat::Png:
        picture = printedPicture(encoder, symbol, printDpi(), reason);
        if (!picture.isNull())
            bytes = pngBytes(picture);
        break;
    case SaveFormat::Svg:
        bytes = printedSymbolSvg(encoder, symbol, symbol.sizeMm);
        break;
    case SaveFormat::Pdf:
        bytes = printedSymbolPdf(encoder, symbol);
        break;
    case SaveFormat::Bmp:
        break;
    }
    if (bytes.isEmpty() && reason.isEmpty())
        reason = tr("无法生成文件的内容");
    if (reason.isEmpty()) {
        // The picture as written; the vectors as a viewer renders them at the chosen resolution.
        const QByteArray text = EncodedText();
        const std::string_view textBytes(text.constData(), text.size());
        const SymbolCheck check = format == SaveFormat::Png
                                      ? checkPrintedPicture(picture, encoder, textBytes, symbol)
                                      : checkPrintedVector(encoder, textBytes, symbol, printDpi());
        if (!AcceptScanCheck(check, printedCheckContext(symbol), tr("保存")))
            return false;
        reason = writeWholeFile(path, bytes);
    }
    if (reason.isEmpty())
        return true;
    dialogs().message(this, tr("无法保存文件“%1”。\n%2").arg(QDir::toNativeSeparators(path), reason), tr(ERROR_CAPTION),
                      DialogSeam::Icon::Warning);
    return false;
}

void CTessaraDlg::OnCopySymbol() {
    // A size being typed counts, even before its field has lost the focus.
    m_spinPrintSize->interpretText();
    const std::unique_ptr<CQrEncoder> encoder = EncodeCurrent();
    if (!encoder) {
        dialogs().message(this, tr(ENCODE_FAILED), tr(ERROR_CAPTION), DialogSeam::Icon::Information);
        return;
    }
    QString reason;
    const PrintedSymbol symbol = CurrentPrintedSymbol(*encoder);
    const QImage picture = printedPicture(*encoder, symbol, printDpi(), reason);
    const QByteArray png = picture.isNull() ? QByteArray() : pngBytes(picture);
    if (png.isEmpty()) {
        dialogs().message(this, tr("无法复制二维码。\n%1").arg(reason), tr(ERROR_CAPTION), DialogSeam::Icon::Warning);
        return;
    }
    const QByteArray text = EncodedText();
    const SymbolCheck check =
        checkPrintedPicture(picture, *encoder, std::string_view(text.constData(), text.size()), symbol);
    if (!AcceptScanCheck(check, printedCheckContext(symbol), tr("复制")))
        return;
    // The PNG keeps the resolution, so that a program that pastes it can print it at its size.
    auto* data = new QMimeData;
    data->setData(QStringLiteral("image/png"), png);
    data->setImageData(picture);
    QGuiApplication::clipboard()->setMimeData(data);
}

void CTessaraDlg::OnPrintSymbol() {
    // A size being typed counts, even before its field has lost the focus.
    m_spinPrintSize->interpretText();
    const std::unique_ptr<CQrEncoder> encoder = EncodeCurrent();
    if (!encoder) {
        dialogs().message(this, tr(ENCODE_FAILED), tr(ERROR_CAPTION), DialogSeam::Icon::Information);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true); // coordinates on the whole paper, not its printable area
    printer.setDocName(QStringLiteral("Tessara"));
    if (!dialogs().choosePrinter(this, printer))
        return;

    const PrintedSymbol symbol = CurrentPrintedSymbol(*encoder);
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double side = symbol.sizeMm / MM_PER_INCH * printer.resolution();
    if (side > paper.width() + 0.5 || side > paper.height() + 0.5) {
        const QSizeF paperMm = printer.paperRect(QPrinter::Millimeter).size();
        const QString text = tr("二维码边长 %1 毫米，超出了纸张（%2 × %3 毫米），打印出来不完整。\n仍要打印吗？")
                                 .arg(QString::fromStdString(decimalText(symbol.sizeMm)))
                                 .arg(std::round(paperMm.width()))
                                 .arg(std::round(paperMm.height()));
        if (!dialogs().question(this, text, tr("打印")))
            return;
    }
    // The vectors as the printer's resolution renders them.
    const QByteArray text = EncodedText();
    const SymbolCheck check = checkPrintedVector(*encoder, std::string_view(text.constData(), text.size()), symbol,
                                                 printer.resolution() > 0 ? printer.resolution() : DEFAULT_CHECK_DPI);
    if (!AcceptScanCheck(check, printedCheckContext(symbol), tr("打印")))
        return;
    QPainter painter;
    bool printed = painter.begin(&printer);
    if (printed) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.translate(paper.center() - QPointF(side / 2, side / 2));
        const double unitsPerModule = side / printedSideModules(*encoder, symbol);
        painter.scale(unitsPerModule, unitsPerModule);
        paintPrintedSymbol(painter, *encoder, symbol);
        printed = painter.end() && printer.printerState() != QPrinter::Error;
    }
    if (!printed) {
        const QString file = printer.outputFileName();
        dialogs().message(this,
                          file.isEmpty() ? tr("打印失败。")
                                         : tr("打印失败：无法写入文件“%1”。").arg(QDir::toNativeSeparators(file)),
                          tr(ERROR_CAPTION), DialogSeam::Icon::Warning);
    }
}
