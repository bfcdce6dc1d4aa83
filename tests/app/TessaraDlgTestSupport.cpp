/*
 * Runs Qt widget tests without a display and gives them a known starting state. A global
 * environment holds the one QApplication, and the fixture swaps in its own dialog seam and a fixed
 * colour depth for each test, then takes both back. The free functions find widgets by numeric id,
 * let events drain and turn the preview into an image whose symbol can be decoded.
 */
#include "TessaraDlgTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>

#include "ControlIds.h"
#include "DisplayDepth.h"
#include "QtSymbolReader.h"
#include "TessaraDlg.h"

namespace {

// The QApplication for the whole run; created only when tests run, not when they are listed.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        // Qt picks its platform plugin while QApplication is constructed, so this has to come
        // first.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    // QApplication keeps references to argc and argv, so they are members declared before it and
    // outlive it.
    int m_argc = 1;
    char m_name[16] = "dialog_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

// GoogleTest takes ownership and deletes the environment.
[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void WindowTest::SetUp() {
    setDialogs(&m_seam);
    DisplayDepth::setFixed(24);
}

void WindowTest::TearDown() {
    // The seam is a member of the fixture, which is destroyed after TearDown, so its address is
    // withdrawn here.
    setDialogs(nullptr);
    DisplayDepth::setProvider({});
}

std::unique_ptr<CTessaraDlg> WindowTest::openDialog() {
    auto dialog = std::make_unique<CTessaraDlg>();
    dialog->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    settle();
    return dialog;
}

QString WindowTest::writePicture(const QString& name, QColor color, QSize size, const char* format) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(color);
    const QString file = path(name);
    // With a null format Qt chooses one from the file name's suffix.
    EXPECT_TRUE(image.save(file, format));
    return file;
}

void WindowTest::writeFile(const QString& name, const QByteArray& contents) {
    QFile file(path(name));
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

void settle() {
    // Handling one event can post others, hence several rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QWidget* control(const CTessaraDlg& dialog, int id) {
    QWidget* widget = dialog.findChild<QWidget*>(QString::number(id));
    EXPECT_NE(widget, nullptr) << "control " << id;
    return widget;
}

QImage previewPixels(const CTessaraDlg& dialog) {
    return control(dialog, ControlIds::IDC_PREVIEW)->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::optional<std::string> decodeSymbol(const QImage& image) {
    const testkit::SymbolReading reading = testkit::readSymbol(image);
    if (!reading.valid)
        return std::nullopt;
    return reading.text;
}
