/*
 * Declares the comments window as a set of index-based overrides on the general entries window,
 * plus its own detail boxes.
 */
#pragma once
// The window of the current record's comments (exclusion ranges) with their paper trail.

#include "uViewRecordEntries.h"

class TfViewComments : public TfViewRecordEntries
{
    Q_OBJECT
public:
    explicit TfViewComments(TVornMDIFrame* frame = nullptr);

    // References to the base's pointers, not copies: they follow the base if it sets the pointer
    // later. They also make the class impossible to assign.
    QGroupBox*& gbComments = gbList;
    QTreeWidget*& lvComments = lvList;
    QLineEdit* edtStartDate;
    QLineEdit* edtEndDate;
    QLineEdit* edtExcluded;
    QLineEdit* edtDeleted;
    QLineEdit* edtUserName;
    QPlainTextEdit*& mComment = FMemo;

protected:
    int EntryCount() const override;
    bool EntryDeleted(int index) const override;
    QStringList RowTexts(int index) const override;
    void ShowEntry(int index) override;
    void ClearEntry() override;
    void EditEntry(int index) override;
    void SetEntryDeleted(int index, bool deleted) override;
};
