/*
 * Reads /proc to find a program's engine web processes and their resident memory. `process_table`
 * takes one snapshot of every process's parent and name; `web_processes_of` walks that snapshot
 * down from a root through all its descendants and keeps those whose name marks a web process.
 * `web_process_rss_kib` then reads each one's resident memory through `rss_kib` and keeps the
 * largest.
 */
#include "web_process.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace orvik::bench {

namespace {

struct ProcessInfo {
  pid_t parent = 0;
  std::string name;
};

// Every process's parent and name, from /proc/PID/stat ("PID (NAME) STATE PPID ...", where the
// name may itself hold parentheses and spaces).
std::map<pid_t, ProcessInfo> process_table() {
  std::map<pid_t, ProcessInfo> table;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string name = entry.path().filename().string();
    // Only numeric entries are processes; entries such as "self" are skipped.
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; })) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    const auto open = line.find('(');
    // The last ")" is the name's end, so a name holding ")" still parses.
    const auto close = line.rfind(')');
    // After ")" come a space, the one-letter state and a space, so the parent's number starts at
    // close + 4.
    if (open == std::string::npos || close == std::string::npos || close + 4 > line.size()) continue;
    ProcessInfo info;
    info.name = line.substr(open + 1, close - open - 1);
    try {
      info.parent = static_cast<pid_t>(std::stol(line.substr(close + 4)));
    } catch (...) {
      continue;
    }
    table.emplace(static_cast<pid_t>(std::stol(name)), std::move(info));
  }
  return table;
}


}  // namespace

std::vector<pid_t> web_processes_of(pid_t root) {
  const auto table = process_table();
  std::vector<pid_t> found;
  std::vector<pid_t> frontier{root};
  while (!frontier.empty()) {
    const pid_t parent = frontier.back();
    frontier.pop_back();
    // Every child goes on the frontier, web process or not, so web processes below a sandbox
    // launcher are found too.
    for (const auto& [pid, info] : table) {
      if (info.parent != parent) continue;
      frontier.push_back(pid);
      // The kernel keeps 15 characters of a name: "WebKitWebProces".
      if (info.name.rfind("WebKitWebProces", 0) == 0) found.push_back(pid);
    }
  }
  return found;
}

long web_process_rss_kib(pid_t root) {
  long largest = -1;
  for (pid_t pid : web_processes_of(root)) largest = std::max(largest, rss_kib(pid));
  return largest;
}


// The VmRSS line reads like "VmRSS:   12345 kB"; `stol` skips the spaces and stops at the unit. A
// process that has gone gives -1.
long rss_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

}  // namespace orvik::bench
