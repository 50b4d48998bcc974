// The registry scripts the library carries (resource type REGISTRY): 102 for
// OrvalexXml, 104 for XmlFactory and 106 for XmlPool, a class that is in
// neither the object table nor the type library and that registration never
// runs. Their text lives in resources/*.rgs (see module_resources.h).
#pragma once

#include <optional>
#include <string>

constexpr int kScriptOrvalexXml = 102;
constexpr int kScriptXmlFactory = 104;
constexpr int kScriptXmlPool = 106;

// The text of the script with that resource id; none for an id the library
// lacks.
std::optional<std::string> registrationScriptText(int id);
