#pragma once
// Registers the windows of the status boards and the report centre.
void registerBoardWindows();
