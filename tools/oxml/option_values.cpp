#include "option_values.h"

namespace {
bool listed(const std::string& arg, const std::vector<const char*>& names) {
    for (const char* name : names) {
        if (arg == name) return true;
    }
    return false;
}
}  // namespace

bool OptionValues::parse(const std::vector<std::string>& args,
                         const std::vector<const char*>& flags,
                         const std::vector<const char*>& valued) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            m_operands.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (listed(arg, flags)) {
            if (!m_flags.insert(arg).second) {
                m_error = arg + " is given twice";
                return false;
            }
        } else if (listed(arg, valued)) {
            if (i + 1 >= args.size()) {
                m_error = arg + " needs a value";
                return false;
            }
            if (!m_values.emplace(arg, args[++i]).second) {
                m_error = arg + " is given twice";
                return false;
            }
        } else {
            // Only the name: whatever follows '=' may be a secret typed by mistake.
            m_error = "unknown option " + arg.substr(0, arg.find('='));
            return false;
        }
    }
    return true;
}

const std::string* OptionValues::value(const std::string& name) const {
    auto found = m_values.find(name);
    return found == m_values.end() ? nullptr : &found->second;
}
