// A test-only program: opens the main window in the working folder with every dialog answered by the
// scripted seam, and makes each output of the printed symbol there (Save as symbol.png, symbol.svg
// and symbol.pdf, Print to print.pdf, Copy to copy.png) with the built-in logo and the folder's
// background picture. Prints the window's device pixel ratio and its preview's size, so that a
// test can tell that the screen it ran on differed. Exit code 0, or 1 after a message of the window
// (on standard error).
#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <cstdio>

#include "ControlIds.h"
#include "ScriptedSeam.h"
#include "TessaraDlg.h"

using namespace ControlIds;

namespace {

template <typename Control> Control* find(const CTessaraDlg& dialog, int id) {
    return dialog.findChild<Control*>(QString::number(id));
}

int makeEverything(testkit::ScriptedSeam& seam) {
    CTessaraDlg dialog;
    dialog.show();
    if (!QTest::qWaitForWindowExposed(&dialog))
        return 2;
    find<QComboBox>(dialog, IDC_LEVEL)->setCurrentIndex(3);
    QComboBox* logoSize = find<QComboBox>(dialog, IDC_LOGOSIZE);
    logoSize->setCurrentIndex(logoSize->findText(QStringLiteral("20")));
    find<QDoubleSpinBox>(dialog, IDC_PRINT_SIZE)->setValue(25.5);
    QComboBox* dpi = find<QComboBox>(dialog, IDC_PRINT_DPI);
    dpi->setCurrentIndex(dpi->findText(QStringLiteral("600")));

    // A logo this large leaves little margin: every output asks first, and Yes writes it.
    for (int k = 0; k < 5; ++k)
        seam.answers.push_back(true);
    for (const char* name : {"symbol.png", "symbol.svg", "symbol.pdf"}) {
        seam.saveNames.push_back(QDir::current().absoluteFilePath(QString::fromLatin1(name)));
        find<QAbstractButton>(dialog, IDOK)->click();
    }
    seam.printerFiles.push_back(QDir::current().absoluteFilePath(QStringLiteral("print.pdf")));
    find<QAbstractButton>(dialog, IDC_PRINT_SYMBOL)->click();
    find<QAbstractButton>(dialog, IDC_COPY_SYMBOL)->click();
    const QMimeData* copied = QGuiApplication::clipboard()->mimeData();
    QFile copy(QStringLiteral("copy.png"));
    if (copied == nullptr || !copy.open(QIODevice::WriteOnly) ||
        copy.write(copied->data(QStringLiteral("image/png"))) <= 0)
        return 3;

    const QWidget* preview = dialog.findChild<QWidget*>(QString::number(IDC_PREVIEW));
    std::printf("%g %dx%d\n", dialog.devicePixelRatioF(), preview->width(), preview->height());
    for (const QString& text : seam.messageTexts())
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
    return seam.messages.empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    testkit::ScriptedSeam seam;
    setDialogs(&seam);
    const int result = makeEverything(seam);
    setDialogs(nullptr);
    return result;
}
