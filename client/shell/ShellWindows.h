#pragma once
// Registers every window class of the client with the window registry.
void registerClientWindows();
