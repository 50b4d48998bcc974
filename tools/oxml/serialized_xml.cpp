#include "serialized_xml.h"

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

bool writeDocument(IOrvalexXml* node, const std::string& path, bool secret) {
    OutputFile out(path, secret);
    return writeSerialized(node, out) && out.commit();
}
