#pragma once
// The one way a worker thread reaches the main thread: a blocking hand-over. The main thread can hold
// the hand-overs of a thread (while it asks the user whether to cancel that thread's work); a held
// worker waits at its next hand-over until it is released.

#include <QThread>

#include <functional>

// Runs the call in the main thread and returns when it has run; an exception it raises reaches the
// caller. Called in the main thread, it runs at once.
void RunInMainThread(const std::function<void()>& call);

// Main thread only; holds nest.
void HoldHandOvers(QThread* worker);
void ReleaseHandOvers(QThread* worker);
bool AreHandOversHeld(QThread* worker);
