#pragma once
// Finding and stopping running programs by the file name of their executable.
// The process list is read from /proc; a process is known by the full path of its
// executable (the link /proc/<pid>/exe) and by the file-name part of that path.
#include <chrono>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace dbhalt {

struct Process {
    pid_t pid = 0;
    unsigned long long startTime = 0;  // field 22 of /proc/<pid>/stat: tells a reused pid apart
    std::string image;                 // full path of the executable
};

// Every process whose executable can be read, except this program itself.
std::vector<Process> runningProcesses();

// Upper case as the names are compared: letters of any script, UTF-8 in and out;
// bytes that are not valid UTF-8 keep their value (ASCII letters still upper-cased).
std::string upper(std::string_view text);

// The file-name part of a path.
std::string_view fileName(std::string_view path);

// True when the image or its file-name part equals one of the wanted names (already upper case).
bool matches(const Process& process, const std::vector<std::string>& wantedUpper);

// Stops every process whose image or file name equals one of the names (any case).
// Processes that cannot be stopped (gone already, not ours) are skipped.
// Returns when every stopped process has ended, or after the timeout.
void stopAll(const std::vector<std::string>& names,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));

// The name sets stopped for a command-line argument, in order: each set is stopped and
// gone before the next one is looked for.
std::vector<std::vector<std::string>> nameSetsFor(std::string_view argument);

}  // namespace dbhalt
