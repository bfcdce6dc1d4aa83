// The items of the lists that choose a symbol, the same in both windows, in the windows' language.
#pragma once

#include <QStringList>

// The version list: "自动" (index 0, the smallest version that holds the text), then "1" .. "40"
// (index n, version n as the smallest acceptable one).
QStringList versionItems();

// The error correction level list: "L(%7)", "M(%15)", "Q(%25)", "H(%30)", index 0 .. 3 for the
// levels L, M, Q, H with the share of codewords that each restores (ISO/IEC 18004, 5.1.1).
QStringList levelItems();
