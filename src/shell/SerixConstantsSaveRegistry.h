#pragma once
// The analysis options in the settings store: loaded at start-up, saved at exit.

class TProgramInformation;
class TSerixOptions;

// Applies the defaults, then reads each value; a missing or unconvertible one keeps its default.
void LoadSerixOptions(TProgramInformation& store, TSerixOptions& options);
// The pick lists are written afresh, so a list or value removed since start-up does not come back.
void SaveSerixOptions(TProgramInformation& store, TSerixOptions& options);
