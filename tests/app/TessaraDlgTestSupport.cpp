#include "TessaraDlgTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTest>
#include <QWidget>
#include <ZXing/ReadBarcode.h>

#include "ControlIds.h"
#include "DisplayDepth.h"
#include "TessaraDlg.h"

namespace {

// The QApplication for the whole run; created only when tests run, not when they are listed.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
    }
    void TearDown() override { m_application.reset(); }

private:
    int m_argc = 1;
    char m_name[16] = "dialog_tests";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

[[maybe_unused]] ::testing::Environment* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

void ScriptedSeam::message(QWidget*, const QString& text, const QString& caption, Icon) {
    messages.push_back({text, caption});
}

std::optional<QColor> ScriptedSeam::chooseColor(QWidget*, const QColor& initial) {
    lastInitialColor = initial;
    if (colors.empty())
        return std::nullopt;
    const std::optional<QColor> answer = colors.front();
    colors.pop_front();
    return answer;
}

QString ScriptedSeam::openFileName(QWidget*, const QString&, const QString& filter) {
    openFilters.append(filter);
    if (openNames.empty())
        return {};
    const QString answer = openNames.front();
    openNames.pop_front();
    return answer;
}

QString ScriptedSeam::saveFileName(QWidget*, const QString&, const QString& proposedName, const QString& filter,
                                   const QString& defaultSuffix) {
    ++saveCalls;
    lastProposedName = proposedName;
    lastSaveFilter = filter;
    lastDefaultSuffix = defaultSuffix;
    if (saveNames.empty())
        return {};
    const QString answer = saveNames.front();
    saveNames.pop_front();
    return answer;
}

void WindowTest::SetUp() {
    ASSERT_TRUE(m_dir.isValid());
    m_previousDir = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    setDialogs(&m_seam);
    DisplayDepth::setFixed(24);
}

void WindowTest::TearDown() {
    setDialogs(nullptr);
    DisplayDepth::setProvider({});
    QDir::setCurrent(m_previousDir);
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
    EXPECT_TRUE(image.save(file, format));
    return file;
}

void WindowTest::writeFile(const QString& name, const QByteArray& contents) {
    QFile file(path(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(contents), contents.size());
}

void settle() {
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
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    const ZXing::Result result =
        ZXing::ReadBarcode(ZXing::ImageView(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                            static_cast<int>(gray.bytesPerLine())),
                           hints);
    if (!result.isValid())
        return std::nullopt;
    return result.text();
}
