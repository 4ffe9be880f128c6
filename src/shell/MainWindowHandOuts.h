#pragma once
// What any part of the program borrows of the main window: its hint panel and a free progress bar. The
// main window installs both while it exists; without it the hint goes nowhere and there is no bar.
// Main thread only (a worker goes through its hand-over).

#include <QString>

#include <functional>

class TVornProgressBar;

using TMainHintHandler = std::function<void(const QString& text)>;
using TMainProgressBarSource = std::function<TVornProgressBar*()>;

// Installs the main window's two (empty ones when it goes).
void SetMainWindowHandOuts(TMainHintHandler hint, TMainProgressBarSource progressBars);

// Puts the text into the hint panel of the main window's status bar.
void SetMainHint(const QString& text);
// A free progress bar of the main window, or null when both are busy.
TVornProgressBar* GetMainProgressBar();
