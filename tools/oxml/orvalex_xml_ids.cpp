// The identifier values of the component's public header (CLSID_OrvalexXml,
// IID_IOrvalexXml, DIID__IOrvalexXmlEvents, ...), as every client compiles
// them in.
#include "OrvalexXml_i.c"
