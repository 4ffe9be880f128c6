#pragma once
// Puts the server client's machinery in the service registry: the contract's registration, the service
// locator, the runner, the proxy factories and the log-on state; and makes server calls wait in the wait
// window and messages with links show in the message box. Withdrawn by UnregisterSerixServerClient.
void RegisterSerixServerClient();
void UnregisterSerixServerClient();
