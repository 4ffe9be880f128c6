#pragma once
// The small dialogs of the data sheet's time operations: the date to start the record on, and what a
// paste inserts or a cut or delete removes.

#include "sxdatetime.h"
#include "uvornform.h"

class QDateEdit;
class QPushButton;
class QRadioButton;

class TfChooseDate : public TVornForm
{
    Q_OBJECT
public:
    explicit TfChooseDate(QWidget* parent = nullptr);
    void SetDate(TDateTime date);
    TDateTime GetDate() const;

    QDateEdit* dtpDate;
    QPushButton* btnOk;
    QPushButton* btnCancel;
};

// The kinds of items a snippet operation takes, and whether the cells around it move.
struct TSnippetChoice {
    bool MoveSpace = false;
    bool Events = true;
    bool Readings = true;
};

// The radio buttons of the kinds, shared by both dialogs.
class TfSnippetSpace : public TVornForm
{
    Q_OBJECT
public:
    TSnippetChoice GetChoice() const;

    QRadioButton* rbeventsandreadings;
    QRadioButton* rbreadings;
    QRadioButton* rbevents;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    TfSnippetSpace(QWidget* parent, const QString& caption, const QString& spaceGroup,
                   const QString& kindGroup, QRadioButton*& moving, const QString& movingText,
                   QRadioButton*& still, bool movingFirst);
    QRadioButton* FMoving;
};

// Choices kept from one use to the next.
class TfInsertPasteSpace : public TfSnippetSpace
{
    Q_OBJECT
public:
    explicit TfInsertPasteSpace(QWidget* parent = nullptr);
    QRadioButton* rbForward;
    QRadioButton* rbNoMove;
};

// Back to "Do not move Cells" and "Events and Readings" each time it is shown.
class TfCutRemoveSpace : public TfSnippetSpace
{
    Q_OBJECT
public:
    explicit TfCutRemoveSpace(QWidget* parent = nullptr);
    QRadioButton* rbNoMove;
    QRadioButton* rbBackward;

protected:
    void showEvent(QShowEvent* event) override;
};
