// Without a GUI application, as on the command line: the depth falls back to 24 bits, messages go
// to standard error, and every question to the user comes back cancelled.
#include "Dialogs.h"
#include "DisplayDepth.h"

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
    EXPECT_TRUE(seam.openFileName(nullptr, "Open", "Text (*.txt)").isEmpty());
    EXPECT_TRUE(seam.saveFileName(nullptr, "Save", "a.bmp", "Bitmap (*.bmp)", "bmp").isEmpty());
    EXPECT_TRUE(seam.existingDirectory(nullptr, "Folder").isEmpty());
}

class CountingSeam final : public DialogSeam {
public:
    int messages = 0;
    void message(QWidget*, const QString&, const QString&, Icon) override { ++messages; }
    std::optional<QColor> chooseColor(QWidget*, const QColor&) override { return QColor(Qt::red); }
    QString openFileName(QWidget*, const QString&, const QString&) override { return "in.txt"; }
    QString saveFileName(QWidget*, const QString&, const QString&, const QString&, const QString&) override {
        return "out.bmp";
    }
    QString existingDirectory(QWidget*, const QString&) override { return "/tmp"; }
};

TEST(HeadlessDialogs, AnInstalledSeamAnswersUntilRemoved) {
    CountingSeam seam;
    setDialogs(&seam);
    dialogs().message(nullptr, "text", "caption", DialogSeam::Icon::Critical);
    EXPECT_EQ(seam.messages, 1);
    EXPECT_EQ(dialogs().saveFileName(nullptr, "", "", "", ""), "out.bmp");
    setDialogs(nullptr);
    EXPECT_NE(&dialogs(), &seam);
    EXPECT_TRUE(dialogs().saveFileName(nullptr, "", "", "", "").isEmpty());
}

} // namespace
