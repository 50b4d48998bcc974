// The registry scripts of the library's classes, read from its resources.
#include "com/registration_scripts.h"

#include "com/module_resources.h"

std::optional<std::string> registrationScriptText(int id) {
    ResourceData data;
    if (!findModuleResource(ResourceKind::Registry, id, &data)) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(data.bytes), data.size);
}
