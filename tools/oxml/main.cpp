// oxml: the command-line face of the component. "oxml COMMAND ARGS..." runs
// one of the commands registered by the cmd_*.cpp files; "oxml --help" lists
// them.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace {
void printHelp(FILE* out) {
    std::fprintf(out, "usage: oxml COMMAND [OPTIONS] ARGS...\n\ncommands:\n");
    for (const Command* command : allCommands()) {
        std::fprintf(out, "  oxml %s\n      %s\n", command->synopsis, command->summary);
    }
    std::fprintf(out, "\n  oxml --help\n      show this list\n");
}

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h" || arg == "help";
}
}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printHelp(stderr);
        return 2;
    }
    if (isHelp(args.front())) {
        printHelp(stdout);
        return 0;
    }
    const Command* command = findCommand(args.front());
    if (!command) {
        std::fprintf(stderr, "oxml: unknown command '%s' (oxml --help lists the commands)\n",
                     args.front().c_str());
        return 2;
    }
    args.erase(args.begin());
    if (args.size() == 1 && (args.front() == "--help" || args.front() == "-h")) {
        std::printf("usage: oxml %s\n    %s\n", command->synopsis, command->summary);
        return 0;
    }
    return command->run(args);
}
