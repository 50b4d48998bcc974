// oxml: the command-line face of the component. "oxml COMMAND ARGS..." runs
// one of the commands registered by the cmd_*.cpp files; "oxml --help" lists
// them, "oxml help COMMAND" and "oxml COMMAND --help" describe one, and
// "oxml --version" says which oxml this is.
#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"
#include "help_texts.h"
#include "temporary_files.h"

#ifndef ORVALEX_VERSION
#define ORVALEX_VERSION "unknown"
#endif

namespace {
bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

int unknownCommand(const std::string& name) {
    std::fprintf(stderr, "oxml: unknown command '%s' (oxml --help lists the commands)\n",
                 name.c_str());
    return kExitUsage;
}

// Standard output's errors (a full disk) count: the work did not arrive.
int finish(int code) {
    if (std::fflush(stdout) != 0 && code == kExitSuccess) {
        std::perror("oxml: standard output");
        return kExitFailure;
    }
    return code;
}
}  // namespace

int main(int argc, char** argv) {
    installTemporaryFileHandlers();
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        printToolHelp(stderr);
        return kExitUsage;
    }
    const std::string first = args.front();
    if (isHelp(first) || first == "help") {
        if (args.size() == 1) {
            printToolHelp(stdout);
            return finish(kExitSuccess);
        }
        if (first != "help" || args.size() > 2) {
            std::fprintf(stderr, "oxml: %s takes at most one COMMAND\n", first.c_str());
            return kExitUsage;
        }
        if (!printCommandHelp(args[1], stdout)) return unknownCommand(args[1]);
        return finish(kExitSuccess);
    }
    if (first == "--version" || first == "-V") {
        if (args.size() > 1) {
            std::fprintf(stderr, "oxml: --version takes no arguments\n");
            return kExitUsage;
        }
        std::printf("oxml %s (OrvalexXml)\n", ORVALEX_VERSION);
        return finish(kExitSuccess);
    }
    const Command* command = findCommand(first);
    if (!command) return unknownCommand(first);
    args.erase(args.begin());
    for (const std::string& arg : args) {
        if (arg == "--") break;
        if (isHelp(arg)) {
            printCommandHelp(command->name, stdout);
            return finish(kExitSuccess);
        }
    }
    return finish(command->run(args));
}
