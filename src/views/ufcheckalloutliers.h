#pragma once
// The statement that all outlying readings of a score were checked: the readings become "Checked and
// Good" and the statement a comment over the record's whole days.

#include "uvornform.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TCalculateSerix2bScore;
class TSpirometryRecordContainer;

class Tfcheckalloutliers : public TVornForm
{
    Q_OBJECT
public:
    explicit Tfcheckalloutliers(QWidget* parent = nullptr);

    void SetScore(const TCalculateSerix2bScore* score) { FScore = score; }
    void SetRecord(TSpirometryRecordContainer* record) { FRecord = record; }
    void OKBtnClick();

    QPlainTextEdit* mstatement;
    QLineEdit* edtname;
    QPushButton* btnOk;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const TCalculateSerix2bScore* FScore = nullptr;
    TSpirometryRecordContainer* FRecord = nullptr;
};
