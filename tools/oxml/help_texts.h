// The help texts of oxml (help_texts.inc, the same source the manual page
// and the bash completion are made from): the synopsis and summary of each
// command for the command table, and the printed help of the tool and of
// each command.
#pragma once

#include <cstdio>
#include <string>

// The synopsis ("show [--autofix] [--validate] FILE") and one-line summary
// of the named command; "" for a name the texts do not hold.
const char* commandSynopsis(const std::string& name);
const char* commandSummary(const std::string& name);

// "oxml --help": the usage line, the commands, the common options and the exit codes.
void printToolHelp(FILE* out);
// "oxml help COMMAND", "oxml COMMAND --help": false for a name the texts do not hold.
bool printCommandHelp(const std::string& name, FILE* out);
