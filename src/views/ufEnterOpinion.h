#pragma once
// The dialog of an expert opinion with its score.

#include "uEnterComments.h"

class QComboBox;
class TSerixOpinionReadOnly;

class TfEnterOpinion : public TEnterComments
{
    Q_OBJECT
public:
    explicit TfEnterOpinion(QWidget* parent = nullptr);

    // The index in the list of scores, which is the score.
    int GetScore() const;
    void SetScore(int score);

    TValidationResult Validate(QString& message) override;
    TValidationResult ValidateComment(QString& message) override;

    // Adds the edited opinion (with the old one's date) and marks the old one deleted, in one bracket of
    // the record's opinions; the entered name becomes the user's name. True on OK.
    static bool EditOpinion(TSpirometryRecordContainer& record, const TSerixOpinionReadOnly& opinion);

    QLabel* lblVerdict;
    QComboBox* cbVerdict;
};
