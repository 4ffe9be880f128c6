#pragma once
// The dialog of a name and a free text about a record, with its validation: the base of the opinion
// and blow-comment dialogs.

#include "uvornform.h"

#include <QString>

class QBoxLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TSpirometryRecordContainer;

// Results of a dialog's validation.
enum TValidationResult : int { vrWarn = 0, vrAccept = 1, vrRefuse = 2 };

// Refuse when either refuses, accept when both accept, otherwise warn.
TValidationResult CombineValidation(TValidationResult a, TValidationResult b);

// The refusal of a text that names the patient.
extern const QString PersonalDetailsMessage;

// Refuses (appending the message) when the text holds the identifier or a part of the name of the
// record's patient; accepts without a record.
TValidationResult ValidatePersonalDetails(const TSpirometryRecordContainer* record, const QString& text,
                                          QString& message);

// "&Ok" of a validating dialog: a refusal shows the message and keeps the dialog, a warning asks the
// message + separator + question (Yes accepts); acceptance closes the dialog with OK.
void ConfirmValidation(TVornForm& dialog, TValidationResult result, const QString& message,
                       const QString& separator, const QString& question);

// "&Ok" (default), "&Cancel" and the help button of a dialog, right-aligned in a row of the layout.
struct TDialogButtons {
    QPushButton* Ok;
    QPushButton* Cancel;
    QPushButton* Help;
};
TDialogButtons AddDialogButtons(TVornForm& dialog, QBoxLayout& row);

// The index of the item in the list, found by identity; -1 when it is not there.
template <class L, class T> int IndexByIdentity(const L& list, const T* item)
{
    for (int i = 0; i < list.GetCount(); ++i)
        if (list.GetItem(i) == item)
            return i;
    return -1;
}

// An edit that keeps the paper trail: inside one update bracket of the list, the new entry is added and
// the old one marked deleted.
template <class L, class E, class F> void ReplaceEntry(L& list, E& old, F&& addNew)
{
    list.BeginUpdates();
    try {
        addNew();
        old.SetDeleted(true);
    } catch (...) {
        list.EndUpdates();
        throw;
    }
    list.EndUpdates();
}

class TEnterComments : public TVornForm
{
    Q_OBJECT
public:
    explicit TEnterComments(QWidget* parent = nullptr);

    virtual TValidationResult Validate(QString& message);
    virtual TValidationResult ValidateName(QString& message);
    virtual TValidationResult ValidateComment(QString& message);

    void Setup(const QString& caption, const QString& memoLabel, const QString& userName);
    QString GetComment() const;
    void SetComment(const QString& text);
    QString GetUserName() const;
    TSpirometryRecordContainer* GetRecord() const { return FRecord; }
    void SetRecord(TSpirometryRecordContainer* record) { FRecord = record; }

    void OKBtnClick();

    QGroupBox* gbComments;
    QLabel* lblName;
    QLineEdit* edtName;
    QLabel* lblComments;
    QPlainTextEdit* mComments;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    void showEvent(QShowEvent* event) override;
    // Where the derived dialogs add their controls, above the memo's label.
    QVBoxLayout* FExtras;

private:
    TSpirometryRecordContainer* FRecord = nullptr;
};
