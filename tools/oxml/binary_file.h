// Bytes between files and automation variants for put-binary and
// get-binary: a file's bytes become a one-dimensional byte array
// (VT_ARRAY | VT_UI1), and a byte-array variant (or a null one, no bytes)
// becomes a file. Both print why they failed.
#pragma once

#include <oleauto.h>

#include <string>

// On success value holds a byte array the caller clears with VariantClear.
bool readFileAsByteArray(const std::string& path, VARIANT& value);

// Writes the bytes of a byte-array variant to path, replacing the file; a
// variant of another type gives an empty file.
bool writeByteArrayToFile(const VARIANT& value, const std::string& path);
