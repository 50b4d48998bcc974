# Reads the component's IDL and writes the Interface keys that registering its
# type library writes, as WiX RegistryValue rows (the body of a .wxi file):
# for every dual or oleautomation interface and every dispinterface defined
# in the library, Interface\{IID} with the name, the proxy/stub class of OLE
# Automation (PSOAInterface for dual and oleautomation interfaces, PSDispatch
# for a dispinterface) and the library's identifier and version.
function emit(key, value, name) {
    printf "  <RegistryValue Root=\"HKCR\" Key=\"%s\"%s Type=\"string\" Value=\"%s\"/>\n", key,
           name == "" ? "" : " Name=\"" name "\"", value
}
function uuid_of(text) {
    if (match(text, /uuid\([0-9A-Fa-f-]+\)/) == 0) return ""
    return "{" toupper(substr(text, RSTART + 5, RLENGTH - 6)) "}"
}
/^[ \t]*\[/ { attributes = ""; open = 1 }
open { attributes = attributes " " $0 }
/\][ \t]*$/ { open = 0 }
/^[ \t]*library[ \t]/ {
    library = uuid_of(attributes)
    if (match(attributes, /version\([0-9.]+\)/)) version = substr(attributes, RSTART + 8, RLENGTH - 9)
}
/^[ \t]*(dispinterface|interface)[ \t]+[A-Za-z_0-9]+[ \t]*(:.*)?$/ {
    iid = uuid_of(attributes)
    if (iid == "") next
    name = $2
    sub(/:.*/, "", name)
    automation = attributes ~ /(^|[^A-Za-z_])(dual|oleautomation)([^A-Za-z_]|$)/
    if ($1 == "interface" && !automation) next
    proxy = $1 == "dispinterface" ? "{00020420-0000-0000-C000-000000000046}" : "{00020424-0000-0000-C000-000000000046}"
    key = "Interface\\" iid
    emit(key, name, "")
    emit(key "\\ProxyStubClsid", proxy, "")
    emit(key "\\ProxyStubClsid32", proxy, "")
    emit(key "\\TypeLib", library, "")
    emit(key "\\TypeLib", version, "Version")
    attributes = ""
}
