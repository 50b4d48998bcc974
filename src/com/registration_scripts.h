// The registry scripts the library carries (resource type REGISTRY): 102 for
// OrvalexXml, 104 for XmlFactory and 106 for XmlPool, a class that is in
// neither the object table nor the type library and that registration never
// runs.
#pragma once

constexpr int kScriptOrvalexXml = 102;
constexpr int kScriptXmlFactory = 104;
constexpr int kScriptXmlPool = 106;

// The script with that resource id; null for an id the library lacks.
const char* registrationScriptText(int id);
