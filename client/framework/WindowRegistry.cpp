/*
 * Maps window class names to the factories that modules register, and holds the pointer through
 * which other windows reach the main window.
 */
#include "client/framework/WindowRegistry.h"

#include "client/framework/Tfm_BaseForm.h"

#include <QHash>

namespace Windows {
namespace {
QHash<QString, Factory>& factories() {
    // Created on first use, so registering does not depend on the order of static initialisation.
    static QHash<QString, Factory> f;
    return f;
}
Host* g_host = nullptr;
}  // namespace

void registerWindow(const QString& className, Factory factory) {
    // A name registered twice keeps the later factory.
    factories().insert(className, std::move(factory));
}

bool isAvailable(const QString& className) {
    return factories().contains(className);
}

QStringList registeredClasses() {
    QStringList names = factories().keys();
    names.sort();
    return names;
}

Tfm_BaseForm* create(const QString& className, QWidget* parent) {
    const auto it = factories().constFind(className);
    if (it == factories().constEnd())
        return nullptr;
    return it.value()(parent);
}

void setHost(Host* h) {
    g_host = h;
}

Host* host() {
    return g_host;
}

}  // namespace Windows
