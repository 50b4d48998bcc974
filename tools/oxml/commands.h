// The commands of oxml. Each command lives in a file of its own (cmd_NAME.cpp)
// that names it with a Command and registers it with one static
// RegisterCommand; its synopsis and help come from help_texts.inc. main()
// finds it by name and runs it with the arguments that follow the name. A
// command returns the process exit code: 0 on success, 1 when its work
// failed, 2 for a usage error.
#pragma once

#include <string>
#include <vector>

constexpr int kExitSuccess = 0;
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

struct Command {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

// Registers command at start-up (one static instance per command file).
struct RegisterCommand {
    explicit RegisterCommand(const Command& command);
};

// Every registered command, in name order.
std::vector<const Command*> allCommands();
// The command with that name, or null.
const Command* findCommand(const std::string& name);

// Prints "oxml: COMMAND: message" and the command's usage to standard
// error; returns kExitUsage.
int usageError(const Command& command, const std::string& message);
