// GUID_NULL and the braced text form of GUIDs.
#include <objbase.h>

// Without extern, the const would give it internal linkage.
extern "C" const GUID GUID_NULL = {0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// Two braces, 32 hex digits and 4 dashes.
constexpr int kTextLength = 38;  // "{8-4-4-4-12}" without the NUL

// The 16 bytes in text order: Data1, Data2, Data3 most significant byte first, then Data4.
void bytesOf(const GUID& g, uint8_t out[16]) {
    // Shifts of 24, 16, 8 and 0 give the same order on any machine: 0x00020401 becomes 00 02 04
    // 01.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(g.Data1 >> (24 - 8 * i));
    out[4] = static_cast<uint8_t>(g.Data2 >> 8);
    out[5] = static_cast<uint8_t>(g.Data2);
    out[6] = static_cast<uint8_t>(g.Data3 >> 8);
    out[7] = static_cast<uint8_t>(g.Data3);
    for (int i = 0; i < 8; ++i) out[8 + i] = g.Data4[i];
}

bool isDashPosition(int i) {
    // Indexes count the opening brace: digits fill 1 to 8, so the first dash is at 9.
    return i == 9 || i == 14 || i == 19 || i == 24;
}

int hexValue(OLECHAR c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

bool parseGuid(LPCOLESTR text, GUID* out) {
    // Looks for an early NUL first, so the fixed indexes used below never read past the end of a
    // short string.
    for (int i = 0; i < kTextLength; ++i) {
        if (text[i] == 0) return false;
    }
    if (text[kTextLength] != 0 || text[0] != '{' || text[kTextLength - 1] != '}') return false;
    uint8_t bytes[16];
    int count = 0;
    // The 36 characters between the braces less 4 dashes leave 32 digits, which fill the 16 bytes
    // exactly.
    for (int i = 1; i < kTextLength - 1;) {
        if (isDashPosition(i)) {
            if (text[i] != '-') return false;
            ++i;
            continue;
        }
        const int high = hexValue(text[i]);
        const int low = hexValue(text[i + 1]);
        if (high < 0 || low < 0 || isDashPosition(i + 1)) return false;
        bytes[count++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    // Widened before the shift: a byte promotes to int, where 0x80 << 24 would not fit. Nothing is
    // written to *out before this point, so a failed parse leaves it alone.
    out->Data1 = static_cast<uint32_t>(bytes[0]) << 24 | static_cast<uint32_t>(bytes[1]) << 16 |
                 static_cast<uint32_t>(bytes[2]) << 8 | bytes[3];
    out->Data2 = static_cast<uint16_t>(bytes[4] << 8 | bytes[5]);
    out->Data3 = static_cast<uint16_t>(bytes[6] << 8 | bytes[7]);
    for (int i = 0; i < 8; ++i) out->Data4[i] = bytes[8 + i];
    return true;
}

}  // namespace

extern "C" {

int StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax) {
    if (!lpsz || cchMax < kTextLength + 1) return 0;
    static const char kHex[] = "0123456789ABCDEF";
    uint8_t bytes[16];
    bytesOf(rguid, bytes);
    int at = 0;
    lpsz[at++] = '{';
    for (int i = 0; i < 16; ++i) {
        // Here i counts bytes, not characters; the dashes land at text positions 9, 14, 19 and 24.
        if (i == 4 || i == 6 || i == 8 || i == 10) lpsz[at++] = '-';
        lpsz[at++] = static_cast<OLECHAR>(kHex[bytes[i] >> 4]);
        lpsz[at++] = static_cast<OLECHAR>(kHex[bytes[i] & 0xF]);
    }
    lpsz[at++] = '}';
    lpsz[at++] = 0;
    // The count includes the NUL, so success returns 39.
    return at;
}

HRESULT CLSIDFromString(LPCOLESTR lpsz, LPCLSID pclsid) {
    if (!pclsid) return E_INVALIDARG;
    *pclsid = GUID_NULL;
    // Null text is not an error and yields GUID_NULL. Malformed text leaves GUID_NULL too, but
    // with a failure code.
    if (!lpsz) return S_OK;
    return parseGuid(lpsz, pclsid) ? S_OK : CO_E_CLASSSTRING;
}

}  // extern "C"
