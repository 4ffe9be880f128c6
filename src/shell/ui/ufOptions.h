#pragma once
// "Please select options ...": the program, analysis and recently-used-list options. OK changes the
// objects only; they are written to the settings file at exit.

#include "uvornform.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TMRUFileList;
class TProgramOptions;
class TSerixOptions;

class TfOptions : public TVornForm
{
    Q_OBJECT
public:
    explicit TfOptions(QWidget* parent = nullptr);

    // The objects the dialog shows and changes: the program's own unless set; no recently used list
    // unless set.
    void SetTargets(TProgramOptions* options, TSerixOptions* analysis, TMRUFileList* recentFiles);
    // Run after OK once the EPR is connected: by default the main window, when there is one, configures
    // its server channels.
    std::function<void()> OnServerAddressChanged;

    // Fills the controls from the objects (run when the dialog shows).
    void FormShow();
    void OKClick();
    void CheckUseEPRClick();
    void PatientDetailsBrowseClick();
    void DefaultDirectoryBrowseClick();

    QTabWidget* pcOptions;
    QWidget *tsGeneral, *tsFiles, *tsEPR, *tsInternet, *tsPrinting, *tsAnalysis, *tsSerialPlot;
    QComboBox* cbUIMode;
    QSpinBox* seMRUShown;
    QSpinBox* seMRUStored;
    QComboBox* cbExcelVersion;
    QLineEdit* eDefaultDirectory;
    QPushButton* bDefaultDirectory;
    QLineEdit* eFilePrefix;
    QLineEdit* eEPRConnectionString;
    QLineEdit* eDemographicConnectionString;
    QCheckBox* cbUseEPR;
    QLineEdit* ePersonalDetailsFile;
    QPushButton* bPersonalDetailsFile;
    QLineEdit* eServerAddress;
    QCheckBox* cbReversePrinting;
    QCheckBox* cbPrintCompatibility;
    QCheckBox* cbHideComplexScores;
    QCheckBox* cbHideHourlyErrorBars;
    QLineEdit* eCentimetresPerDay;
    QLineEdit* eCentimetresPerReadingInterval;
    QLineEdit* eDaysPerGraph;
    QLineEdit* eDaysPerPageWidth;
    QLineEdit* eGraphsPerPageHeight;
    QCheckBox* cbUsePageScaling;
    QPushButton* bOK;
    QPushButton* bCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TProgramOptions* Options() const;
    TSerixOptions* Analysis() const;

    TProgramOptions* FOptions = nullptr;
    TSerixOptions* FAnalysis = nullptr;
    TMRUFileList* FRecentFiles = nullptr;
};
