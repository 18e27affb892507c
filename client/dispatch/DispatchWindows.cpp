/*
 * Maps each dispatch window's class name to a function that creates it, so that other code can
 * open a window knowing only its name.
 */
#include "client/dispatch/DispatchWindows.h"

#include "client/dispatch/Tfm_CCGL.h"
#include "client/dispatch/Tfm_CCGLEdit.h"
#include "client/dispatch/Tfm_CCGLEditSC.h"
#include "client/dispatch/Tfm_CCGLFilter.h"
#include "client/dispatch/Tfm_CCGLView.h"
#include "client/dispatch/Tfm_CCSMS.h"
#include "client/dispatch/Tfm_UseDJ.h"
#include "client/dispatch/Tfm_UseDJList.h"
#include "client/framework/WindowRegistry.h"

namespace {
// T must derive from Tfm_BaseForm and accept a parent widget. Nothing is created at registration;
// each call of the stored function makes a new window, owned by the parent if one is given.
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerDispatchWindows() {
    add<Tfm_CCGL>("Tfm_CCGL");
    add<Tfm_CCGLEdit>("Tfm_CCGLEdit");
    add<Tfm_CCGLEditSC>("Tfm_CCGLEditSC");
    add<Tfm_CCGLFilter>("Tfm_CCGLFilter");
    add<Tfm_CCGLView>("Tfm_CCGLView");
    add<Tfm_CCSMSSJ>("Tfm_CCSMSSJ");
    add<Tfm_CCSMSYCR>("Tfm_CCSMSYCR");
    add<Tfm_UseDJ>("Tfm_UseDJ");
    add<Tfm_UseDJList>("Tfm_UseDJList");
}
