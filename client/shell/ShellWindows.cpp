#include "ShellWindows.h"

#include "MasterDataWindows.h"

void registerSettingsWindows();

void registerClientWindows() {
    registerSettingsWindows();
    registerMasterDataWindows();
    // Each module adds its windows here as it lands.
}
