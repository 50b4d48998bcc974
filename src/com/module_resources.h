// The library's own resources, looked up by kind and id: on Windows the
// resource section of the module this code is linked into (FindResource);
// elsewhere the same files, compiled into the library as data by the build
// from the resource script orvalex_xml.rc. A bitmap's bytes are the DIB as a
// BITMAP resource holds it (the .bmp file without its 14-byte file header);
// a registry script's bytes are its text, not NUL-terminated.
#pragma once

#include <cstddef>
#include <cstdint>

enum class ResourceKind { Bitmap, Registry };

struct ResourceData {
    const uint8_t* bytes = nullptr;
    size_t size = 0;
};

// True and the resource's bytes (which live as long as the library), or
// false when the library carries no such resource.
bool findModuleResource(ResourceKind kind, int id, ResourceData* out);

// One resource compiled in as data (the table the build generates where the
// platform has no resource section).
struct EmbeddedResource {
    ResourceKind kind;
    int id;
    const uint8_t* bytes;
    size_t size;
};
extern const EmbeddedResource kEmbeddedResources[];
extern const size_t kEmbeddedResourceCount;
