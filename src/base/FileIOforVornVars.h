#pragma once
// Reading the answer types of vorntypes from a text file.

#include "FileIO.h"
#include "vorntypes.h"

// "YES", "NO" or "NOTSURE" in any case; otherwise raises EVornFileException.
T3S ReadT3S(TTextFile& file);
