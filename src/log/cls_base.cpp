/*
 * Anchors the base class's virtual destructor in one source file.
 */
#include "log/cls_base.h"

ClsBase::~ClsBase() = default;
