// CommandLine: a command's arguments split into the flags it knows
// ("--name") and the operands. "--" ends the flags; "-" is an operand
// (standard input). An unknown flag is an error.
#pragma once

#include <initializer_list>
#include <set>
#include <string>
#include <vector>

class CommandLine {
  public:
    // False (with error() set) for an unknown flag.
    bool parse(const std::vector<std::string>& args, std::initializer_list<const char*> knownFlags);

    bool has(const std::string& flag) const { return m_flags.count(flag) != 0; }
    const std::vector<std::string>& operands() const { return m_operands; }
    const std::string& error() const { return m_error; }

  private:
    std::set<std::string> m_flags;
    std::vector<std::string> m_operands;
    std::string m_error;
};
