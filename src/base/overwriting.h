#pragma once
// The check before a file is written over. It only decides: writers replace the file whole
// (TSafeFileReplace), so a failed write leaves the old file as it was.

#include <QString>

enum : int { omNeverOverwrite = 0, omAsk = 1, omAlwaysOverwrite = 2 };

// Whether the file could be replaced: its folder takes new entries and no other program holds a lock
// on it.
bool CanReplaceFile(const QString& fileName);

class TOverwriteCheck
{
public:
    // 0: go ahead and write the file; anything else: do not write it.
    int Check(int mode, const QString& fileName, bool reportKept, const QString& key);

    int GetMode() const { return FMode; }
    QString GetFileName() const { return FFileName; }
    bool GetReportKept() const { return FReportKept; }
    QString GetKey() const { return FKey; }
    int GetAnswer() const { return FAnswer; }

private:
    int FMode = omAsk;
    QString FFileName;
    bool FReportKept = true;
    QString FKey;
    int FAnswer = 0;
};

// The program's one check.
TOverwriteCheck& OverwriteCheck();
