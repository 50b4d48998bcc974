// Resources compiled into the library as data (see module_resources.h).
#include "com/module_resources.h"

bool findModuleResource(ResourceKind kind, int id, ResourceData* out) {
    for (size_t i = 0; i < kEmbeddedResourceCount; ++i) {
        const EmbeddedResource& r = kEmbeddedResources[i];
        if (r.kind == kind && r.id == id) {
            out->bytes = r.bytes;
            out->size = r.size;
            return true;
        }
    }
    return false;
}
