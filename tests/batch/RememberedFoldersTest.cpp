// Every file and folder dialog of the main and the batch window opens in the folder it last chose
// in, kept in [Tessara] of SetInfo.ini: written when a file or folder is chosen, not when the dialog
// is cancelled, and forgotten for the working folder once the folder is gone.
#include <QAbstractButton>
#include <QDialog>
#include <QTest>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "BatGenerateDlg.h"
#include "BatchTestSupport.h"
#include "ControlIds.h"
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ProfileFile.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"
#include "WorkingFolder.h"

namespace {

using namespace ControlIds;

enum class Asks { Open, Save, Folder };

struct FileDialog {
    const char* name;
    const char* key;
    bool batch; // the batch window's button, else the main window's
    int button;
    Asks asks;
    const char* file; // the file chosen in the folder (Open, Save)
};

const FileDialog DIALOGS[] = {
    {"main save", SettingsKeys::LastSaveFolder, false, IDOK, Asks::Save, "symbol.png"},
    {"main picture", SettingsKeys::LastPictureFolder, false, IDC_BACKIMAGE, Asks::Open, "back.png"},
    {"main logo", SettingsKeys::LastLogoFolder, false, IDC_LOGO, Asks::Open, "logo.png"},
    {"batch import", SettingsKeys::LastImportFolder, true, IDC_IMPORT, Asks::Open, "texts.csv"},
    {"batch pages", SettingsKeys::LastPagesFolder, true, IDOK, Asks::Folder, ""},
    {"batch PDF", SettingsKeys::LastPdfFolder, true, IDC_SAVE_PDF, Asks::Save, "pages.pdf"},
    {"batch per code", SettingsKeys::LastPerCodeFolder, true, IDC_SAVE_PER_CODE, Asks::Folder, ""},
};

void PrintTo(const FileDialog& dialog, std::ostream* out) {
    *out << dialog.name;
}

class RememberedFoldersTest : public ::testing::TestWithParam<FileDialog> {
protected:
    void SetUp() override {
        setDialogs(&m_seam);
        DisplayDepth::setFixed(24);
        writeCsv(m_folder.file("texts.csv"), {"one", "two"});
    }
    void TearDown() override {
        setDialogs(nullptr);
        DisplayDepth::setProvider({});
    }

    // Presses the dialog's button in a fresh window (the batch window with texts imported, from
    // the working folder, for its outputs), answers
    // with `folder`'s file or `folder` itself (empty: cancelled), and returns the start folder the
    // dialog was given.
    std::string ask(const QString& folder) {
        const FileDialog& dialog = GetParam();
        CTessaraDlg main;
        CBatGenerateDlg batch(main);
        if (dialog.batch && dialog.button != IDC_IMPORT) {
            m_seam.openNames.push_back(QString::fromStdString(m_folder.file("texts.csv")));
            m_seam.dialogAnswers.push_back([](QDialog&) { return true; });
            press(batch, IDC_IMPORT);
            m_seam = {};
        }
        const QString chosen = folder.isEmpty() || dialog.asks == Asks::Folder ? folder : folder + '/' + dialog.file;
        QString start;
        switch (dialog.asks) {
        case Asks::Open:
            m_seam.openNames.push_back(chosen);
            m_seam.dialogAnswers.push_back([](QDialog&) { return true; });
            break;
        case Asks::Save:
            m_seam.saveNames.push_back(chosen);
            break;
        case Asks::Folder:
            m_seam.folders.push_back(chosen);
            break;
        }
        if (dialog.batch)
            press(batch, dialog.button);
        else
            press(main, dialog.button);
        switch (dialog.asks) {
        case Asks::Open:
            EXPECT_EQ(m_seam.opens.size(), 1u);
            start = m_seam.opens.empty() ? QString() : m_seam.opens.front().startFolder;
            break;
        case Asks::Save:
            EXPECT_EQ(m_seam.saves.size(), 1u);
            start = m_seam.saves.empty() ? QString() : m_seam.saves.front().startFolder;
            break;
        case Asks::Folder:
            EXPECT_EQ(m_seam.folderStarts.size(), 1);
            start = m_seam.folderStarts.value(0);
            break;
        }
        m_seam = {};
        return start.toStdString();
    }
    static void press(QWidget& window, int id) { window.findChild<QAbstractButton*>(QString::number(id))->click(); }
    std::string stored() const { return GetPrivateProfileString(SettingsKeys::Tessara, GetParam().key, "(none)"); }
    std::string makeFolder(const std::string& name) const {
        std::filesystem::create_directory(m_folder.file(name));
        return m_folder.file(name);
    }

    testkit::WorkingFolder m_folder;
    testkit::ScriptedSeam m_seam;
};

TEST_P(RememberedFoldersTest, ChosenFolderIsWhereTheDialogOpensNextTime) {
    const std::string first = makeFolder("first");
    const std::string second = makeFolder("second ");

    EXPECT_EQ(ask({}), ""); // cancelled, with no key: as it opens without this
    EXPECT_EQ(stored(), "(none)");
    EXPECT_EQ(ask(QString::fromStdString(m_folder.path().string())), ""); // where it opens anyway
    EXPECT_EQ(stored(), "(none)");

    EXPECT_EQ(ask(QString::fromStdString(first)), "");
    EXPECT_EQ(stored(), first);
    EXPECT_EQ(ask({}), first);
    EXPECT_EQ(stored(), first); // cancelled: kept

    EXPECT_EQ(ask(QString::fromStdString(second)), first); // a name ending in a blank keeps it
    EXPECT_EQ(ask({}), second);
    // Another dialog's key is not this one's (the import of the batch window's texts aside).
    for (const FileDialog& other : DIALOGS) {
        if (other.key == GetParam().key || (GetParam().batch && other.key == SettingsKeys::LastImportFolder))
            continue;
        EXPECT_EQ(GetPrivateProfileString(SettingsKeys::Tessara, other.key, "(none)"), "(none)") << other.key;
    }

    EXPECT_EQ(ask(QString::fromStdString(m_folder.file("missing"))), second); // not a folder: not kept
    EXPECT_EQ(stored(), second);
    std::filesystem::remove_all(second);
    EXPECT_EQ(ask({}), ""); // gone: the working folder
    EXPECT_EQ(ask(QString::fromStdString(m_folder.path().string())), "");
    EXPECT_EQ(stored(), m_folder.path().string()); // back in the working folder: kept, over the gone one
}

INSTANTIATE_TEST_SUITE_P(Dialogs, RememberedFoldersTest, ::testing::ValuesIn(DIALOGS),
                         [](const ::testing::TestParamInfo<FileDialog>& info) {
                             std::string name = info.param.name;
                             std::erase(name, ' ');
                             return name;
                         });

} // namespace
