// Without a GUI application, as on the command line: the depth falls back to 24 bits, messages go
// to standard error, and every question to the user comes back cancelled.
#include "Dialogs.h"
#include "DisplayDepth.h"
#include "ScriptedSeam.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <gtest/gtest.h>

namespace {

TEST(HeadlessDisplayDepth, DefaultsTo24Bits) {
    DisplayDepth::setProvider({});
    EXPECT_EQ(DisplayDepth::current(), 24);
    DisplayDepth::setFixed(48);
    EXPECT_EQ(DisplayDepth::current(), 48);
    DisplayDepth::setProvider({});
    EXPECT_EQ(DisplayDepth::current(), 24);
}

TEST(HeadlessDialogs, MessagesGoToStandardError) {
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tessara"));
    testing::internal::CaptureStderr();
    dialogs().message(nullptr, QStringLiteral("unKnown"), QString(), DialogSeam::Icon::Warning);
    dialogs().message(nullptr, QStringLiteral("二维码"), QStringLiteral("提示"), DialogSeam::Icon::Information);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tessara: unKnown\n提示: 二维码\n");
}

TEST(HeadlessDialogs, QuestionsAreCancelled) {
    DialogSeam& seam = dialogs();
    EXPECT_FALSE(seam.chooseColor(nullptr, Qt::black).has_value());
    EXPECT_TRUE(seam.openFileName(nullptr, "Open", "Text (*.txt)", "").isEmpty());
    EXPECT_TRUE(seam.saveFileName(nullptr, "Save", "a.bmp", "Bitmap (*.bmp)", "bmp", "").isEmpty());
    EXPECT_TRUE(seam.existingDirectory(nullptr, "Folder", "").isEmpty());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(seam.question(nullptr, "Overwrite?", "Tessara"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "Tessara: Overwrite?\n");
}

// A second answer stays queued, so that the empty answer after removal comes from the real seam.
TEST(HeadlessDialogs, AnInstalledSeamAnswersUntilRemoved) {
    testkit::ScriptedSeam seam;
    seam.saveNames = {"out.bmp", "second.bmp"};
    setDialogs(&seam);
    dialogs().message(nullptr, "text", "caption", DialogSeam::Icon::Critical);
    EXPECT_EQ(seam.messages.size(), 1u);
    EXPECT_EQ(dialogs().saveFileName(nullptr, "", "", "", "", ""), "out.bmp");
    setDialogs(nullptr);
    EXPECT_NE(&dialogs(), &seam);
    EXPECT_TRUE(dialogs().saveFileName(nullptr, "", "", "", "", "").isEmpty());
    EXPECT_EQ(seam.saves.size(), 1u);
}

} // namespace
