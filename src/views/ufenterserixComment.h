#pragma once
// The record comment dialog: a comment over a date range that must not name the patient.

#include "uEnterCommentsDateRange.h"

class TSerixCommentReadOnly;

class TfenterSerixComment : public TfEnterCommentsForDateRange
{
    Q_OBJECT
public:
    explicit TfenterSerixComment(QWidget* parent = nullptr);

    TValidationResult Validate(QString& message) override;

    // Adds the edited comment and marks the old one deleted, in one bracket of the record's comments;
    // the entered name becomes the user's name. True on OK.
    static bool EditComment(TSpirometryRecordContainer& record, const TSerixCommentReadOnly& comment);
};
