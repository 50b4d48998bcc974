/*
 * Defines the destructor out of line; it does not delete the next entry.
 */
#include "zip/ox_zip_entry.h"

OX_ZipEntry::~OX_ZipEntry() = default;
