#pragma once
// Confirmation of an operation on a number of files; the base of the dialogs that add the choice of a
// file, a folder or the naming of new files.

#include "uvornform.h"

class QLabel;
class QPushButton;
class QWidget;

class TOperationConfirm : public TVornForm
{
    Q_OBJECT
public:
    TOperationConfirm();

    // OK (1) or Cancel (2).
    int Confirm(int numberOfFiles, bool showNumber, const QString& description);

    QWidget* PnlNumber;
    QLabel* LblNumber;
    QWidget* PnlDescription;
    QLabel* LblDescription;
    QWidget* PnlMain;
    QWidget* PnlButtons;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnHelp;

protected:
    void hideEvent(QHideEvent* event) override;
    // Sizes a description panel to its word-wrapped text plus 15 pixels.
    static int SizeDescription(QWidget* panel, QLabel* label, const QString& description);
    // The main panel's height as the derived dialog lays it out.
    virtual int MainPanelHeight() const { return 0; }
    virtual void LayoutMainPanel() {}
    void LayoutPanels();

    int FLabelWidth;
};
