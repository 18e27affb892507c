/*
 * Spreads one start-up call over the registration function of each module, which runClient does
 * before it opens the login.
 */
#include "ShellWindows.h"

#include "BoardWindows.h"
#include "DispatchWindows.h"
#include "FleetWindows.h"
#include "ImportWindows.h"
#include "MasterDataWindows.h"
#include "MessagingWindows.h"
#include "RecordsWindows.h"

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
    // Each module adds its windows here as it lands.
}
