/*
 * Enters the list, editor and view windows of the operating records in the window registry, each
 * under its class name as text, so that other code can open them by name without including their
 * headers.
 */
#include "client/records/RecordsWindows.h"

#include "client/records/Tfm_BSJJL.h"
#include "client/records/Tfm_BXGL.h"
#include "client/records/Tfm_Fee.h"
#include "client/records/Tfm_JYGL.h"
#include "client/records/Tfm_NJGL.h"
#include "client/records/Tfm_SGCL.h"
#include "client/records/Tfm_SRGL.h"
#include "client/records/Tfm_WXGL.h"
#include "client/records/Tfm_WXGLEditQC.h"
#include "client/records/Tfm_WZGL.h"
#include "client/framework/WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    // Nothing is built at registration; the function stored here creates a new window at each call
    // and hands it to the given parent.
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerRecordsWindows() {
    // The text must match the names used elsewhere: Tfm_BSJJL, for instance, returns
    // "Tfm_BSJJLEdit" as its editor class. The compiler does not compare the text with the type.
    add<Tfm_JYGL>("Tfm_JYGL");
    add<Tfm_JYGLEdit>("Tfm_JYGLEdit");
    add<Tfm_Fee>("Tfm_Fee");
    add<Tfm_FeeEdit>("Tfm_FeeEdit");
    add<Tfm_WZGL>("Tfm_WZGL");
    add<Tfm_WZGLEdit>("Tfm_WZGLEdit");
    add<Tfm_SGCL>("Tfm_SGCL");
    add<Tfm_SGCLEdit>("Tfm_SGCLEdit");
    add<Tfm_NJGL>("Tfm_NJGL");
    add<Tfm_NJGLEdit>("Tfm_NJGLEdit");
    add<Tfm_BXGL>("Tfm_BXGL");
    add<Tfm_BXGLEdit>("Tfm_BXGLEdit");
    add<Tfm_BSJJL>("Tfm_BSJJL");
    add<Tfm_BSJJLEdit>("Tfm_BSJJLEdit");
    add<Tfm_SRGL>("Tfm_SRGL");
    add<Tfm_SRGLEdit>("Tfm_SRGLEdit");
    add<Tfm_WXGL>("Tfm_WXGL");
    add<Tfm_WXGLEdit>("Tfm_WXGLEdit");
    add<Tfm_WXGLEditQC>("Tfm_WXGLEditQC");
    add<Tfm_WXGLView>("Tfm_WXGLView");
}
