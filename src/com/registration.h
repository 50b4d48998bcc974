// Registration: what DllRegisterServer and DllUnregisterServer do.
//
// registerServer runs the registry script of every class of the object table
// (with %MODULE% = the library's path), then registers the type library
// ORVALEXXMLLib, then records where the library lives: it reads the class
// identifier from HKCR\OrvalexXml.OrvalexXml\CLSID and that class's
// InprocServer32 path, and stores the path as the value "registered_dll" of
// HKLM\Software\Orvalex Software, Inc.\OrvalexXml.OrvalexXml (a missing key
// or any failure there skips the rest silently).
//
// A class script that fails stops the remaining classes and the type
// library; the "registered_dll" step still runs. The result tells what
// happened: S_OK, SELFREG_E_CLASS (a class script failed) or SELFREG_E_TYPELIB.
//
// unregisterServer runs every class script in unregister mode and removes
// the type library's keys (when they are there); "registered_dll" stays.
// S_OK, or SELFREG_E_CLASS / SELFREG_E_TYPELIB when keys that are there
// could not be removed.
#pragma once

#include <windows.h>

#include <string>

class Registration {
  public:
    static HRESULT registerServer(const std::basic_string<OLECHAR>& modulePath);
    static HRESULT unregisterServer();
    // The "registered_dll" step alone.
    static void recordRegisteredDll();
};
