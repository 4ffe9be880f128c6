#pragma once
// "Set All Patient Data": the header dialog over a record combined from several, whose fields that
// differ hold "Various". Every label says what it sets; the date of birth is taken as picked without
// deriving the age, and no confidence interval is shown.

#include "uHeaderDataEntry.h"

class TfAllPatientHeaderDataEntry : public TfHeaderDataEntry
{
    Q_OBJECT
public:
    explicit TfAllPatientHeaderDataEntry(QWidget* parent = nullptr);

    static TfAllPatientHeaderDataEntry* GetCachedForm();

    void DateOfBirthChanged() override;
    void ShowConfidenceInterval() override;

    QLabel* lblSetAll;
};
