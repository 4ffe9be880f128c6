#pragma once
// The "Open file(s)" dialog: the records of the patient-details file to choose from, all of them or those
// the advanced searches find, combined by the chosen mode. The server is asked only for the ids of the
// user's own records.

#include "uinternetlistframes.h"
#include "uvornform.h"

#include <memory>

class QAction;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class TInternetPersonalDetailsList;

class Tfopeninternet : public TVornForm
{
    Q_OBJECT
public:
    Tfopeninternet();
    ~Tfopeninternet() override;

    // Copies of the details of the rows chosen by Open, in row order; the dialog keeps them until the next
    // Open.
    TInternetPersonalDetailsList& ChosenRecords() const { return *FChosenRecords; }
    bool GetAdvanced() const { return FAdvanced; }
    TfrInternetRecordList* ActiveFrame() const { return FAdvanced ? frAdvanced : frSimple; }
    // Mode 0 takes the selected radio button's.
    void CombineResults(int mode = 0);

    QWidget* psimple;
    QLabel* lsimple;
    TfrInternetRecordList* frSimple;
    QWidget* padvanced;
    TfrInternetRecordList* frAdvanced;
    // The results of the latest search, never shown.
    TfrInternetRecordList* lvNew;
    QTabWidget* pcSearch;
    QWidget* tsID;
    QLineEdit* edtPID;
    QWidget* TabSheet1;
    QLineEdit* edtFamilyName;
    QLineEdit* edtFirstName;
    QWidget* tsCompany;
    QLineEdit* edtCompany;
    QWidget* tsDate;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QWidget* tsmatchids;
    QPlainTextEdit* mpidlist;
    QWidget* tsmine;
    QGroupBox* rgCombine;
    QRadioButton* rbNewList;
    QRadioButton* rbAddList;
    QRadioButton* rbAndList;
    QRadioButton* rbAndNotList;
    QAction* actnSearchByID;
    QAction* actnSearchByName;
    QAction* actnSearchByCompany;
    QAction* actnSearchByDate;
    QAction* actnpidlist;
    QAction* actnSearchByUserID;
    QAction* actnOpen;
    QAction* actnAdvancedMode;
    QPushButton* bopen;
    QPushButton* bcancel;
    QPushButton* bhelp;
    QPushButton* badvanced;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* AddSearchPage(const QString& caption, const QString& label, QAction* action);
    void ApplyMode();
    void UpdateActions();
    void RunLocalSearch(const TInternetDetailsFilter& filter);
    void SearchByPIDList();
    void SearchByUserID();
    void CollectChosenRecords();
    void OpenExecute();

    bool FAdvanced = false;
    std::unique_ptr<TInternetPersonalDetailsList> FChosenRecords;
};

// The dialog, then the opening of the chosen records, as the main window's Open runs them.
void RegisterOpenInternet();
