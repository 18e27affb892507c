#pragma once
#include <QString>

#include <optional>

// What an opener that knows a window only by its class name (the status board's commands, a
// reminder's editor) asks it to show. Typed, so that a misspelt option does not compile.
struct EditorOptions {
    enum Mode { View = 0, Add = 1, Edit = 2 };
    int mode = View;
    // The record to show; for a new record for a vehicle, the vehicle's key.
    QString recordKey = QStringLiteral("-1");
    // A new record for the vehicle recordKey with this plate.
    bool forVehicle = false;
    QString vehiclePlate;
    // The request form's approval mode (0 request, 1 decide, 10 look); unset keeps the form's own.
    std::optional<int> approval;
};
