#pragma once
// Registers the windows of the master-data registers.
void registerMasterDataWindows();
