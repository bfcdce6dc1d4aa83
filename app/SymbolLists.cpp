#include "SymbolLists.h"

#include <QCoreApplication>

#include "DialogUnits.h"

namespace {

// The context of these texts in the windows' translation.
class SymbolLists {
    Q_DECLARE_TR_FUNCTIONS(SymbolLists)
};

} // namespace

QStringList versionItems() {
    return QStringList{SymbolLists::tr("自动")} + numberItems(1, 40);
}

QStringList levelItems() {
    return {SymbolLists::tr("L(%7)"), SymbolLists::tr("M(%15)"), SymbolLists::tr("Q(%25)"), SymbolLists::tr("H(%30)")};
}
