// Parsing and running registrar scripts.
#include "com/registration_script.h"

#include <winreg.h>

#include <cstdlib>
#include <cstring>

namespace {

using OleString = std::basic_string<OLECHAR>;

constexpr size_t kMaxDepth = 16;  // scripts nest a few levels; deeper is malformed

// For Bad, text holds the error message instead of script text.
struct Token {
    enum Kind { End, Open, Close, Equals, Word, Quoted, Bad } kind;
    std::string text;
};

// Cuts the script into tokens on demand. It keeps a reference to the text, which must outlive it,
// and m_at is its only state, so restoring m_at is enough to step back.
class Tokenizer {
  public:
    explicit Tokenizer(const std::string& text) : m_text(text) {}

    // In a search by strchr the terminator counts as part of the set, so a zero byte in the script
    // is skipped like white space.
    Token next() {
        while (m_at < m_text.size() && std::strchr(" \t\r\n", m_text[m_at])) ++m_at;
        if (m_at >= m_text.size()) return {Token::End, ""};
        const char c = m_text[m_at];
        if (c == '\'') {
            std::string out;
            ++m_at;
            while (m_at < m_text.size()) {
                if (m_text[m_at] == '\'') {
                    // A doubled quote stands for one and does not end the text: 'it''s' reads as
                    // it's.
                    if (m_at + 1 < m_text.size() && m_text[m_at + 1] == '\'') {
                        out += '\'';
                        m_at += 2;
                        continue;
                    }
                    ++m_at;
                    return {Token::Quoted, out};
                }
                out += m_text[m_at++];
            }
            return {Token::Bad, "unterminated quoted text"};
        }
        // Tokens are separated by white space, so a key named {GUID} is a
        // word, and a lone brace or '=' is punctuation.
        const size_t start = m_at;
        while (m_at < m_text.size() && !std::strchr(" \t\r\n'", m_text[m_at])) ++m_at;
        // A quote also ends a word, but '=' does not: Name='x' gives the word Name= and then the
        // quoted x, so an assignment needs white space before its '='. The word is never empty,
        // since white space and quotes were dealt with above.
        const std::string word = m_text.substr(start, m_at - start);
        if (word == "{") return {Token::Open, word};
        if (word == "}") return {Token::Close, word};
        if (word == "=") return {Token::Equals, word};
        return {Token::Word, word};
    }

    Token peek() {
        const size_t at = m_at;
        Token t = next();
        m_at = at;
        return t;
    }

  private:
    const std::string& m_text;
    size_t m_at = 0;
};

// Compares without regard to ASCII case. Only bare words match, so a key whose name is a keyword
// can still be written in quotes: 'Delete' is a name, Delete a modifier.
bool isKeyword(const Token& t, const char* word) {
    if (t.kind != Token::Word || t.text.size() != std::strlen(word)) return false;
    for (size_t i = 0; i < t.text.size(); ++i) {
        char a = t.text[i], b = word[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

HKEY rootOf(const std::string& name) {
    struct RootName {
        const char* shortName;
        const char* longName;
        HKEY key;
    };
    const RootName roots[] = {{"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                              {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                              {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                              {"HKU", "HKEY_USERS", HKEY_USERS}};
    // Wrapped as a word so that isKeyword can compare it; hkcr is found as well as HKCR.
    const Token word{Token::Word, name};
    for (const RootName& r : roots) {
        if (isKeyword(word, r.shortName) || isKeyword(word, r.longName)) return r.key;
    }
    return nullptr;
}

// "s 'text'" or "d 'number'" (the quotes around a number are optional).
bool parseValue(Tokenizer& tokens, RegistrationScript::Value& value, std::string* error) {
    // Both tokens are consumed even when they do not fit. That does no harm because parse gives up
    // on false.
    const Token type = tokens.next();
    const Token data = tokens.next();
    if (isKeyword(type, "s") && data.kind == Token::Quoted) {
        value.type = REG_SZ;
        value.text = data.text;
        return true;
    }
    if (isKeyword(type, "d") && (data.kind == Token::Quoted || data.kind == Token::Word)) {
        char* end = nullptr;
        // Base 0 lets the prefix choose the notation: 16 and 0x10 both give 16, while 010 gives 8.
        // The end pointer must reach the terminator, so 12x is refused.
        const unsigned long n = std::strtoul(data.text.c_str(), &end, 0);
        if (!data.text.empty() && end && *end == 0 && n <= 0xFFFFFFFFul) {
            value.type = REG_DWORD;
            value.number = static_cast<DWORD>(n);
            return true;
        }
    }
    *error = "bad value after '=' (expected s 'text' or d number)";
    return false;
}

// Measures first, then converts. The length is passed explicitly, so no terminator is counted in
// the result. Empty input returns early because MultiByteToWideChar treats a length of zero as an
// error.
OleString utf16Of(const std::string& utf8) {
    OleString out;
    if (utf8.empty()) return out;
    const int n = static_cast<int>(utf8.size());
    const int units = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, nullptr, 0);
    if (units <= 0) return out;
    out.resize(static_cast<size_t>(units));
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), n, &out[0], units);
    return out;
}

// Copies the text piece by piece between percent signs. With the path C:\a.dll, "%MODULE%,1"
// becomes "C:\a.dll,1", "50%%" becomes "50%" and "%x" stays as it is. The inserted path is not
// scanned again, so a percent sign in it survives. Cutting at '%' cannot split a UTF-8 character,
// since that byte does not occur inside a longer sequence.
OleString substitute(const std::string& text, const OleString& modulePath) {
    OleString out;
    size_t at = 0;
    while (at < text.size()) {
        const size_t percent = text.find('%', at);
        if (percent == std::string::npos) {
            out += utf16Of(text.substr(at));
            break;
        }
        out += utf16Of(text.substr(at, percent - at));
        if (text.compare(percent, 8, "%MODULE%") == 0) {
            out += modulePath;
            at = percent + 8;
        } else if (text.compare(percent, 2, "%%") == 0) {
            out += OLECHAR('%');
            at = percent + 2;
        } else {
            out += OLECHAR('%');
            at = percent + 1;
        }
    }
    return out;
}

// Wraps a Win32 code so that FAILED recognizes it: 5 becomes 0x80070005.
HRESULT failure(LONG status) {
    return HRESULT_FROM_WIN32(static_cast<DWORD>(status));
}

bool missing(LONG status) {
    return status == ERROR_FILE_NOT_FOUND;
}

HRESULT setValue(HKEY key, const RegistrationScript::Value& v, const OleString& modulePath) {
    const OleString name = utf16Of(v.name);
    // A null name addresses the key's default value.
    const OLECHAR* valueName = v.name.empty() ? nullptr : name.c_str();
    LONG status;
    if (v.type == REG_DWORD) {
        status = RegSetValueExW(key, valueName, 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&v.number), sizeof v.number);
    } else {
        const OleString text = substitute(v.text, modulePath);
        status =
            RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(OLECHAR)));
    }
    return status == ERROR_SUCCESS ? S_OK : failure(status);
}

// Creates or opens the key, sets its values, then does the same for its children beneath the new
// handle. An existing key keeps values the script does not mention unless ForceRemove cleared it
// first. NoRemove has no effect here.
HRESULT registerKey(HKEY parent, const RegistrationScript::Key& key, const OleString& modulePath) {
    const OleString name = utf16Of(key.name);
    if (key.deleteOnly || key.forceRemove) {
        const LONG status = RegDeleteTreeW(parent, name.c_str());
        // On a first registration there is no old tree, so a missing key is accepted.
        if (status != ERROR_SUCCESS && !missing(status)) return failure(status);
        if (key.deleteOnly) return S_OK;
    }
    HKEY handle = nullptr;
    const LONG status = RegCreateKeyExW(parent, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                        KEY_READ | KEY_WRITE, nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) return failure(status);
    HRESULT hr = S_OK;
    for (const RegistrationScript::Value& v : key.values) {
        // After a failure the loops run on without doing anything, rather than returning, so that
        // the handle is closed below.
        if (SUCCEEDED(hr)) hr = setValue(handle, v, modulePath);
    }
    for (const RegistrationScript::Key& child : key.children) {
        if (SUCCEEDED(hr)) hr = registerKey(handle, child, modulePath);
    }
    RegCloseKey(handle);
    return hr;
}

// Removes the whole tree of an ordinary key, including entries the script never wrote. Only a
// NoRemove key is opened and walked, because its children may still have to go.
HRESULT unregisterKey(HKEY parent, const RegistrationScript::Key& key) {
    const OleString name = utf16Of(key.name);
    // Registration already deleted this key and created nothing in its place.
    if (key.deleteOnly) return S_OK;
    if (!key.noRemove) {
        const LONG status = RegDeleteTreeW(parent, name.c_str());
        return status == ERROR_SUCCESS || missing(status) ? S_OK : failure(status);
    }
    HKEY handle = nullptr;
    LONG status = RegOpenKeyExW(parent, name.c_str(), 0, KEY_ALL_ACCESS, &handle);
    // Without the parent there can be no values or children left to remove.
    if (missing(status)) return S_OK;
    if (status != ERROR_SUCCESS) return failure(status);
    HRESULT hr = S_OK;
    for (const RegistrationScript::Value& v : key.values) {
        // The default value of a NoRemove key stays, even if the script set it.
        if (v.name.empty() || FAILED(hr)) continue;
        status = RegDeleteValueW(handle, utf16Of(v.name).c_str());
        if (status != ERROR_SUCCESS && !missing(status)) hr = failure(status);
    }
    for (const RegistrationScript::Key& child : key.children) {
        if (SUCCEEDED(hr)) hr = unregisterKey(handle, child);
    }
    RegCloseKey(handle);
    return hr;
}

}  // namespace

// Reads the script in one loop with a stack of open keys instead of recursion. Each pass handles a
// root, a closing brace, a value or a key, and attaches the result to the key on top of the stack.
// The script comes back only if the text ends with the stack empty; any error returns null and
// discards what was built.
std::unique_ptr<RegistrationScript> RegistrationScript::parse(const std::string& text,
                                                              std::string* error) {
    std::string ignored;
    if (!error) error = &ignored;
    auto script = std::make_unique<RegistrationScript>();
    Tokenizer tokens(text);
    // The keys whose bodies are open; the bottom one is the current root's.
    std::vector<Key*> open;
    while (true) {
        Token t = tokens.next();
        if (t.kind == Token::Bad) {
            *error = t.text;
            return nullptr;
        }
        if (open.empty()) {  // between roots
            if (t.kind == Token::End) return script;
            HKEY root = t.kind == Token::Word ? rootOf(t.text) : nullptr;
            // The order matters: the next token is taken only after the root was recognized.
            if (!root || tokens.next().kind != Token::Open) {
                *error = "expected a root key and '{', found '" + t.text + "'";
                return nullptr;
            }
            script->m_roots.push_back(Root{root, Key{}});
            script->m_roots.back().key.noRemove = true;
            // Adding a root may move the earlier ones in memory. The pointer stays good because
            // roots are added only while the stack is empty.
            open.push_back(&script->m_roots.back().key);
            continue;
        }
        if (t.kind == Token::Close) {
            open.pop_back();
            continue;
        }
        // Values belong to keys, so directly inside a root the word val is read as a key name.
        if (isKeyword(t, "val") && open.size() > 1) {
            Value value;
            const Token name = tokens.next();
            if ((name.kind != Token::Word && name.kind != Token::Quoted) ||
                tokens.next().kind != Token::Equals) {
                *error = "expected a value name and '=' after 'val'";
                return nullptr;
            }
            value.name = name.text;
            if (!parseValue(tokens, value, error)) return nullptr;
            open.back()->values.push_back(value);
            continue;
        }
        // At most one modifier is read. In "NoRemove Delete X" the key is named Delete, and X
        // starts another key.
        Key key;
        if (isKeyword(t, "ForceRemove")) {
            key.forceRemove = true;
            t = tokens.next();
        } else if (isKeyword(t, "NoRemove")) {
            key.noRemove = true;
            t = tokens.next();
        } else if (isKeyword(t, "Delete")) {
            key.deleteOnly = true;
            t = tokens.next();
        }
        if (t.kind != Token::Word && t.kind != Token::Quoted) {
            *error = t.kind == Token::End ? "unexpected end of script"
                                          : "expected a key name, found '" + t.text + "'";
            return nullptr;
        }
        key.name = t.text;
        // Only a look ahead, because a key may also be followed by its body, a sibling or the
        // closing brace. The value's name stays empty, which marks the default value.
        if (tokens.peek().kind == Token::Equals) {
            tokens.next();
            Value value;
            if (!parseValue(tokens, value, error)) return nullptr;
            key.values.push_back(value);
        }
        Key* parent = open.back();
        // This may move the siblings in memory, but their bodies are closed and the stack points
        // only to ancestors, so no stored pointer goes stale.
        parent->children.push_back(std::move(key));
        if (tokens.peek().kind == Token::Open) {
            tokens.next();
            // The root takes one place on the stack, so sixteen levels of key bodies fit below it
            // and the seventeenth is refused. This also bounds the recursion of registerKey and
            // unregisterKey.
            if (open.size() > kMaxDepth) {
                *error = "keys nested too deeply";
                return nullptr;
            }
            open.push_back(&parent->children.back());
        }
    }
}

// Starts at the children of each root, since the root itself is a predefined handle that is
// neither created nor closed. Keys written before a failure stay; nothing is rolled back.
HRESULT RegistrationScript::registerKeys(const OleString& modulePath) const {
    for (const Root& root : m_roots) {
        for (const Key& key : root.key.children) {
            const HRESULT hr = registerKey(root.hkey, key, modulePath);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}

// Goes through the keys in the same order as registering. Running it twice is harmless, because
// missing keys count as removed.
HRESULT RegistrationScript::unregisterKeys() const {
    for (const Root& root : m_roots) {
        for (const Key& key : root.key.children) {
            const HRESULT hr = unregisterKey(root.hkey, key);
            if (FAILED(hr)) return hr;
        }
    }
    return S_OK;
}
