#pragma once
// The question window with Yes, No, Cancel and an "&All" box.

#include "uYesNoCancelAll.h"
#include "uvornform.h"

class QCheckBox;
class QLabel;
class QPushButton;

class TfYesNoCancelAll : public TVornForm
{
    Q_OBJECT
public:
    TfYesNoCancelAll();

    // Asks (or answers from an earlier answer to all) and returns the collapsed answer.
    static int Ask(const QString& text, int defaultAnswer, const QString& key, const QString& caption,
                   bool allowCancelWithAll, bool allowCancel);

    // Shows the question modally and returns the raw answer.
    int ShowQuestion(const TYesNoCancelAllQuestion& question);
    int GetRawAnswer() const { return FRawAnswer; }

    void reject() override;

    QLabel* LblText;
    QCheckBox* CbAll;
    QPushButton* BtnYes;
    QPushButton* BtnNo;
    QPushButton* BtnCancel;

private:
    void Answer(int raw);
    void UpdateCancel();

    bool FAllowCancel = true;
    bool FAllowCancelWithAll = false;
    int FRawAnswer = ycaCancel;
};

// Makes AskYesNoCancelAll show the window (from the form cache).
void InstallYesNoCancelAllWindow();
