/*
 * Enters the master-data windows in the window registry, each under its class name as text. What
 * is handed over is a factory, so no window is built until that factory is called with a parent.
 */
#include "client/masterdata/MasterDataWindows.h"

#include "client/masterdata/Tfm_Department.h"
#include "client/masterdata/Tfm_Dictionary.h"
#include "client/masterdata/Tfm_CZJL.h"
#include "client/masterdata/Tfm_ETC.h"
#include "client/masterdata/Tfm_ETCCZJL.h"
#include "client/masterdata/Tfm_GBXX.h"
#include "client/masterdata/Tfm_PJ.h"
#include "client/masterdata/Tfm_Role.h"
#include "client/masterdata/Tfm_Units.h"
#include "client/masterdata/Tfm_User.h"
#include "client/masterdata/Tfm_YCard.h"
#include "client/framework/WindowRegistry.h"

namespace {
// The type is fixed at compile time, so each window class gets its own capture-free factory. T
// must derive from Tfm_BaseForm and have a constructor that accepts just a parent widget.
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

// A list and its editor are separate entries, so a new register needs a line for each of its
// windows, plus the header above.
void registerMasterDataWindows() {
    add<Tfm_Department>("Tfm_Department");
    add<Tfm_DepartmentEdit>("Tfm_DepartmentEdit");
    add<Tfm_Dictionary>("Tfm_Dictionary");
    add<Tfm_DictionaryEdit>("Tfm_DictionaryEdit");
    add<Tfm_Units>("Tfm_Units");
    add<Tfm_UnitEdit>("Tfm_UnitEdit");
    add<Tfm_Role>("Tfm_Role");
    add<Tfm_RoleEdit>("Tfm_RoleEdit");
    add<Tfm_User>("Tfm_User");
    add<Tfm_UserEdit>("Tfm_UserEdit");
    add<Tfm_GBXX>("Tfm_GBXX");
    add<Tfm_GBXXEdit>("Tfm_GBXXEdit");
    add<Tfm_PJ>("Tfm_PJ");
    add<Tfm_PJEdit>("Tfm_PJEdit");
    add<Tfm_YCard>("Tfm_YCard");
    add<Tfm_YCardEdit>("Tfm_YCardEdit");
    add<Tfm_CZJL>("Tfm_CZJL");
    add<Tfm_CZJLEdit>("Tfm_CZJLEdit");
    add<Tfm_ETC>("Tfm_ETC");
    add<Tfm_ETCEdit>("Tfm_ETCEdit");
    add<Tfm_ETCCZJL>("Tfm_ETCCZJL");
    add<Tfm_ETCCZJLEdit>("Tfm_ETCCZJLEdit");
}
