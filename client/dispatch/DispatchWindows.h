#pragma once

// Registers the windows of requests and dispatch with the window registry.
void registerDispatchWindows();
