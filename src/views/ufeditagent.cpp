/*
 * Lets the user edit one agent in a modal dialog. EditAgent fills the controls from the agent,
 * remembers it for as long as the dialog runs and reports whether OK was pressed. OkClick does the
 * writing while the dialog is still open, so the agent already holds the new values when EditAgent
 * returns. Cancel goes straight to reject and writes nothing.
 */
#include "ufeditagent.h"

#include "HelpPages.h"
#include "SerixAgent.h"
#include "personaldetailsfile.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

namespace
{
// These texts are both the items of the combo box and the keys for converting to and from T3S.
// Positions 0, 1 and 2 go to T3SToText and TextToT3S in this same order, so a reordering here must
// be matched in both calls.
const QStringList IgEAnswers = {QStringLiteral("Not done"), QStringLiteral("Positive"),
                                QStringLiteral("Negative")};
} // namespace

Tfeditagent::Tfeditagent(QWidget* parent)
    : TVornForm(parent), lblAgent(new QLabel(QStringLiteral("Agent Name"), this)),
      edtAgent(new QLineEdit(this)),
      cbconfirmed(new QCheckBox(QStringLiteral("Confirmed as the cause of occupational asthma?"), this)),
      lblIge(new QLabel(QStringLiteral("Specific IgE to the agent?"), this)), cbIge(new QComboBox(this)),
      lblChallenge(new QLabel(QStringLiteral("Specific inhalation challenge to the agent?"), this)),
      cbChallenge(new QComboBox(this)), bOk(new QPushButton(QStringLiteral("&Ok"), this)),
      bCancel(new QPushButton(QStringLiteral("Cancel"), this)), bHelp(CreateHelpButton(this))
{
    setObjectName(QStringLiteral("feditagent"));
    setWindowTitle(QStringLiteral("Agent"));
    SetHelpUrl(HelpPageLink(HelpPages::EditAgent));
    edtAgent->setObjectName(QStringLiteral("edtAgent"));
    cbconfirmed->setObjectName(QStringLiteral("cbconfirmed"));
    cbIge->setObjectName(QStringLiteral("cbIge"));
    cbChallenge->setObjectName(QStringLiteral("cbChallenge"));
    bOk->setObjectName(QStringLiteral("bOk"));
    bCancel->setObjectName(QStringLiteral("bCancel"));
    lblAgent->setBuddy(edtAgent);
    lblIge->setBuddy(cbIge);
    lblChallenge->setBuddy(cbChallenge);
    cbIge->addItems(IgEAnswers);
    QStringList results;
    // The items must be the very texts that ChallengeResultToString gives, since EditAgent looks
    // the current result up by its text.
    ChallengeResultsToStrings(results);
    cbChallenge->addItems(results);
    bOk->setDefault(true);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblAgent, 0, 0);
    grid->addWidget(edtAgent, 0, 1);
    grid->addWidget(cbconfirmed, 1, 0, 1, 2);
    grid->addWidget(lblIge, 2, 0);
    grid->addWidget(cbIge, 2, 1);
    grid->addWidget(lblChallenge, 3, 0);
    grid->addWidget(cbChallenge, 3, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bOk);
    buttons->addWidget(bCancel);
    buttons->addWidget(bHelp);
    grid->addLayout(buttons, 4, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    // The height is asked for only after the grid is filled, so that it covers all the rows.
    resize(460, sizeHint().height());

    connect(bOk, &QPushButton::clicked, this, &Tfeditagent::OkClick);
    connect(bCancel, &QPushButton::clicked, this, &Tfeditagent::reject);
}

// The controls are refilled from the agent on every call, so a reused dialog shows nothing of the
// agent edited before.
bool Tfeditagent::EditAgent(TSerixAgentContainer& agent)
{
    const TSerixAgentReadOnly* shown = agent.GetAgentReadOnly();
    edtAgent->setText(shown->GetName());
    cbconfirmed->setChecked(shown->GetConfirmed());
    // findText gives -1 for a text that is not among the items, and the combo box then shows no
    // choice.
    cbIge->setCurrentIndex(
        cbIge->findText(T3SToText(shown->GetIgEResult(), IgEAnswers[0], IgEAnswers[1], IgEAnswers[2])));
    cbChallenge->setCurrentIndex(cbChallenge->findText(ChallengeResultToString(shown->GetChallengeResult())));
    edtAgent->setFocus();
    // Set only around exec, as OkClick writes through it and the agent belongs to the caller.
    FAgent = &agent;
    const int result = exec();
    FAgent = nullptr;
    return result == mrOK;
}

void Tfeditagent::OkClick()
{
    if (FAgent) {
        TSerixAgent* agent = FAgent->GetAgent();
        // Both texts are converted before StartEdit, so just the four setters run between
        // StartEdit and EndEdit.
        const T3S ige = TextToT3S(cbIge->currentText(), IgEAnswers[0], IgEAnswers[1], IgEAnswers[2]);
        const TChallengeResult challenge = StringToChallengeResult(cbChallenge->currentText());
        agent->StartEdit();
        RunThenClose(
            [&] {
                agent->SetName(edtAgent->text());
                agent->SetConfirmed(cbconfirmed->isChecked());
                agent->SetIgEResult(ige);
                agent->SetChallengeResult(challenge);
            },
            [agent] { agent->EndEdit(); });
    }
    // Comes after the writing: this result ends exec, and EditAgent turns it into true.
    SetModalResult(mrOK);
}
