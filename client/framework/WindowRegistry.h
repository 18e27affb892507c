#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

class QWidget;
class Tfm_BaseForm;

// Windows are created by class name ("Tfm_Car", "Tfm_CarEdit") through factories that each
// module registers at start-up, so modules never include each other.
namespace Windows {

using Factory = std::function<Tfm_BaseForm*(QWidget* parent)>;

void registerWindow(const QString& className, Factory factory);
bool isAvailable(const QString& className);
// The class names of every registered window, sorted.
QStringList registeredClasses();
// A new window of that class, or nullptr when no module provides it.
Tfm_BaseForm* create(const QString& className, QWidget* parent = nullptr);

// The main window hosts list windows in tabs; other windows reach them through it.
class Host {
public:
    virtual ~Host() = default;
    // Opens (or activates) the tab `tabName` hosting a window of `className`; returns the
    // window, or nullptr when it could not be created.
    virtual Tfm_BaseForm* openTab(const QString& tabName, const QString& caption, const QString& className) = 0;
    // The list window named `formName` on tab `tabName`, if that tab is open.
    virtual Tfm_BaseForm* findTabWindow(const QString& tabName, const QString& formName) = 0;
    // Runs a command of the main window by its id ("act_UseDJList", "act_Note") with its
    // rights check, as its button would.
    virtual void runCommand(const QString& commandId) { Q_UNUSED(commandId); }
};
void setHost(Host* host);
Host* host();

}  // namespace Windows
