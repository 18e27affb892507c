#pragma once

// Registers the windows of the operating records (fees, violations, accidents, inspections,
// insurance, leave, income) with the window registry.
void registerRecordsWindows();
