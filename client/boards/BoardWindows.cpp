/*
 * Enters each board window in the window registry under its class name, paired with a factory that
 * creates the form on the given parent only when it is called.
 */
#include "BoardWindows.h"

#include "Tfm_CarStatus.h"
#include "Tfm_Navigate.h"
#include "Tfm_Note.h"
#include "Tfm_ReportCenter.h"
#include "Tfm_UpReport.h"
#include "WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerBoardWindows() {
    add<Tfm_ReportCenter>("Tfm_ReportCenter");
    add<Tfm_UpReport>("Tfm_UpReport");
    add<Tfm_Note>("Tfm_Note");
    add<Tfm_CarStatus>("Tfm_CarStatus");
    add<Tfm_Navigate>("Tfm_Navigate");
}
