/*
 * Lets the user choose between numbered codes from a template and random codes, then fills the
 * batch window with the result. The constructor loads the last choices, and showChoices() runs on
 * the changes that can alter the verdict of refusal(), which decides whether the dialog can be
 * accepted. Once it is accepted, the window's handler stores the choices, turns them into a
 * recipe, generates the texts and replaces whatever was imported before.
 */
#include "SerialNumbersDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <algorithm>

#include "BatGenerateDlg.h"
#include "ControlIds.h"
#include "DialogUnits.h"
#include "Dialogs.h"
#include "ImportSettingsDlg.h"
#include "LabelTemplate.h"
#include "ProfileFile.h"

namespace {

// The kinds of the list, in its order: the index is kept in [Tessara] as SerialRandom.
constexpr int SERIAL_KIND = 0;
constexpr int RANDOM_KIND = 1;
// The most {n} of the first code the window offers (the command line's --start goes further).
constexpr int MAX_START = 999999999;
// The most from one number to the next, as --step takes.
constexpr int MAX_STEP = 1000000;

} // namespace

SerialNumbersDlg::SerialNumbersDlg(QWidget* parent) : QDialog(parent) {
    using namespace ControlIds;
    using namespace SettingsKeys;
    setObjectName(QStringLiteral("SerialNumbers"));
    setWindowTitle(CBatGenerateDlg::tr("序列号"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(dialogFont());
    auto* form = new QFormLayout(this);
    m_kind = new QComboBox(this);
    m_kind->setObjectName(QString::number(IDC_SERIAL_KIND));
    m_kind->addItems({CBatGenerateDlg::tr("序列号"), CBatGenerateDlg::tr("随机码")});
    // Any stored value other than 1 falls back to serial numbers.
    m_kind->setCurrentIndex(GetPrivateProfileInt(Tessara, SerialRandom, 0) == 1 ? RANDOM_KIND : SERIAL_KIND);
    form->addRow(CBatGenerateDlg::tr("类型:"), m_kind);
    m_template = formField(this, IDC_SERIAL_TEMPLATE,
                           QString::fromStdString(GetPrivateProfileString(Tessara, SerialTemplate, "{n}")), QString(),
                           CBatGenerateDlg::tr("{n} 为序号，{n:06} 补零到 6 位；{{ 和 }} 为花括号"));
    form->addRow(CBatGenerateDlg::tr("模板:"), m_template);
    m_start = formSpinBox(this, IDC_SERIAL_START, 0, MAX_START, GetPrivateProfileInt(Tessara, SerialStart, 1));
    form->addRow(CBatGenerateDlg::tr("起始:"), m_start);
    // The lowest step is 1, so a stored 0 is raised to 1 and numbers can't repeat through a zero
    // step.
    m_step = formSpinBox(this, IDC_SERIAL_STEP, 1, MAX_STEP, GetPrivateProfileInt(Tessara, SerialStep, 1));
    form->addRow(CBatGenerateDlg::tr("步长:"), m_step);
    m_length = formSpinBox(this, IDC_SERIAL_LENGTH, 1, MAX_LENGTH, GetPrivateProfileInt(Tessara, SerialLength, 8));
    form->addRow(CBatGenerateDlg::tr("长度:"), m_length);
    m_count = formSpinBox(this, IDC_SERIAL_COUNT, 1, static_cast<int>(MAX_GENERATED_LABELS),
                          GetPrivateProfileInt(Tessara, SerialCount, 100));
    form->addRow(CBatGenerateDlg::tr("数量:"), m_count);
    m_copies = formSpinBox(this, IDC_SERIAL_COPIES, 1, MAX_COPIES, GetPrivateProfileInt(Tessara, SerialCopies, 1));
    form->addRow(CBatGenerateDlg::tr("份数:"), m_copies);
    m_error = refusalLine(this, IDC_SERIAL_ERROR);
    form->addRow(m_error);
    m_accept = addAcceptButtons(*this, *form);
    // Runs only now because it uses the error line and the accept button, which are created last;
    // it also applies the stored kind, which no signal has announced.
    showChoices();
    // Start, step and copies are not connected: refusal() doesn't read them, so changing them
    // can't alter the verdict.
    connect(m_kind, &QComboBox::currentIndexChanged, this, &SerialNumbersDlg::showChoices);
    connect(m_template, &QLineEdit::textChanged, this, &SerialNumbersDlg::showChoices);
    connect(m_count, &QSpinBox::valueChanged, this, &SerialNumbersDlg::showChoices);
    connect(m_length, &QSpinBox::valueChanged, this, &SerialNumbersDlg::showChoices);
}

// Each kind is judged only by its own fields, so a faulty template doesn't block random codes, nor
// a short length serial numbers. By the limit in the message, 4 characters allow 923 codes (31^4 =
// 923521, divided by 1000), and 2 characters allow none.
QString SerialNumbersDlg::refusal() const {
    if (m_kind->currentIndex() == RANDOM_KIND) {
        if (randomCodesAllowed(m_count->value(), m_length->value()))
            return {};
        return CBatGenerateDlg::tr("%1 个 %2 位的随机码可能被猜中：最多 31^长度 / 1000 个，请加大长度。")
            .arg(m_count->value())
            .arg(m_length->value());
    }
    std::string error;
    // Only whether the template parses matters here; the parsed result is dropped and recipe()
    // parses again.
    if (LabelTemplate::parse(m_template->text().toStdString(), LabelTemplate::Use::Serial, error))
        return {};
    return CBatGenerateDlg::tr("模板有误：%1").arg(QString::fromStdString(error));
}

void SerialNumbersDlg::showChoices() {
    const bool random = m_kind->currentIndex() == RANDOM_KIND;
    // Disabled fields keep their contents, so switching the kind back and forth loses nothing and
    // remember() still stores them.
    m_template->setEnabled(!random);
    m_start->setEnabled(!random);
    m_step->setEnabled(!random);
    m_length->setEnabled(random);
    const QString why = refusal();
    m_error->setText(why);
    m_error->setVisible(!why.isEmpty());
    m_accept->setEnabled(why.isEmpty());
}

// Checks refusal() itself rather than relying on the accept button, so a caller gets no recipe
// from refused choices at any time.
std::optional<LabelRecipe> SerialNumbersDlg::recipe() const {
    if (!refusal().isEmpty())
        return std::nullopt;
    LabelRecipe recipe;
    recipe.count = m_count->value();
    recipe.copies = m_copies->value();
    if (m_kind->currentIndex() == RANDOM_KIND) {
        // Only randomLength is set for random codes; serial, start and step keep the defaults of
        // LabelRecipe.
        recipe.randomLength = m_length->value();
    } else {
        std::string error;
        // The same text has just passed this parse in refusal(), so error isn't looked at.
        recipe.serial = LabelTemplate::parse(m_template->text().toStdString(), LabelTemplate::Use::Serial, error);
        recipe.start = m_start->value();
        recipe.step = m_step->value();
    }
    return recipe;
}

void SerialNumbersDlg::remember() const {
    using namespace SettingsKeys;
    // In quotes, which the reading takes off, so that blanks and quotes at its ends stay.
    WritePrivateProfileString(Tessara, SerialTemplate, '"' + m_template->text().toStdString() + '"');
    WritePrivateProfileInt(Tessara, SerialStart, m_start->value());
    WritePrivateProfileInt(Tessara, SerialStep, m_step->value());
    WritePrivateProfileInt(Tessara, SerialCount, m_count->value());
    // Stored as 1 or 0, the form in which the constructor reads it back.
    WritePrivateProfileInt(Tessara, SerialRandom, m_kind->currentIndex() == RANDOM_KIND ? 1 : 0);
    WritePrivateProfileInt(Tessara, SerialLength, m_length->value());
    WritePrivateProfileInt(Tessara, SerialCopies, m_copies->value());
}

void CBatGenerateDlg::OnBnClickedSerial() {
    SerialNumbersDlg serial(this);
    // A cancelled dialog leaves both the settings and the window's texts as they were.
    if (!dialogs().runDialog(serial))
        return;
    // Stored before generating, so the choices are there next time even when the generation fails.
    serial.remember();
    const std::optional<LabelRecipe> recipe = serial.recipe();
    if (!recipe)
        return;
    Labels labels;
    std::string error;
    // Works on a local Labels, so a failure returns with the window's current texts and import
    // untouched.
    if (!generateLabels(*recipe, false, labels, error)) {
        dialogs().message(this, CBatGenerateDlg::tr("无法生成随机码：%1").arg(QString::fromStdString(error)), QString(),
                          DialogSeam::Icon::Warning);
        return;
    }
    m_itemTexts = std::move(labels.texts);
    // From here on, everything that described an earlier import is reset along with the texts; a
    // captions list or file name left behind would belong to texts that are gone.
    m_captions.clear();
    m_firstRow = 1;
    m_importedFile.clear();
    m_importedPath.clear();
    m_importOptions = ImportOptions();
    // The recipe just used is not kept here: the member goes back to its defaults, and m_generated
    // marks where the texts came from.
    m_recipe = LabelRecipe();
    m_generated = true;
    // The new texts may fill fewer pages than the old ones, so the page index goes back to the
    // first before repainting.
    m_pageIndex = 0;
    Repaint();
}
