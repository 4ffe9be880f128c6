#pragma once
// The choice among all recently used files.

#include "uvornform.h"

class TVornListBox;
class QPushButton;

class TfMRUFileListMoreDialog : public TVornForm
{
    Q_OBJECT
public:
    TfMRUFileListMoreDialog();

    // Lists the files with the first one selected.
    void SetFiles(const QStringList& files);
    // After OK: the selected files, in the list's order (the others are removed from the list).
    QStringList TakeSelectedFiles();

    TVornListBox* LbFiles;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;

protected:
    void showEvent(QShowEvent* event) override;
};
