#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "help_texts.h"

namespace {
// Created on first use, so that registration from any file's static
// initialisation finds it.
std::vector<const Command*>& registry() {
    static std::vector<const Command*> commands;
    return commands;
}
}  // namespace

RegisterCommand::RegisterCommand(const Command& command) {
    registry().push_back(&command);
}

std::vector<const Command*> allCommands() {
    std::vector<const Command*> sorted = registry();
    std::sort(sorted.begin(), sorted.end(),
              [](const Command* a, const Command* b) { return std::strcmp(a->name, b->name) < 0; });
    return sorted;
}

const Command* findCommand(const std::string& name) {
    for (const Command* command : registry()) {
        if (name == command->name) return command;
    }
    return nullptr;
}

int usageError(const Command& command, const std::string& message) {
    // "oxml: show needs exactly one FILE", "oxml: show: unknown option --x".
    const std::string name = command.name;
    const bool named = message.compare(0, name.size() + 1, name + " ") == 0;
    std::fprintf(stderr, "oxml: %s%s%s\nusage: oxml %s\n(oxml help %s tells more)\n",
                 named ? "" : command.name, named ? "" : ": ", message.c_str(),
                 commandSynopsis(command.name), command.name);
    return kExitUsage;
}
