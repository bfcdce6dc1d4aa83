// The executable without arguments: the main window instead of a command.
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#ifndef TESSARA_EXECUTABLE
#error "TESSARA_EXECUTABLE must name the built program"
#endif

namespace {

TEST(TessaraApp, WithoutArgumentsRunsTheMainWindowUntilItIsClosed) {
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
    // Nothing is written at start or at exit.
    EXPECT_TRUE(QDir(workingDir.path()).isEmpty());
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
