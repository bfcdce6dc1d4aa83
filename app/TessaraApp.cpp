/*
 * Sets up the application's identity and screen depth source, publishes the object through
 * instance(), and runs the main window modally in InitInstance.
 */
#include "TessaraApp.h"

#include <QScreen>

#include "DisplayDepth.h"
#include "TessaraDlg.h"

namespace {
CTessaraApp* g_theApp = nullptr;
}

// m_application is declared first, so it is built before the translators and destroyed after them.
CTessaraApp::CTessaraApp(int& argc, char** argv) : m_application(argc, argv), m_translators(systemWindowLanguage()) {
    QApplication::setApplicationName(QStringLiteral("Tessara"));
    QApplication::setApplicationVersion(QStringLiteral("1.0.0.1"));
    QApplication::setDesktopFileName(QStringLiteral("tessara"));
    // Saved pictures take the bit depth of the screen the window is shown on.
    DisplayDepth::setProvider([] {
        const QScreen* screen = QGuiApplication::primaryScreen();
        return screen != nullptr ? screen->depth() : 24;
    });
    g_theApp = this;
}

CTessaraApp::~CTessaraApp() {
    // The destructor body runs before the members go, so the callback is withdrawn while the
    // QApplication still exists.
    DisplayDepth::setProvider({});
    g_theApp = nullptr;
}

CTessaraApp* CTessaraApp::instance() {
    return g_theApp;
}

int CTessaraApp::InitInstance() {
    {
        CTessaraDlg dialog;
        m_pMainWnd = &dialog;
        dialog.exec();
        m_pMainWnd = nullptr;
    }
    return 0;
}
