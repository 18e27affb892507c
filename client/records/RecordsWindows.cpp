/*
 * Hands the window registry a factory for each list, editor and view of the operating records, so
 * that a window can be made from its class name given as text.
 */
#include "RecordsWindows.h"

#include "Tfm_BSJJL.h"
#include "Tfm_BXGL.h"
#include "Tfm_Fee.h"
#include "Tfm_JYGL.h"
#include "Tfm_NJGL.h"
#include "Tfm_SGCL.h"
#include "Tfm_SRGL.h"
#include "Tfm_WXGL.h"
#include "Tfm_WXGLEditQC.h"
#include "Tfm_WZGL.h"
#include "WindowRegistry.h"

namespace {
// T must derive from Tfm_BaseForm and accept a parent widget. The lambda creates nothing until it
// is called.
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

// The lists name their editors by the same text, as Tfm_BSJJL::editorClass() does with
// "Tfm_BSJJLEdit", so rename both together.
void registerRecordsWindows() {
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
