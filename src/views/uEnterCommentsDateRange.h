/*
 * Declares a form that works as a value holder: a caller sets the range, text, user name and
 * record through the setters and reads the answers back through the getters. Each end of the range
 * is split between a date picker and a time picker, and one TDateTime joins the two. The suggested
 * ranges live in a container of the form's own, while the record is a bare pointer.
 */
#pragma once
// The dialog of a comment over a date range, which may exclude the readings of the range, with the
// ranges the caller suggests.

#include "sxdatetime.h"
#include "uEnterComments.h"
#include "vorntypedlists.h"

class QCheckBox;
class QDateEdit;
class QListWidget;
class QTimeEdit;

class TfEnterCommentsForDateRange : public TVornForm
{
    Q_OBJECT
public:
    explicit TfEnterCommentsForDateRange(QWidget* parent = nullptr);

    virtual TValidationResult Validate(QString& message);

    // Whole day of the date picker + time of day of the time picker.
    TDateTime GetStartDate() const;
    void SetStartDate(TDateTime value);
    TDateTime GetEndDate() const;
    void SetEndDate(TDateTime value);
    QString GetComment() const;
    void SetComment(const QString& text);
    QString GetUserName() const;
    void SetUserName(const QString& name);
    bool GetExclude() const;
    void SetExclude(bool value);
    bool GetDatesAdded() const { return DatesAdded; }
    void SetDatesAdded(bool value) { DatesAdded = value; }
    // Const, yet it hands out the editable list, so a caller can change the form's ranges through
    // it.
    TVornDateRangeList* GetSuggestedRanges() const { return SuggestedRanges.GetEditable(); }
    TSpirometryRecordContainer* GetRecord() const { return FRecord; }
    // Keeps the bare pointer, so the record must outlive the form's use of it.
    void SetRecord(TSpirometryRecordContainer* record) { FRecord = record; }

    void OKBtnClick();
    void sbAddDatesClick();
    void lbSuggestedDatesClick();

    QGroupBox* gbComments;
    QLineEdit* edtName;
    QPlainTextEdit* mComments;
    QGroupBox* gbDateRange;
    QDateEdit* dtpFromDate;
    QTimeEdit* dtpFromTime;
    QDateEdit* dtpToDate;
    QTimeEdit* dtpToTime;
    QGroupBox* gbSuggested;
    QListWidget* lbSuggestedDates;
    QPushButton* sbAddDates;
    QCheckBox* cbExclude;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void PickersChanged();

    TVornDateRangeListContainer SuggestedRanges;
    bool DatesAdded = false;
    bool FFilling = false;
    TSpirometryRecordContainer* FRecord = nullptr;
};
