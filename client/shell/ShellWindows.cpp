#include "client/shell/ShellWindows.h"

#include "client/audit/AuditWindows.h"
#include "client/boards/BoardWindows.h"
#include "client/dispatch/DispatchWindows.h"
#include "client/fleet/FleetWindows.h"
#include "client/imports/ImportWindows.h"
#include "client/masterdata/MasterDataWindows.h"
#include "client/messaging/MessagingWindows.h"
#include "client/records/RecordsWindows.h"

// Declared by hand to match the definition in SettingsWindows.cpp; a differing signature would
// fail at link time.
void registerSettingsWindows();

void registerClientWindows() {
    registerSettingsWindows();
    registerMasterDataWindows();
    registerFleetWindows();
    registerBoardWindows();
    registerMessagingWindows();
    registerDispatchWindows();
    registerRecordsWindows();
    registerImportWindows();
    registerAuditWindows();
    // Each module adds its windows here as it lands.
}
