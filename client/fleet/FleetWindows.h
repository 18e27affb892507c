#pragma once
// Registers the windows of the vehicle and staff registers and their group messages.
void registerFleetWindows();
