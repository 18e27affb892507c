#pragma once

// Registers the operation log's window ("操作日志") with the window registry.
void registerAuditWindows();
