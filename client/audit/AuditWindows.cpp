/*
 * Registers a factory lambda under the form's name; each call builds a new form.
 */
#include "client/audit/AuditWindows.h"

#include "client/audit/Tfm_OperLog.h"
#include "client/framework/WindowRegistry.h"

void registerAuditWindows() {
    Windows::registerWindow(QStringLiteral("Tfm_OperLog"), [](QWidget* parent) -> Tfm_BaseForm* { return new Tfm_OperLog(parent); });
}
