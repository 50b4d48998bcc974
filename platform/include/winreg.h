// The registry stand-in: keys and values under the predefined roots, with the
// Win32 registry functions the component and its clients call.
//
// Promises (the Windows contract, with these limits):
// - The registry is one readable text file shared by every process of the
//   user. Its location: the file named by the environment variable
//   ORVALEX_REGISTRY when that is set and not empty, else
//   $XDG_DATA_HOME/orvalex/registry.txt, else ~/.local/share/orvalex/registry.txt.
//   The variable is read at every call, so a test can point a process at its
//   own file. A missing file is an empty registry; a file that cannot be read
//   or parsed makes every call fail with ERROR_BADDB and is never overwritten.
// - Behind it, a machine-wide registry in the same format, as
//   HKEY_LOCAL_MACHINE is on Windows: /var/lib/orvalex/registry.txt, or the
//   file ORVALEX_SYSTEM_REGISTRY names. It is only read: opening a key of
//   HKEY_CLASSES_ROOT or HKEY_LOCAL_MACHINE, querying its values or
//   enumerating its subkeys uses the user's key when the user's registry has
//   it and the machine's otherwise, so a user's own registration wins. A
//   machine-wide file that is missing, unreadable or broken adds nothing (and
//   fails nothing). Every change goes to the user's registry; "regsvr
//   --system" registers machine-wide by making the machine file its own.
//   Every change is written through at once (a whole new file renamed over
//   the old one, writers serialised by a lock file beside it); readers see
//   changes made by other processes at their next call.
// - Key and value names compare case-insensitively in ASCII and keep their
//   case. A subkey path is a backslash-separated list of names; an empty name
//   in it, a name of more than 255 characters or a control character gives
//   ERROR_INVALID_PARAMETER. A null or empty value name is the default value.
// - REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ are kept as text: the W functions
//   take and give UTF-16, the A functions UTF-8 (the ANSI code page). A string
//   is stored up to its first NUL (REG_MULTI_SZ: up to its double NUL) and
//   read back with its NUL terminator(s). Other types keep their bytes.
// - Handles stay valid until RegCloseKey; calls on the handle of a key that
//   was deleted meanwhile give ERROR_KEY_DELETED. Access masks and security
//   attributes are accepted and not enforced; HKEY_CLASSES_ROOT is a root of
//   its own (not a merged view of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER).
//   RegDeleteKey of a key that has subkeys gives ERROR_ACCESS_DENIED.
#ifndef ORVALEX_PLATFORM_WINREG_H_
#define ORVALEX_PLATFORM_WINREG_H_

#include "windef.h"
#include "winerror.h"

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)0x80000000u)
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)0x80000001u)
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)0x80000002u)
#define HKEY_USERS ((HKEY)(ULONG_PTR)0x80000003u)

typedef DWORD REGSAM;
#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_NOTIFY 0x0010
#define KEY_CREATE_LINK 0x0020
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_EXECUTE 0x20019
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0x0
#define REG_OPTION_VOLATILE 0x1
#define REG_CREATED_NEW_KEY 0x1
#define REG_OPENED_EXISTING_KEY 0x2

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7
#define REG_QWORD 11

typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

ORVALEX_PLATFORM_API_BEGIN

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass, DWORD dwOptions,
                        REGSAM samDesired, const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                        PHKEY phkResult, LPDWORD lpdwDisposition);
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                        DWORD dwOptions, REGSAM samDesired,
                        const LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                        LPDWORD lpdwDisposition);
LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult);
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                      PHKEY phkResult);
LSTATUS RegCloseKey(HKEY hKey);
LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData);
LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                       const BYTE* lpData, DWORD cbData);
LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved, LPDWORD lpType,
                         LPBYTE lpData, LPDWORD lpcbData);
LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// Deletes a key that has no subkeys (an empty subkey deletes hKey itself).
LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the subkey with everything below it; a null or empty subkey
// deletes hKey's subkeys and values but keeps hKey.
LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);
LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
// The name of the dwIndex-th subkey (in case-insensitive name order);
// *lpcchName is the buffer size in characters and becomes the name's length.
LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName, LPDWORD lpReserved,
                      LPSTR lpClass, LPDWORD lpcchClass, PFILETIME lpftLastWriteTime);
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                      LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                      PFILETIME lpftLastWriteTime);

// A platform extension: the path of the user's registry file (machine FALSE)
// or of the machine-wide one (TRUE), as the calls above use it now. Copies it
// with a NUL into lpBuffer and returns its length; when lpBuffer is null or
// nSize too small, returns the size needed, NUL included.
DWORD OrvalexRegistryFilePath(BOOL machine, LPSTR lpBuffer, DWORD nSize);

ORVALEX_PLATFORM_API_END

#ifdef UNICODE
#define RegCreateKeyEx RegCreateKeyExW
#define RegOpenKeyEx RegOpenKeyExW
#define RegSetValueEx RegSetValueExW
#define RegQueryValueEx RegQueryValueExW
#define RegDeleteValue RegDeleteValueW
#define RegDeleteKey RegDeleteKeyW
#define RegDeleteTree RegDeleteTreeW
#define RegEnumKeyEx RegEnumKeyExW
#else
#define RegCreateKeyEx RegCreateKeyExA
#define RegOpenKeyEx RegOpenKeyExA
#define RegSetValueEx RegSetValueExA
#define RegQueryValueEx RegQueryValueExA
#define RegDeleteValue RegDeleteValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteTree RegDeleteTreeA
#define RegEnumKeyEx RegEnumKeyExA
#endif

#endif  // ORVALEX_PLATFORM_WINREG_H_
