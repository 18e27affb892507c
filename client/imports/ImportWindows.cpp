/*
 * Registers a factory for each import window under its class name, so the registry can create it
 * from that text alone.
 */
#include "client/imports/ImportWindows.h"

#include "client/imports/ImportJob.h"
#include "client/framework/WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    // T is fixed by the template, so the lambda captures nothing; each call returns a new window.
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerImportWindows() {
    add<Tfm_CarInport>("Tfm_CarInport");
    add<Tfm_DriverInport>("Tfm_DriverInport");
    add<Tfm_DicInport>("Tfm_DicInport");
    add<Tfm_UseInport>("Tfm_UseInport");
    add<Tfm_JYInport>("Tfm_JYInport");
    add<Tfm_FeeInport>("Tfm_FeeInport");
    add<Tfm_NJInport>("Tfm_NJInport");
    add<Tfm_BXInport>("Tfm_BXInport");
    add<Tfm_WXGLInport>("Tfm_WXGLInport");
    add<Tfm_SRInport>("Tfm_SRInport");
}
