/*
 * Defines the ClsBase destructor out of line, with default behaviour.
 */
#include "zip/cls_base.h"

ClsBase::~ClsBase() = default;
