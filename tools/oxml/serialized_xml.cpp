/*
 * Moves a node's serialized bytes to a string or an output. saveInto is the common first step,
 * filling a MemoryFile that serializedXml reads back and writeSerialized passes to OutputFile.
 * writeDocument adds the commit, while writeNodeBytes tries a node list before falling back to
 * that path.
 */
#include "serialized_xml.h"

#include <oleauto.h>

#include "com_text.h"
#include "diagnostics.h"
#include "memory_file.h"
#include "output_file.h"

bool saveInto(IOrvalexXml* node, MemoryFile& file) {
    if (!file.made()) {
        reportError("", "cannot make a memory file: " + file.error());
        return false;
    }
    if (FAILED(node->SaveXml(ComText(file.path())))) {
        reportFailure(node, "", "cannot write the document as XML");
        return false;
    }
    return true;
}

bool serializedXml(IOrvalexXml* node, std::string& bytes) {
    MemoryFile file;
    if (!saveInto(node, file)) return false;
    if (!file.readAll(bytes)) {
        reportError("", "cannot read back the document: " + file.error());
        return false;
    }
    return true;
}

bool writeSerialized(IOrvalexXml* node, OutputFile& out) {
    MemoryFile file;
    return saveInto(node, file) && out.writeFrom(file);
}

// A failed serialization skips commit, so out is destroyed uncommitted and the target keeps its
// old content.
bool writeDocument(IOrvalexXml* node, const std::string& path, bool secret) {
    OutputFile out(path, secret);
    return writeSerialized(node, out) && out.commit();
}

// The type must match exactly, so a by-reference array also gives "". The length is the element
// count of the first bound, which equals the byte count for a one-dimensional array of VT_UI1.
std::string bytesOf(const VARIANT& value) {
    if (value.vt != (VT_ARRAY | VT_UI1) || !value.parray) return "";
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(value.parray, &data))) return "";
    std::string bytes(static_cast<const char*>(data), value.parray->rgsabound[0].cElements);
    SafeArrayUnaccessData(value.parray);
    return bytes;
}

bool writeNodeBytes(IOrvalexXml* node, OutputFile& out) {
    IOrvalexXml2* xpath = nullptr;
    if (FAILED(node->QueryInterface(IID_IOrvalexXml2, reinterpret_cast<void**>(&xpath))) ||
        !xpath) {
        // A component without node lists: the way through SaveXml.
        return writeSerialized(node, out);
    }
    IOrvalexXmlNodeList* list = nullptr;
    VARIANT bytes;
    VariantInit(&bytes);
    // The path "." selects the node itself, so item 0 is the node's own bytes.
    const bool read = SUCCEEDED(xpath->SelectNodes(ComText("."), &list)) && list &&
                      SUCCEEDED(list->ItemBytes(0, &bytes));
    // list can be set even when ItemBytes failed, so it is released on its own test.
    if (list) list->Release();
    xpath->Release();
    if (!read) {
        VariantClear(&bytes);
        reportFailure(node, "", "cannot write the element as XML");
        return false;
    }
    // The bytes are copied out before VariantClear frees the array.
    const std::string value = bytesOf(bytes);
    VariantClear(&bytes);
    return out.write(value);
}
