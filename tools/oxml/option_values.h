// OptionValues: a command's arguments split into flags ("--zip"), options
// that take a value ("--tag T" or "--tag=T") and operands. Every command
// also takes -o/--output FILE and -v/--verbose (which switches the verbose
// diagnostics on as it is read). "--" ends the options; "-" is an operand
// (standard input or output). An unknown option, an option given twice and
// an option without its value are errors.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

class OptionValues {
  public:
    // False (with error() set) when the arguments do not fit.
    bool parse(const std::vector<std::string>& args, const std::vector<const char*>& flags,
               const std::vector<const char*>& valued);

    bool has(const std::string& name) const {
        return m_flags.count(name) != 0 || m_values.count(name) != 0;
    }
    // The option's value, or null when it was not given.
    const std::string* value(const std::string& name) const;
    // The value of --output, or "" (standard output).
    std::string output() const;
    const std::vector<std::string>& operands() const { return m_operands; }
    const std::string& error() const { return m_error; }

  private:
    std::set<std::string> m_flags;
    std::map<std::string, std::string> m_values;
    std::vector<std::string> m_operands;
    std::string m_error;
};
