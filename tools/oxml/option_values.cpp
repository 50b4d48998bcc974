/*
 * Sorts arguments into flags, values and operands in one pass from left to right, storing options
 * under their long names, and stops at the first error. Results add to what the object already
 * holds, so each command line needs a fresh one. The accessors read those collections afterwards.
 */
#include "option_values.h"

#include "diagnostics.h"

namespace {
bool listed(const std::string& arg, const std::vector<const char*>& names) {
    for (const char* name : names) {
        if (arg == name) return true;
    }
    return false;
}

// The long name of a short option every command takes.
std::string longName(const std::string& arg) {
    if (arg == "-o") return "--output";
    if (arg == "-v") return "--verbose";
    return arg;
}
}  // namespace

bool OptionValues::parse(const std::vector<std::string>& args,
                         const std::vector<const char*>& flagNames,
                         const std::vector<const char*>& valuedNames) {
    std::vector<const char*> flags = flagNames, valued = valuedNames;
    flags.push_back("--verbose");
    valued.push_back("--output");
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& given = args[i];
        // "-" and an empty argument are shorter than 2, so they count as operands.
        if (optionsEnded || given.size() < 2 || given[0] != '-') {
            m_operands.push_back(given);
            continue;
        }
        if (given == "--") {
            optionsEnded = true;
            continue;
        }
        std::string arg = longName(given);
        std::string inlineValue;
        bool hasInline = false;
        // The first '=' splits, so --tag=a=b gives the value a=b. Only long options are split:
        // -o=x stays whole and is unknown.
        const size_t eq = arg.find('=');
        if (arg.compare(0, 2, "--") == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        if (listed(arg, flags) && !hasInline) {
            // Short and long forms share one name by now, so -v together with --verbose is caught
            // as given twice.
            if (!m_flags.insert(arg).second) {
                m_error = arg + " is given twice";
                return false;
            }
            if (arg == "--verbose") setVerbose(true);
        } else if (listed(arg, valued)) {
            if (!hasInline && i + 1 >= args.size()) {
                m_error = arg + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like, so in "--tag --" the value is
            // "--" and the options do not end there.
            if (!m_values.emplace(arg, hasInline ? inlineValue : args[++i]).second) {
                m_error = arg + " is given twice";
                return false;
            }
        } else if (listed(arg, flags)) {
            // Bare flags were handled above, so this one came with '='.
            m_error = arg + " takes no value";
            return false;
        } else {
            // Only the name: whatever follows '=' may be a secret typed by mistake.
            m_error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

const std::string* OptionValues::value(const std::string& name) const {
    auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}

std::string OptionValues::output() const {
    const std::string* path = value("--output");
    return path ? *path : "";
}
