#pragma once
// The shared file dialogs for record files and patient-details files.

#include <QString>
#include <QStringList>

class QFileDialog;

// "Description (*.EXT)|*.EXT|..." as Qt name filters that match the extensions in either case.
QStringList QtNameFilters(const QString& filter);

struct TFileDialogSetup {
    QString Filter;
    QString DefaultExtension;
    QString Title;
    bool Save = true;
};

const TFileDialogSetup& OldRecordSaveDialogSetup();
const TFileDialogSetup& RecordSaveDialogSetup();
const TFileDialogSetup& PatientDetailsOpenDialogSetup();
const TFileDialogSetup& PatientDetailsSaveDialogSetup();

// The program's dialogs, made on first use and kept until the application goes.
QFileDialog& OldRecordSaveDialog();
QFileDialog& RecordSaveDialog();
QFileDialog& PatientDetailsOpenDialog();
QFileDialog& PatientDetailsSaveDialog();

// Configures a dialog from a setup.
void ApplyFileDialogSetup(QFileDialog& dialog, const TFileDialogSetup& setup);
