#pragma once
// The error the interpretation steps raise; the interpreter reports its message and goes on.

#include "sxexceptions.h"

SX_DECLARE_EXCEPTION(EInterpretationError, Exception)
