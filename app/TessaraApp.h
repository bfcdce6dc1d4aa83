// The application object of the window face: owns the QApplication, puts the windows and Qt's own
// dialogs in the desktop's language (WindowLanguage.h), runs the main window modally, and ends when
// it closes.
#pragma once

#include <QApplication>

#include "WindowLanguage.h"

class CTessaraDlg;

class CTessaraApp {
public:
    // argc and argv must outlive the object, as for QApplication.
    CTessaraApp(int& argc, char** argv);
    ~CTessaraApp();
    CTessaraApp(const CTessaraApp&) = delete;
    CTessaraApp& operator=(const CTessaraApp&) = delete;

    // Shows the main window and returns once the user has closed it; the result is the exit status
    // of the program (0).
    int InitInstance();

    // The running application object, or null; its main window while InitInstance runs, else null.
    static CTessaraApp* instance();
    CTessaraDlg* mainWindow() const { return m_pMainWnd; }

    // The language of the windows, chosen once at start from the desktop's languages (see
    // systemWindowLanguage).
    WindowLanguage windowLanguage() const { return m_translators.language(); }

private:
    QApplication m_application;
    WindowTranslators m_translators;
    CTessaraDlg* m_pMainWnd = nullptr;
};
