// The identifiers of the class-factory, type-information, storage, OLE
// document and OLE control interfaces declared by the platform headers
// (the values Windows gives them).
#include <objidl.h>
#include <ocidl.h>
#include <oleidl.h>
#include <unknwn.h>

namespace {
// {XXXXXXXX-0000-0000-C000-000000000046}, the form of the oldest OLE interfaces.
constexpr IID oleIid(uint32_t data1) {
    // Data1 alone varies. For example, 0x00020401 gives {00020401-0000-0000-C000-000000000046}.
    return {data1, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
}
// {XXXXXXXX-BAB4-101A-B69C-00AA00341D07}, the control interfaces of the first OLE controls.
constexpr IID controlIid(uint32_t data1) {
    // Data4 holds the last two groups of the text form: B6 9C, then the six bytes 00AA00341D07.
    return {data1, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
}
}  // namespace

extern "C" {

// A const at namespace scope has internal linkage unless an earlier declaration says extern, and
// the extern "C" braces do not change that. The headers included above must therefore declare each
// identifier, or other source files could not link to it. The helpers are constexpr and get
// constant arguments, so the values are in place before any static object's constructor runs.
const IID IID_IClassFactory = oleIid(0x00000001);
const IID IID_ITypeInfo = oleIid(0x00020401);
const IID IID_ITypeLib = oleIid(0x00020402);
const IID IID_ITypeComp = oleIid(0x00020403);
const IID IID_IPersist = oleIid(0x0000010C);
// Neither helper fits, as Data2, Data3 and Data4 all differ from theirs.
const IID IID_ISequentialStream = {
    0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const IID IID_IStream = oleIid(0x0000000C);
const IID IID_IStorage = oleIid(0x0000000B);
const IID IID_IPersistStorage = oleIid(0x0000010A);
const IID IID_IDataObject = oleIid(0x0000010E);
const IID IID_IAdviseSink = oleIid(0x0000010F);
const IID IID_IOleObject = oleIid(0x00000112);
const IID IID_IOleClientSite = oleIid(0x00000118);
const IID IID_IOleWindow = oleIid(0x00000114);
const IID IID_IOleInPlaceObject = oleIid(0x00000113);
const IID IID_IOleInPlaceActiveObject = oleIid(0x00000117);
const IID IID_IViewObject = oleIid(0x0000010D);
const IID IID_IViewObject2 = oleIid(0x00000127);
const IID IID_IConnectionPointContainer = controlIid(0xB196B284);
const IID IID_IEnumConnectionPoints = controlIid(0xB196B285);
const IID IID_IConnectionPoint = controlIid(0xB196B286);
const IID IID_IEnumConnections = controlIid(0xB196B287);
const IID IID_IOleControl = controlIid(0xB196B288);
const IID IID_ISpecifyPropertyPages = controlIid(0xB196B28B);
const IID IID_IProvideClassInfo = controlIid(0xB196B283);
// Ends in the same six bytes as controlIid's values, but Data2 and the start of Data4 differ, so
// it is spelled out.
const IID IID_IPropertyNotifySink = {
    0x9BFBBC02, 0xEFF1, 0x101A, {0x84, 0xED, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
const IID IID_IProvideClassInfo2 = {
    0xA6BC3AC0, 0xDBAA, 0x11CE, {0x9D, 0xE3, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};
const IID IID_IAdviseSinkEx = {
    0x3AF24290, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
// Differs from IID_IAdviseSinkEx only in the last digit of Data1, 2 against 0.
const IID IID_IViewObjectEx = {
    0x3AF24292, 0x0C96, 0x11CE, {0xA0, 0xCF, 0x00, 0xAA, 0x00, 0x60, 0x0A, 0xB8}};
const IID IID_IOleInPlaceObjectWindowless = {
    0x1C2056CC, 0x5EF4, 0x101B, {0x8B, 0xC8, 0x00, 0xAA, 0x00, 0x3E, 0x3B, 0x29}};
const IID IID_IPersistStreamInit = {
    0x7FD52380, 0x4E07, 0x101B, {0xAE, 0x2D, 0x08, 0x00, 0x2B, 0x2E, 0xC7, 0x13}};
const IID IID_IQuickActivate = {
    0xCF51ED10, 0x62FE, 0x11CF, {0xBF, 0x86, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0x36}};

}  // extern "C"
