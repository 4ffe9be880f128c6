#pragma once
// The dialog of a comment with a check status on one blow (reading).

#include "uEnterComments.h"

class QComboBox;
class TSpirometryReadingReadOnly;

class TfEnterReadingComments : public TEnterComments
{
    Q_OBJECT
public:
    explicit TfEnterReadingComments(QWidget* parent = nullptr);

    void FormCreate() override;
    // The reading's status and comment; "Unchecked" and no text without one.
    void LoadFromReading(const TSpirometryReadingReadOnly* reading);
    // The index in the list of statuses, which is the status.
    int GetStatus() const;

    TValidationResult Validate(QString& message) override;
    TValidationResult ValidateName(QString& message) override;
    TValidationResult ValidateComment(QString& message) override;

    QLabel* lblStatus;
    QComboBox* cbStatus;
    QLabel* lblNote;
};
