/*
 * Builds a fixed-size dialog with the program's icon, a version line and an OK button that accepts
 * it. The layout is in dialog units, which the builder turns into pixels.
 */
#include "AboutDlg.h"

#include <QIcon>
#include <QLabel>
#include <QPushButton>

#include "ControlIds.h"
#include "DialogUnits.h"

using namespace ControlIds;

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tessara"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // Set before the builder is made, because its constructor reads the base units from this font
    // and every position and the final size follow from them.
    setFont(dialogFont());
    DialogBuilder builder(this);
    const DialogBaseUnits& units = builder.units();

    // The icon keeps its own 32 x 32 pixels, as an icon control does.
    auto* icon = new QLabel(this);
    icon->setObjectName(QString::number(IDR_MAINFRAME));
    icon->setPixmap(QIcon(QStringLiteral(":/ICON/128")).pixmap(32, 32));
    icon->setGeometry(QRect(dialogUnitsToPixels(units, 14, 14, 20, 20).topLeft(), QSize(32, 32)));

    QLabel* version = builder.label("Tessara, Version 2.0", 42, 14, 114, 8);
    version->setTextFormat(Qt::PlainText);

    QPushButton* ok = builder.button(IDOK, "OK", 113, 41, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    // With base units of 6 x 13 pixels, 170 x 62 units become 255 x 101 pixels.
    setFixedSize(dialogUnitsToPixels(units, 0, 0, 170, 62).size());
    ok->setFocus();
}

CAboutDlg::~CAboutDlg() = default;
