#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The commands of a vehicle on the status board (its context menu): the right each needs,
// the vehicle states it is offered for, and the window it opens by class name.
namespace Board {

struct VehicleCommand {
    enum Opens {
        NewForVehicle,  // a new record of the window for this vehicle
        OpenTrip,       // the vehicle's open trip (the return)
        OpenVisit,      // the vehicle's open workshop visit (the pick-up)
        VehicleRecord,  // the vehicle's own record, read-only
    };
    QString id;       // object name of the menu item
    QString caption;  // as the menu shows it
    QString right;
    QStringList states;  // empty: any state
    QString windowClass;
    Opens opens = NewForVehicle;
    QString notFound;             // OpenTrip / OpenVisit: the text when there is none

    // Whether the command is offered for a vehicle of this status (any status that is none of
    // "可用", "出车", "维修" counts as "其它").
    bool enabledFor(const QString& status) const;
};

const QList<VehicleCommand>& vehicleCommands();
const VehicleCommand* vehicleCommand(const QString& id);

}  // namespace Board
