// The folder each file dialog last chose in, kept in [Tessara] of SetInfo.ini (one key of
// SettingsKeys per dialog, LastSaveFolder ...), so that the dialog opens there next time.
#pragma once

#include <QString>

// The folder kept under `key` when it is still a folder; else empty, for a dialog that opens in
// the working folder.
QString rememberedFolder(const char* key);

// Keeps `folder` (made absolute) under `key`, unless it is already kept there, or is the working
// folder while no folder is kept (so a file saved where the dialog opens leaves the settings file
// as it was), is not an existing folder, or has a name the settings file can't hold (a line break).
// A failed write is ignored: the dialog's choice stands.
void rememberFolder(const char* key, const QString& folder);

// Keeps the folder of the file `path` under `key`.
void rememberFolderOf(const char* key, const QString& path);
