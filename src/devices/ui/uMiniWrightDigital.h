#pragma once
// "Convert from Mini Wright Digital": the patients of a pair of Mini Wright Digital export files, all
// checked, from which the user chooses those to open.

#include "DeviceServices.h"
#include "miniwrightdigitalfiles.h"

#include <QDialog>

class QLabel;
class QPushButton;
class TVornCheckListBox;

class TfMiniWrightDigital : public QDialog
{
    Q_OBJECT
public:
    explicit TfMiniWrightDigital(QWidget* parent = nullptr);

    // Reads the pair into the list as TMiniWrightDigitalFiles::Import, with this window as its choice.
    void Import(const QString& demographicFileName, const QString& sessionsFileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>& processor);
    // Shows the names checked, modally; false unless it closes with OK.
    bool ChoosePatients(const QStringList& names, QList<bool>& chosen);

    QLabel* lblTitle;
    TVornCheckListBox* clbPatientNames;
    QPushButton* btnOK;
    QPushButton* btnCancel;
};

// The record loader's ".CSV" reader, as src/app registers it: a window made and freed around each call.
class TMiniWrightDigitalImport : public IfMiniWrightDigital
{
public:
    void Import(const QString& demographicFileName, const QString& sessionsFileName, TStringList& records,
                const std::shared_ptr<IProcessUserMessageNestable>& messages) override;
};
