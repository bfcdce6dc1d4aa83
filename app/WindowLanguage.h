// The language of the windows. Their texts are written in Simplified Chinese, which a desktop in
// any Chinese gets as written; every other desktop gets them in English, from the translation built
// into the program (app/translations/tessara_en.ts). The command line is English whatever the
// desktop's language.
#pragma once

#include <QStringList>
#include <QTranslator>

enum class WindowLanguage {
    Chinese, // the texts as written, and Qt's own dialogs from Debian's qtbase_zh_CN
    English, // the built-in English translation, and Qt's own dialogs as Qt writes them
};

// The windows' language for the desktop's languages in order of preference, as
// QLocale::uiLanguages() lists them ("zh-CN", "en-US", "C" ...): Chinese when the first is Chinese
// of any script or region, else English (for an empty list too).
WindowLanguage windowLanguageFor(const QStringList& uiLanguages);

// The windows' language for this desktop: windowLanguageFor(QLocale::system().uiLanguages()), which
// follows LANGUAGE, then LC_ALL, LC_MESSAGES and LANG.
WindowLanguage systemWindowLanguage();

// The translators of one window language, installed in the running application (which must exist)
// while the object lives: the windows' own texts (none for Chinese, the language they are written in)
// and Qt's own dialogs and buttons (Debian's translation for Chinese, when installed; none for
// English, the language Qt writes them in).
class WindowTranslators {
public:
    explicit WindowTranslators(WindowLanguage language);
    WindowTranslators(const WindowTranslators&) = delete;
    WindowTranslators& operator=(const WindowTranslators&) = delete;

    WindowLanguage language() const { return m_language; }

private:
    WindowLanguage m_language;
    QTranslator m_windows; // a translator removes itself from the application as it ends
    QTranslator m_qt;
};
