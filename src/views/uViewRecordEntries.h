#pragma once
// What the comments and opinions windows share: the list of the record's entries filtered to the
// current, the deleted or all of them, the details of the selected one, and Edit, Delete and Restore.

#include "uCurrentPatientMDI.h"

#include <QStringList>

class QFormLayout;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTreeWidget;

class TfViewRecordEntries : public TfCurrentSerialSpirometryRecordMDI
{
    Q_OBJECT
public:
    // The columns with their widths, and those widened to their widest text.
    TfViewRecordEntries(TVornMDIFrame* frame, const QStringList& columns, const QList<int>& widths,
                        const QList<int>& widened);

    void RecordChanged(TRecordChangeCode code) override;
    void BuildList();

    void btnEditClick();
    void btnDeleteClick();
    void btnRestoreClick();

    QGroupBox* gbList;
    QTreeWidget* lvList;
    QRadioButton* rbCurrent;
    QRadioButton* rbPaperTrail;
    QRadioButton* rbAll;
    QGroupBox* gbDetails;
    QPushButton* btnEdit;
    QPushButton* btnDelete;
    QPushButton* btnRestore;

protected:
    // A read-only box of the details with its label.
    QLineEdit* AddDetail(const char* name, const QString& label);
    // The index in the record's list of the selected row; -1 without one.
    int SelectedIndex() const;
    void SelectionChanged();
    void showEvent(QShowEvent* event) override;

    virtual int EntryCount() const = 0;
    virtual bool EntryDeleted(int index) const = 0;
    // The caption and the sub-items of the entry's row.
    virtual QStringList RowTexts(int index) const = 0;
    virtual void ShowEntry(int index) = 0;
    virtual void ClearEntry() = 0;
    virtual void EditEntry(int index) = 0;
    virtual void SetEntryDeleted(int index, bool deleted) = 0;

    QFormLayout* FDetails;
    QPlainTextEdit* FMemo;

private:
    QList<int> FWidened;
    bool FShown = false;
};

// "Yes" or "No".
QString YesNo(bool value);
// "Paper Trail" for a deleted entry, otherwise "Current".
QString PaperTrailOrCurrent(bool deleted);
