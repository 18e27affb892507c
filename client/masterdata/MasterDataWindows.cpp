#include "MasterDataWindows.h"

#include "Tfm_Department.h"
#include "Tfm_Dictionary.h"
#include "WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerMasterDataWindows() {
    add<Tfm_Department>("Tfm_Department");
    add<Tfm_DepartmentEdit>("Tfm_DepartmentEdit");
    add<Tfm_Dictionary>("Tfm_Dictionary");
    add<Tfm_DictionaryEdit>("Tfm_DictionaryEdit");
}
