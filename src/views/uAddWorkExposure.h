/*
 * Declares a form whose controls are public members, while the chosen colour is private and
 * changes only through SetWorkExposure or the colour button.
 */
#pragma once
// The dialog "Work Exposure": a work exposure's name and the colour it is drawn in.

#include "sxcolor.h"
#include "uvornform.h"

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TfNewWorkExposure : public TVornForm
{
    Q_OBJECT
public:
    explicit TfNewWorkExposure(QWidget* parent = nullptr);

    void SetWorkExposure(const QString& name, TColor colour);
    QString GetWorkExposureName() const;
    TColor GetWorkExposureColour() const { return FColour; }

    void btnChooseColourClick();

    QGroupBox* tsWorkExposure;
    QLabel* lblWorkExposure;
    QLineEdit* edtWorkExposure;
    QLabel* lblColour;
    QFrame* sColour;
    QPushButton* btnChooseColour;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowColour();

    // Holds the colour as a value of its own, so GetWorkExposureColour does not have to read it
    // back from the swatch's palette.
    TColor FColour = clBlack;
};
