#pragma once
// The record model's and the analysis' own errors.

#include "sxexceptions.h"

SX_DECLARE_EXCEPTION(ESDFException, Exception)
SX_DECLARE_EXCEPTION(ESDFCalcException, ESDFException)
SX_DECLARE_EXCEPTION(EInterpretationError, ESDFException)
SX_DECLARE_EXCEPTION(EInvalidXML, ESDFException)
SX_DECLARE_EXCEPTION(EQualityNotCalculated, ESDFException)
