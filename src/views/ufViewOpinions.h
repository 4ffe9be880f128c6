/*
 * Adapts the general record-entries window to opinions: the overrides count, describe, show, edit
 * and mark deleted one entry by index.
 */
#pragma once
// The window of the current record's expert opinions with their paper trail.

#include "uViewRecordEntries.h"

class TfViewOpinions : public TfViewRecordEntries
{
    Q_OBJECT
public:
    explicit TfViewOpinions(TVornMDIFrame* frame = nullptr);

    // A reference to the base's pointer, not a second widget, so reassigning either name changes
    // both.
    QGroupBox*& gbOpinions = gbList;
    QTreeWidget*& lvOpinions = lvList;
    QLineEdit* edtDate;
    QLineEdit* edtDeleted;
    QLineEdit* edtUserName;
    QLineEdit* edtScore;
    QPlainTextEdit*& mOpinion = FMemo;

protected:
    int EntryCount() const override;
    bool EntryDeleted(int index) const override;
    QStringList RowTexts(int index) const override;
    void ShowEntry(int index) override;
    void ClearEntry() override;
    void EditEntry(int index) override;
    void SetEntryDeleted(int index, bool deleted) override;
};
