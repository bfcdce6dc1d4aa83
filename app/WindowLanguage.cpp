/*
 * Maps the desktop's first preferred language to Chinese or English, then loads and installs at
 * most one translator to suit that choice.
 */
#include "WindowLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

namespace {

// The English translation, embedded by CMake (qt_add_translations) under this prefix.
const char* const ENGLISH_TRANSLATION = ":/i18n/tessara_en.qm";

} // namespace

WindowLanguage windowLanguageFor(const QStringList& uiLanguages) {
    // The empty test must come first, as first() needs an element. Later entries don't count:
    // "en-US", "zh-CN" gives English.
    if (!uiLanguages.isEmpty() && QLocale(uiLanguages.first()).language() == QLocale::Chinese)
        return WindowLanguage::Chinese;
    return WindowLanguage::English;
}

WindowLanguage systemWindowLanguage() {
    return windowLanguageFor(QLocale::system().uiLanguages());
}

WindowTranslators::WindowTranslators(WindowLanguage language) : m_language(language) {
    switch (language) {
    case WindowLanguage::Chinese:
        // The locale is fixed, so a zh-TW desktop gets the zh_CN texts too.
        if (m_qt.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&m_qt);
        break;
    case WindowLanguage::English:
        // If loading fails, nothing is installed and the windows show their Chinese source texts.
        if (m_windows.load(QString::fromLatin1(ENGLISH_TRANSLATION)))
            QCoreApplication::installTranslator(&m_windows);
        break;
    }
}
