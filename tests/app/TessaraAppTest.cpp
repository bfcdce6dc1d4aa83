// The executable without arguments: the main window instead of a command. And the application
// object: it runs the main window until the window is closed, writes nothing as it ends, and speaks
// the desktop's language.
#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

#include "ControlIds.h"
#include "TessaraApp.h"
#include "TessaraDlg.h"
#include "WindowLanguage.h"
#include "WorkingFolder.h"

#ifndef TESSARA_EXECUTABLE
#error "TESSARA_EXECUTABLE must name the built program"
#endif

namespace {

TEST(TessaraApp, WithoutArgumentsOpensTheMainWindowAndWaits) {
    QTemporaryDir workingDir;
    ASSERT_TRUE(workingDir.isValid());
    QProcess tessara;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    tessara.setProcessEnvironment(environment);
    tessara.setWorkingDirectory(workingDir.path());
    tessara.start(TESSARA_EXECUTABLE, {});
    ASSERT_TRUE(tessara.waitForStarted());
    // A command would have printed and ended by now; the window waits for its user.
    EXPECT_FALSE(tessara.waitForFinished(1500)) << tessara.readAllStandardError().toStdString();
    EXPECT_TRUE(tessara.readAllStandardOutput().isEmpty());
    tessara.kill();
    tessara.waitForFinished();
    // Nothing is written at start.
    EXPECT_TRUE(QDir(workingDir.path()).isEmpty());
}

// Listing everything in a folder with its contents.
QMap<QString, QByteArray> folderContents(const QString& path) {
    QMap<QString, QByteArray> contents;
    for (const QString& name : QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(QDir(path).filePath(name));
        contents.insert(name, file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<not a file>"));
    }
    return contents;
}

// The main window is closed as its close box closes it, twice in one run: untouched, then after a
// list has written its key. What is in the working folder when the window closes is all there is
// after the application object has ended.
TEST(TessaraApp, ClosingTheMainWindowEndsTheRunAndWritesNothingAtExit) {
    const testkit::WorkingFolder workingFolder;
    const QString workingDir = QString::fromStdString(workingFolder.path().string());
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    QMap<QString, QByteArray> atClose[2];
    {
        CTessaraApp app(argc, argv);
        for (int run = 0; run < 2; ++run) {
            SCOPED_TRACE(run);
            bool shown = false;
            QTimer::singleShot(0, [&] {
                CTessaraDlg* window = CTessaraApp::instance()->mainWindow();
                ASSERT_NE(window, nullptr);
                shown = window->isVisible();
                if (run == 1)
                    window->findChild<QComboBox*>(QString::number(ControlIds::IDC_VERSION))->setCurrentIndex(5);
                atClose[run] = folderContents(workingDir);
                window->close();
            });
            EXPECT_EQ(app.InitInstance(), 0);
            EXPECT_TRUE(shown);
            EXPECT_EQ(app.mainWindow(), nullptr);
        }
    }
    EXPECT_TRUE(atClose[0].isEmpty());
    EXPECT_EQ(atClose[1].keys(), QStringList{"SetInfo.ini"});
    EXPECT_EQ(folderContents(workingDir), atClose[1]);
}

// Makes the application object and ends the process, having said on stderr the windows' language,
// Qt's file dialog's "Look in:" and the main window's Save button.
[[noreturn]] void reportWindowLanguage() {
    int argc = 1;
    char name[] = "app_tests";
    char* argv[] = {name, nullptr};
    const CTessaraApp app(argc, argv);
    std::fprintf(stderr, "%s %s %s\n", app.windowLanguage() == WindowLanguage::Chinese ? "Chinese" : "English",
                 qUtf8Printable(QCoreApplication::translate("QFileDialog", "Look in:")),
                 qUtf8Printable(CTessaraDlg::tr("保存")));
    std::fflush(stderr);
    std::_Exit(0);
}

// The windows' language follows the desktop's first language, as LANGUAGE, LC_ALL, LC_MESSAGES and
// LANG give it, and Qt's own dialogs follow the windows: Debian's Chinese translation of them, or
// Qt's English.
TEST(TessaraApp, WindowsAndQtsOwnDialogsSpeakTheDesktopsLanguage) {
    // Each case in a new process, which reads its environment afresh.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* const variables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<const char*, QByteArray>> saved;
    for (const char* name : variables)
        saved.emplace_back(name, qgetenv(name));
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        const char* shown; // the language, Qt's file dialog's "Look in:", the Save button
    };
    const char* const chinese = "Chinese 查找范围： 保存";
    const char* const english = "English Look in: Save";
    const Case cases[] = {
        {{{"LANG", "zh_CN.UTF-8"}}, chinese},
        {{{"LANG", "zh_TW.UTF-8"}}, chinese},
        {{{"LANG", "zh_HK.UTF-8"}}, chinese},
        {{{"LANG", "zh_SG.UTF-8"}}, chinese},
        {{{"LANG", "en_US.UTF-8"}, {"LANGUAGE", "zh_CN"}}, chinese},
        {{{"LANG", "en_US.UTF-8"}, {"LC_MESSAGES", "zh_CN.UTF-8"}}, chinese},
        {{{"LANG", "zh_CN.UTF-8"}, {"LC_ALL", "en_US.UTF-8"}}, english},
        {{{"LANG", "zh_CN.UTF-8"}, {"LANGUAGE", "en_US:zh_CN"}}, english},
        {{{"LANG", "en_US.UTF-8"}}, english},
        {{{"LANG", "de_DE.UTF-8"}}, english},
        {{{"LANG", "C"}}, english},
        {{}, english},
    };
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (const Case& c : cases) {
        for (const char* name : variables)
            qunsetenv(name);
        std::string trace;
        for (const auto& [name, value] : c.environment) {
            qputenv(name, value);
            trace += std::string(name) + "=" + value + " ";
        }
        SCOPED_TRACE(trace);
        EXPECT_EXIT(reportWindowLanguage(), ::testing::ExitedWithCode(0), c.shown);
    }
    for (const auto& [name, value] : saved) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
}

// --workdir and --user-data make a folder the working folder before anything else, for the window
// (its settings file) and the commands (their relative names) alike; the desktop menu starts the
// program with --user-data.
TEST(TessaraApp, WorkingFolderOptionsChangeFolderBeforeAnything) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(QDir(dir.path()).mkpath("work"));
    const auto run = [&](const QStringList& arguments, const QString& dataHome = {}) {
        QProcess tessara;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        if (!dataHome.isEmpty())
            environment.insert("XDG_DATA_HOME", dataHome);
        tessara.setProcessEnvironment(environment);
        tessara.setWorkingDirectory(dir.path());
        tessara.start(TESSARA_EXECUTABLE, arguments);
        EXPECT_TRUE(tessara.waitForFinished(10000));
        return std::pair{tessara.exitCode(), QString::fromUtf8(tessara.readAllStandardError())};
    };
    // Relative names of a command, in both programs (PNG output is the full program's).
    EXPECT_EQ(run({"--workdir", "work", "encode", "-f", "png", "-o", "a.png", "A"}).first, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("work/a.png")));
    EXPECT_EQ(run({"--workdir=work", "encode", "-f", "svg", "-o", "b.svg", "B"}).first, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("work/b.svg")));
    // The per-user folder, made with its parents when missing.
    EXPECT_EQ(run({"--user-data", "encode", "-f", "png", "-o", "c.png", "C"}, dir.filePath("data/home")).first, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("data/home/tessara/c.png")));
    // A folder that does not exist is named, and nothing runs.
    const auto [status, error] = run({"--workdir", "missing", "encode", "-o", "d.png", "D"});
    EXPECT_EQ(status, 3);
    EXPECT_TRUE(error.contains("cannot use 'missing' as the working folder")) << error.toStdString();
    EXPECT_EQ(run({"--workdir"}).first, 2);
}

TEST(TessaraApp, WithoutArgumentsOrDisplaySaysTheWindowNeedsOne) {
    QProcess tessara;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(name);
    tessara.setProcessEnvironment(environment);
    tessara.start(TESSARA_EXECUTABLE, {});
    ASSERT_TRUE(tessara.waitForFinished(10000));
    EXPECT_EQ(tessara.exitCode(), 3);
    EXPECT_TRUE(tessara.readAllStandardOutput().isEmpty());
    EXPECT_TRUE(tessara.readAllStandardError().contains("no display"));
}

} // namespace
