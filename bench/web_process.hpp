#pragma once
// The web process of a WebKitGTK program, read from /proc: the program starts it as a child (a
// sandbox launcher may stand between), and its resident memory is what a page's work costs.

#include <sys/types.h>

#include <vector>

namespace orvik::bench {

// The processes below `root` (children, their children, ...) whose name is the engine's web
// process.
std::vector<pid_t> web_processes_of(pid_t root);

// Resident memory in KiB of the process `pid`, or -1 when it cannot be read.
long rss_kib(pid_t pid);

// Resident memory in KiB of the largest web process below `root` (the one that holds the page:
// a spare one made ahead of time is far smaller), or -1 when there is none.
long web_process_rss_kib(pid_t root);

}  // namespace orvik::bench
