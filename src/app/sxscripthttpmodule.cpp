// The records-server transport of sxscript, loaded with its first call.

#include "SerixServerHTTPTransport.h"

extern "C" __attribute__((visibility("default"))) ISerixServerHTTPTransport* SxNewHTTPTransport()
{
    return NewSerixServerHTTPTransport().release();
}
