/*
 * Declares the import windows as thin subclasses of Tfm_BaseInport that differ only in the kind
 * name they pass to it. registerImportWindows() has to run before the registry can create them.
 */
#pragma once
#include "client/imports/Tfm_BaseInport.h"

// The ten spreadsheet import windows, each opened by the "批量导入" command of its list.
#define JY_IMPORT_WINDOW(Class, Kind)                                                   \
    class Class : public Tfm_BaseInport {                                               \
    public:                                                                             \
        explicit Class(QWidget* parent = nullptr) : Tfm_BaseInport(QStringLiteral(Kind), parent) {} \
    };

// The kind name must be one imp::kindByName() knows, because the base constructor dereferences the
// result at once.
JY_IMPORT_WINDOW(Tfm_CarInport, "vehicle")
JY_IMPORT_WINDOW(Tfm_DriverInport, "staff")
JY_IMPORT_WINDOW(Tfm_DicInport, "dictionary")
JY_IMPORT_WINDOW(Tfm_UseInport, "request")
JY_IMPORT_WINDOW(Tfm_JYInport, "fuel")
JY_IMPORT_WINDOW(Tfm_FeeInport, "fee")
JY_IMPORT_WINDOW(Tfm_NJInport, "inspection")
JY_IMPORT_WINDOW(Tfm_BXInport, "insurance")
JY_IMPORT_WINDOW(Tfm_WXGLInport, "maintenance")
JY_IMPORT_WINDOW(Tfm_SRInport, "income")

#undef JY_IMPORT_WINDOW

void registerImportWindows();
