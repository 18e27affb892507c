#include "ShellWindows.h"

void registerClientWindows() {
    // Each module adds its windows here as it lands.
}
