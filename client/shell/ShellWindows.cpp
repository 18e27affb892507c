#include "ShellWindows.h"

#include "BoardWindows.h"
#include "FleetWindows.h"
#include "MasterDataWindows.h"

void registerSettingsWindows();

void registerClientWindows() {
    registerSettingsWindows();
    registerMasterDataWindows();
    registerFleetWindows();
    registerBoardWindows();
    // Each module adds its windows here as it lands.
}
