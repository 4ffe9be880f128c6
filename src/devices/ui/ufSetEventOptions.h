#pragma once
// "Add Standard Event Times": which daily events (wake up, start work, end work, go to bed) are added
// to every day of the chosen records, at which times, on which days and how they combine with events
// already there. The dialog only edits the options; the record loader adds the events.

#include "DeviceServices.h"
#include "uvornform.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TNumericEdit;

// The up and down arrows beside a count: they step the count of their edit between the limits.
class TUpDown : public QWidget
{
    Q_OBJECT
public:
    TUpDown(TNumericEdit* associate, QWidget* parent = nullptr);

    int GetPosition() const;
    void SetPosition(int value);
    int Min = 0;
    int Max = 100;

    QToolButton* Up;
    QToolButton* Down;

private:
    void Step(int by);
    TNumericEdit* FAssociate;
};

class TfSetEventOptions : public TVornForm
{
    Q_OBJECT
public:
    explicit TfSetEventOptions(QWidget* parent = nullptr);

    static TfSetEventOptions* GetCachedForm() { return GetCachedInstance<TfSetEventOptions>(); }

    void LoadOptions(const TSetEventsOptions& options);
    void SaveOptions(TSetEventsOptions& options) const;

    QTabWidget* pcOptions;
    QRadioButton* rbaddalways;
    QRadioButton* rbaddwhennomatch;
    QRadioButton* rbaddwhennoevents;
    QCheckBox* cbmonday;
    QCheckBox* cbtuesday;
    QCheckBox* cbwednesday;
    QCheckBox* cbthursday;
    QCheckBox* cbfriday;
    QCheckBox* cbsaturday;
    QCheckBox* cbsunday;
    TNumericEdit* nework;
    TUpDown* udwork;
    TNumericEdit* nerest;
    TUpDown* udrest;
    QRadioButton* rbdaysofweek;
    QRadioButton* rbsequence;
    QLineEdit* edtExposure;
    QDateTimeEdit* dtpWake;
    QDateTimeEdit* dtpStart;
    QDateTimeEdit* dtpEnd;
    QDateTimeEdit* dtpBed;
    QCheckBox* cbWakeUp;
    QCheckBox* cbStartWork;
    QCheckBox* cbEndWork;
    QCheckBox* cbGoToBed;
    QCheckBox* cbremovewake;
    QCheckBox* cbremovestartwork;
    QCheckBox* cbremoveendwork;
    QCheckBox* cbremovebed;
    QCheckBox* cbstartafterwake;
    QPushButton* btnOK;
    QPushButton* btnCancel;
    QPushButton* bhelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* TimePage(QDateTimeEdit*& picker, QCheckBox*& add, const QString& addCaption, QCheckBox*& remove,
                      const QString& removeCaption);
};

// The record loader's dialog of the standard event times, as src/app registers it: the dialog is taken
// from the form cache by LoadOptions and given back once the options are saved or the dialog cancelled.
class TSetEventOptionsDialog : public IfSetEventOptions
{
public:
    ~TSetEventOptionsDialog() override;
    void LoadOptions(const TSetEventsOptions& options) override;
    void SaveOptions(TSetEventsOptions& options) override;
    int Execute(QWidget* owner) override;

private:
    TfSetEventOptions* Form();
    void Release();
    QPointer<TfSetEventOptions> FForm;
};
