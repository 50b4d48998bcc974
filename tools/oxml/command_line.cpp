/*
 * Splits the arguments in one pass, so flags may follow operands; parsing stops at the first
 * unknown one, keeping what was stored before it.
 */
#include "command_line.h"

bool CommandLine::parse(const std::vector<std::string>& args,
                        std::initializer_list<const char*> knownFlags) {
    bool flagsEnded = false;
    for (const std::string& arg : args) {
        // The size test also sends an empty argument here, before arg[0] is looked at.
        if (flagsEnded || arg.size() < 2 || arg[0] != '-') {
            m_operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            flagsEnded = true;
            continue;
        }
        bool known = false;
        for (const char* flag : knownFlags) known = known || arg == flag;
        if (!known) {
            m_error = "unknown option " + arg;
            return false;
        }
        m_flags.insert(arg);
    }
    return true;
}
