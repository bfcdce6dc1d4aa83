#include "RememberedFolder.h"

#include <QDir>
#include <QFileInfo>

#include "ProfileFile.h"

QString rememberedFolder(const char* key) {
    const QString folder = QString::fromStdString(GetPrivateProfileString(SettingsKeys::Tessara, key, ""));
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void rememberFolder(const char* key, const QString& folder) {
    const QFileInfo chosen(folder);
    const QString absolute = chosen.absoluteFilePath();
    if (!chosen.isDir() || absolute.contains(u'\n') || absolute.contains(u'\r'))
        return;
    // The folder the dialog opens in anyway is not written: a file saved in the working folder
    // leaves the settings file as it was.
    const QString kept = QString::fromStdString(GetPrivateProfileString(SettingsKeys::Tessara, key, ""));
    if (kept.isEmpty() ? chosen.canonicalFilePath() == QFileInfo(QDir::currentPath()).canonicalFilePath()
                       : absolute == kept)
        return;
    // The reader takes blanks and a pair of quotes off a value: quoted, a name keeps its own.
    const std::string value = absolute.toStdString();
    WritePrivateProfileString(SettingsKeys::Tessara, key, "\"" + value + "\"");
}

void rememberFolderOf(const char* key, const QString& path) {
    rememberFolder(key, QFileInfo(path).absolutePath());
}
