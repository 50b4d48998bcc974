// The data files of put-binary and get-binary: a file's bytes (standard
// input for "-") as a COM byte array, and a byte array written to a file
// (standard output for "-") through OutputFile, replaced atomically.
#pragma once

#include <oleauto.h>

#include <string>

// False after reporting why not; value then stays untouched.
bool readFileAsByteArray(const std::string& path, VARIANT& value);
// secret: the bytes were decrypted (a new file gets mode 0600).
bool writeByteArrayToFile(const VARIANT& value, const std::string& path, bool secret);
