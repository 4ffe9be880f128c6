#pragma once
// The server client's machinery in the service registry, without any window: the contract's
// registration, the service locator, the runner, the proxy factories, the log-on state and the call
// objects. A program without windows (sxscript) uses it; calls then wait in a local event loop.
void RegisterSerixServerCallServices();
// Withdraws what the registration put in, and forgets the log-on.
void UnregisterSerixServerCallServices();
