// The batch window's 序列号: serial numbers of a template and random codes made without a workbook,
// the refusals of the dialog, the choices kept in [Tessara], and the dialog's layout.
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <set>

#include "BatchTestSupport.h"
#include "BatchWindowFixture.h"
#include "ControlIds.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "JobLabels.h"
#include "ProfileFile.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"
#include "WorkingFolder.h"

namespace {

using namespace ControlIds;

// Drives the dialog from inside: a test hands serial() a callback, the button's click passes the
// open dialog to it, and the callback sets and checks the controls before its return value accepts
// or cancels. What the dialog made is read afterwards from the window's texts and summary and from
// the settings. The static helpers look controls up by object name, which is the numeric id as
// text. Within one test the calls build on each other, since a dialog opens with the choices last
// accepted.
class SerialNumbersTest : public BatchWindowFixture {
protected:
    // Clicks 序列号, the dialog handed to choose and accepted when it returns true.
    void serial(const std::function<bool(QDialog&)>& choose) {
        // The answer must be queued before the click, because the dialog opens and ends within
        // click().
        m_seam.dialogAnswers.push_back(choose);
        m_window->findChild<QPushButton*>(QString::number(IDC_SERIAL))->click();
        // Leaves no answer behind, so the next dialog a test scripts, such as an import's, meets
        // its own answer first.
        m_seam.dialogAnswers.clear();
    }
    static QSpinBox* spin(QDialog& dialog, int id) { return dialog.findChild<QSpinBox*>(QString::number(id)); }
    static QComboBox* kind(QDialog& dialog) { return dialog.findChild<QComboBox*>(QString::number(IDC_SERIAL_KIND)); }
    static QLineEdit* pattern(QDialog& dialog) {
        return dialog.findChild<QLineEdit*>(QString::number(IDC_SERIAL_TEMPLATE));
    }
    // The refusal shown, or an empty string for none. It asks isHidden() and not isVisible(),
    // since a label in a dialog that is not on screen is never visible, even when nothing has
    // hidden it.
    static QString refusal(QDialog& dialog) {
        const auto* error = dialog.findChild<QLabel*>(QString::number(IDC_SERIAL_ERROR));
        return error->isHidden() ? QString() : error->text();
    }
    // Finds the button by its role, so the result does not depend on the translated caption.
    // Without an accept button the answer is false.
    static bool acceptEnabled(QDialog& dialog) {
        const auto* buttons = dialog.findChild<QDialogButtonBox*>();
        for (QAbstractButton* button : buttons->buttons()) {
            if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
                return button->isEnabled();
        }
        return false;
    }
    QString summary() const { return m_window->findChild<QLabel*>(QString::number(IDC_IMPORT_SUMMARY))->text(); }
};

TEST_F(SerialNumbersTest, SerialNumbersBecomeTheTextsAndEveryChoiceIsKept) {
    serial([](QDialog& dialog) {
        EXPECT_EQ(pattern(dialog)->text(), QStringLiteral("{n}"));
        EXPECT_EQ(spin(dialog, IDC_SERIAL_START)->value(), 1);
        EXPECT_EQ(spin(dialog, IDC_SERIAL_STEP)->value(), 1);
        EXPECT_EQ(spin(dialog, IDC_SERIAL_COUNT)->value(), 100);
        EXPECT_EQ(spin(dialog, IDC_SERIAL_LENGTH)->value(), 8);
        EXPECT_EQ(kind(dialog)->currentIndex(), 0);
        EXPECT_FALSE(spin(dialog, IDC_SERIAL_LENGTH)->isEnabled());
        // Covers three rules at once: the leading blank is kept, {n:04} pads the number with zeros
        // to four digits, and doubled braces stand for single ones, so {{x}} comes out as {x} and
        // is not read as a field.
        pattern(dialog)->setText(QStringLiteral(" TKT-{n:04} {{x}}"));
        spin(dialog, IDC_SERIAL_START)->setValue(5);
        spin(dialog, IDC_SERIAL_STEP)->setValue(10);
        spin(dialog, IDC_SERIAL_COUNT)->setValue(3);
        return true;
    });
    // Start 5, step 10 and count 3 give 5, 15 and 25.
    EXPECT_EQ(m_window->itemTexts(), (std::vector<std::string>{" TKT-0005 {x}", " TKT-0015 {x}", " TKT-0025 {x}"}));
    EXPECT_EQ(summary(), QStringLiteral("序列号：已生成 3 条，共 3 页"));
    EXPECT_EQ(m_window->pageCount(), 3u); // one symbol a page: the first grid

    // Opened again, the dialog shows the choices kept; cancelled, the texts stay.
    serial([](QDialog& dialog) {
        EXPECT_EQ(pattern(dialog)->text(), QStringLiteral(" TKT-{n:04} {{x}}"));
        EXPECT_EQ(spin(dialog, IDC_SERIAL_START)->value(), 5);
        EXPECT_EQ(spin(dialog, IDC_SERIAL_STEP)->value(), 10);
        EXPECT_EQ(spin(dialog, IDC_SERIAL_COUNT)->value(), 3);
        return false;
    });
    EXPECT_EQ(m_window->itemTexts().size(), 3u);
    using namespace SettingsKeys;
    // The default of -1 tells a missing key from a stored 0. The length is kept too, though its
    // field was disabled for serial numbers.
    EXPECT_EQ(GetPrivateProfileInt(Tessara, SerialRandom, -1), 0);
    EXPECT_EQ(GetPrivateProfileInt(Tessara, SerialLength, -1), 8);

    // Copies of each, side by side.
    serial([](QDialog& dialog) {
        auto* copies = spin(dialog, IDC_SERIAL_COPIES);
        EXPECT_EQ(copies->value(), 1);
        // The count is of different numbers, not of texts: 2 numbers with 2 copies each make 4
        // texts, the copies of a number next to each other. Template, start and step still come
        // from the first accepted dialog.
        copies->setValue(2);
        spin(dialog, IDC_SERIAL_COUNT)->setValue(2);
        return true;
    });
    EXPECT_EQ(m_window->itemTexts(),
              (std::vector<std::string>{" TKT-0005 {x}", " TKT-0005 {x}", " TKT-0015 {x}", " TKT-0015 {x}"}));
    EXPECT_EQ(GetPrivateProfileInt(Tessara, SerialCopies, -1), 2);

    // An import afterwards says its file again.
    writeCsv(m_folder.file("texts.csv"), {"a", "b"});
    // An import takes a file name and then an accepted dialog, so both are queued before the
    // click.
    m_seam.openNames.push_back(QString::fromStdString(m_folder.file("texts.csv")));
    m_seam.dialogAnswers.push_back([](QDialog&) { return true; });
    m_window->findChild<QPushButton*>(QString::number(IDC_IMPORT))->click();
    EXPECT_EQ(m_window->itemTexts(), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(summary().startsWith(QStringLiteral("texts.csv："))) << summary().toStdString();
}

TEST_F(SerialNumbersTest, RandomCodesAreDistinctOfTheAlphabetAndRefusedWhenTheyCouldBeGuessed) {
    serial([](QDialog& dialog) {
        kind(dialog)->setCurrentIndex(1);
        EXPECT_FALSE(pattern(dialog)->isEnabled());
        EXPECT_TRUE(spin(dialog, IDC_SERIAL_LENGTH)->isEnabled());
        EXPECT_EQ(spin(dialog, IDC_SERIAL_LENGTH)->maximum(), 40);
        spin(dialog, IDC_SERIAL_LENGTH)->setValue(3); // 31^3 / 1000: 29 codes at most
        // 31^3 is 29791, and a thousandth of it rounds down to 29, so 30 is the first count
        // refused and 29 the last one allowed.
        spin(dialog, IDC_SERIAL_COUNT)->setValue(30);
        EXPECT_EQ(refusal(dialog),
                  QStringLiteral("30 个 3 位的随机码可能被猜中：最多 31^长度 / 1000 个，请加大长度。"));
        EXPECT_FALSE(acceptEnabled(dialog));
        spin(dialog, IDC_SERIAL_COUNT)->setValue(29);
        EXPECT_EQ(refusal(dialog), QString());
        EXPECT_TRUE(acceptEnabled(dialog));
        return true;
    });
    const std::vector<std::string>& codes = m_window->itemTexts();
    ASSERT_EQ(codes.size(), 29u);
    // A set drops duplicates, so equal sizes mean that no code occurs twice.
    EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
    for (const std::string& code : codes) {
        EXPECT_EQ(code.size(), 3u);
        EXPECT_EQ(code.find_first_not_of(RANDOM_ALPHABET), std::string::npos) << code;
    }
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::SerialRandom, -1), 1);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::SerialLength, -1), 3);
    EXPECT_EQ(GetPrivateProfileInt(SettingsKeys::Tessara, SettingsKeys::SerialCount, -1), 29);
}

TEST_F(SerialNumbersTest, ATemplateErrorIsNamedAndRefused) {
    // Three fields that are not known here, a brace never closed and a closing brace never opened.
    for (const char* bad : {"{x}", "{A}", "{row}", "{n", "n}"}) {
        SCOPED_TRACE(bad);
        serial([&](QDialog& dialog) {
            pattern(dialog)->setText(QString::fromUtf8(bad));
            EXPECT_TRUE(refusal(dialog).startsWith(QStringLiteral("模板有误："))) << refusal(dialog).toStdString();
            EXPECT_FALSE(acceptEnabled(dialog));
            return true; // accepted all the same: nothing is made
        });
        // The window is new for this test and no pass may add a text, so the list stays empty
        // through the whole loop.
        EXPECT_TRUE(m_window->itemTexts().empty());
    }
    // The message names the offending field, and correcting the template in the same open dialog
    // takes the refusal back and enables the accept button again.
    serial([](QDialog& dialog) {
        pattern(dialog)->setText(QStringLiteral("{x}"));
        EXPECT_NE(refusal(dialog).indexOf(QStringLiteral("unknown field {x}")), -1) << refusal(dialog).toStdString();
        pattern(dialog)->setText(QStringLiteral("{n:06}"));
        EXPECT_EQ(refusal(dialog), QString());
        EXPECT_TRUE(acceptEnabled(dialog));
        return false;
    });
}

// The choices, the refusal and the buttons lie inside the dialog, clear of one another, in every
// locale the tests run under.
TEST_F(SerialNumbersTest, LayoutOfTheSerialDialog) {
    serial([](QDialog& dialog) {
        kind(dialog)->setCurrentIndex(1);
        // One character allows 31 / 1000, rounded down to 0 codes, so any count is refused and the
        // error label takes its place in the layout being measured.
        spin(dialog, IDC_SERIAL_LENGTH)->setValue(1);
        // The layout settles the geometry when the dialog is shown, and isVisible() below can hold
        // only then.
        dialog.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        const auto* error = dialog.findChild<QLabel*>(QString::number(IDC_SERIAL_ERROR));
        EXPECT_TRUE(error->isVisible());
        const QRect inside = dialog.rect();
        QList<QWidget*> controls{pattern(dialog), kind(dialog), const_cast<QLabel*>(error)};
        for (const int id : {IDC_SERIAL_START, IDC_SERIAL_STEP, IDC_SERIAL_COUNT, IDC_SERIAL_LENGTH, IDC_SERIAL_COPIES})
            controls.append(spin(dialog, id));
        // The dialog's push buttons are collected by type, as they are not looked up by an id.
        for (QPushButton* button : dialog.findChildren<QPushButton*>())
            controls.append(button);
        for (QWidget* control : controls) {
            EXPECT_TRUE(inside.contains(control->geometry())) << control->objectName().toStdString();
            for (QWidget* other : controls) {
                // geometry() is relative to the parent widget, so two rectangles can be compared
                // only between siblings.
                if (other != control && other->parentWidget() == control->parentWidget()) {
                    EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                        << control->objectName().toStdString() << " " << other->objectName().toStdString();
                }
            }
        }
        dialog.hide();
        return false;
    });
}

} // namespace
