#pragma once

// Registers the windows of the message queues with the window registry.
void registerMessagingWindows();
