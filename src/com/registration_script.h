// RegistrationScript: a registry script in the registrar's language (as the
// library's REGISTRY resources hold them), parsed and run against the
// registry to register or unregister a class.
//
//   HKCR
//   {
//       Name = s 'default value'          a key and its default value
//       {
//           val Named = s 'text'          a named value (s text, d number)
//           ForceRemove Sub               replaced on registration
//           NoRemove Parent { ... }       never removed
//           Delete Old                    removed on registration
//       }
//   }
//
// Tokens are separated by white space (so {GUID} is a name, a lone brace is
// punctuation). Names are bare words or quoted ('...', '' for a quote). Roots: HKCR, HKCU,
// HKLM, HKU and their long forms. In values, %MODULE% stands for the
// library's path (substituted after parsing, so a path with quotes cannot
// change the script) and %% for %.
//
// Registering creates every key and sets its values (ForceRemove deletes the
// key's old tree first). Unregistering deletes every key not marked NoRemove
// with everything below it, and inside NoRemove keys deletes the named values
// the script sets. Keys or values already missing are no failure.
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class RegistrationScript {
  public:
    // Parses text; null (with the reason in *error) for a malformed script.
    static std::unique_ptr<RegistrationScript> parse(const std::string& text, std::string* error);

    // S_OK, or the first registry failure as an HRESULT (the rest of the
    // script is then not run).
    HRESULT registerKeys(const std::basic_string<OLECHAR>& modulePath) const;
    HRESULT unregisterKeys() const;

    struct Value {
        std::string name;  // "" for the default value
        DWORD type;        // REG_SZ or REG_DWORD
        std::string text;  // REG_SZ text before substitution
        DWORD number;
    };
    struct Key {
        std::string name;
        bool forceRemove = false;
        bool noRemove = false;
        bool deleteOnly = false;
        std::vector<Value> values;
        std::vector<Key> children;
    };
    struct Root {
        HKEY hkey;
        Key key;  // its children are the script's top-level keys
    };
    const std::vector<Root>& roots() const { return m_roots; }

  private:
    std::vector<Root> m_roots;
};
