/*
 * Registers a factory for each messaging window under its class name; the editor names must equal
 * what the lists return from editorClass, or the lookup would miss them.
 */
#include "client/messaging/MessagingWindows.h"

#include "client/messaging/Tfm_SMS.h"
#include "client/messaging/Tfm_TSGL.h"
#include "client/framework/WindowRegistry.h"

namespace {
template <typename T>
void add(const char* name) {
    Windows::registerWindow(QString::fromLatin1(name), [](QWidget* parent) -> Tfm_BaseForm* { return new T(parent); });
}
}  // namespace

void registerMessagingWindows() {
    add<Tfm_SMS>("Tfm_SMS");
    add<Tfm_SMSEdit>("Tfm_SMSEdit");
    add<Tfm_TSGL>("Tfm_TSGL");
    add<Tfm_TSGLEdit>("Tfm_TSGLEdit");
}
