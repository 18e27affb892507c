/*
 * Gives the window registry one factory for each window listed below, keyed by the form's class
 * name.
 */
#include "client/boards/BoardWindows.h"

#include "client/boards/Tfm_Analytics.h"
#include "client/boards/Tfm_CarStatus.h"
#include "client/boards/Tfm_Navigate.h"
#include "client/boards/Tfm_Note.h"
#include "client/boards/Tfm_ReportCenter.h"
#include "client/boards/Tfm_UpReport.h"
#include "client/framework/WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    // T is fixed at compile time, so the lambda captures nothing; the stated return type turns
    // each T* into a Tfm_BaseForm*.
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerBoardWindows() {
    add<Tfm_ReportCenter>("Tfm_ReportCenter");
    add<Tfm_UpReport>("Tfm_UpReport");
    add<Tfm_Note>("Tfm_Note");
    add<Tfm_CarStatus>("Tfm_CarStatus");
    add<Tfm_Navigate>("Tfm_Navigate");
    add<Tfm_Analytics>("Tfm_Analytics");
}
