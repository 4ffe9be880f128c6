#pragma once
// The dialog "Agent": one agent's name, whether it is confirmed as the cause, and its specific IgE and
// inhalation challenge results.

#include "uvornform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSerixAgentContainer;

class Tfeditagent : public TVornForm
{
    Q_OBJECT
public:
    explicit Tfeditagent(QWidget* parent = nullptr);

    // True when the user pressed OK; the agent then holds what was entered, otherwise it is untouched.
    bool EditAgent(TSerixAgentContainer& agent);

    QLabel* lblAgent;
    QLineEdit* edtAgent;
    QCheckBox* cbconfirmed;
    QLabel* lblIge;
    QComboBox* cbIge;
    QLabel* lblChallenge;
    QComboBox* cbChallenge;
    QPushButton* bOk;
    QPushButton* bCancel;
    QPushButton* bHelp;

private:
    void OkClick();

    TSerixAgentContainer* FAgent = nullptr;
};
