#pragma once
// Confirmation of an operation that makes new files: the folder, a prefix and a first number.

#include "uocdchoose.h"

class QLineEdit;
class TNumericEdit;

class TAutoFilenames : public TOCDirectoryChoose
{
    Q_OBJECT
public:
    TAutoFilenames();

    int Execute(const QString& operationDescription, const QString& folder, const QString& extension,
                const QString& prefix);

    QString GetPrefix() const;
    int GetFirstNumber() const;
    // What "&Generate" does: the first number for which no file of the folder, prefix and extension exists.
    void GenerateClick();

    QLabel* LblPrefix;
    QLineEdit* EdtPrefix;
    QLabel* LblFirstNumber;
    TNumericEdit* EdtFirstNumber;
    QPushButton* BtnGenerate;

protected:
    int ExtraHeight() const override { return 64; }
    void LayoutExtra(int top) override;

private:
    QString FExtension;
};

extern const QString AutoFilenamesFolderDescription;
