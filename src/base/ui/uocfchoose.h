#pragma once
// Confirmation of an operation with the choice of one file.

#include "uoconfirm.h"

#include <functional>

class QFileDialog;
class QLineEdit;

class TOCFileChoose : public TOperationConfirm
{
    Q_OBJECT
public:
    TOCFileChoose();

    // The filter is written "Description (*.EXT)|*.EXT|..." and matches either case of the extension.
    int Execute(int numberOfFiles, bool showNumber, const QString& operationDescription,
                const QString& fileDescription, const QString& fileName, const QString& filter,
                const QString& defaultExtension);

    QString GetFilename() const;
    void SetFilename(const QString& value);

    void accept() override;
    // What "&File" does: opens the file dialog at the typed name.
    void FileClick();

    // Runs the file dialog; tests answer it here.
    std::function<int(QFileDialog&)> RunFileDialog;

    QWidget* PnlFileDescription;
    QLabel* LblFileDescription;
    QPushButton* BtnFile;
    QLineEdit* EdtFile;

protected:
    int MainPanelHeight() const override;
    void LayoutMainPanel() override;

private:
    QString FFilter;
    QString FDefaultExtension;
};
