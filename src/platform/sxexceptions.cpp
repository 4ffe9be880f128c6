/*
 * Throws EListError with the shared message for a bad index.
 */
#include "sxexceptions.h"

void RaiseListIndexError(qint64 index)
{
    throw EListError(SxMessages::ListIndexError(index));
}
