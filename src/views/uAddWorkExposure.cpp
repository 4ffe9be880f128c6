/*
 * Builds a small modal form in which a name is typed and a colour is picked. SetWorkExposure fills
 * it before it is shown, and the two getters give back the result once it closes. The colour lives
 * in FColour and the swatch only mirrors it, so each change of FColour is followed by ShowColour.
 */
#include "uAddWorkExposure.h"

#include "sxinputquery.h"

#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TfNewWorkExposure::TfNewWorkExposure(QWidget* parent)
    : TVornForm(parent), tsWorkExposure(new QGroupBox(QStringLiteral("Work Exposure"), this)),
      lblWorkExposure(new QLabel(QStringLiteral("Description of Work Exposure"), tsWorkExposure)),
      edtWorkExposure(new QLineEdit(tsWorkExposure)),
      lblColour(new QLabel(QStringLiteral("Colour used for Work Exposure"), tsWorkExposure)),
      sColour(new QFrame(tsWorkExposure)),
      btnChooseColour(new QPushButton(QStringLiteral("..."), tsWorkExposure)),
      btnOK(new QPushButton(QStringLiteral("OK"), this)),
      btnCancel(new QPushButton(QStringLiteral("Cancel"), this))
{
    setObjectName(QStringLiteral("fNewWorkExposure"));
    setWindowTitle(QStringLiteral("Work Exposure"));
    edtWorkExposure->setObjectName(QStringLiteral("edtWorkExposure"));
    sColour->setObjectName(QStringLiteral("sColour"));
    btnChooseColour->setObjectName(QStringLiteral("btnChooseColour"));
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    lblWorkExposure->setBuddy(edtWorkExposure);
    sColour->setFrameShape(QFrame::Box);
    sColour->setFixedSize(48, 22);
    // ShowColour changes the Window colour of the palette, and a plain frame paints that colour
    // only when it fills its own background.
    sColour->setAutoFillBackground(true);
    btnChooseColour->setFixedWidth(28);
    btnOK->setDefault(true);

    auto* grid = new QGridLayout(tsWorkExposure);
    grid->addWidget(lblWorkExposure, 0, 0, 1, 3);
    grid->addWidget(edtWorkExposure, 1, 0, 1, 3);
    grid->addWidget(lblColour, 2, 0);
    grid->addWidget(sColour, 2, 1);
    grid->addWidget(btnChooseColour, 2, 2);
    // The first column takes the spare width, so the swatch and its button stay together at the
    // right edge.
    grid->setColumnStretch(0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tsWorkExposure);
    layout->addLayout(buttons);
    // The height comes from the size hint, so this has to follow the layouts; earlier the hint
    // would not include the controls.
    resize(340, sizeHint().height());
    // Gives the swatch the default colour, for a dialog opened without SetWorkExposure.
    ShowColour();

    connect(btnChooseColour, &QPushButton::clicked, this, &TfNewWorkExposure::btnChooseColourClick);
    // OK closes the dialog without looking at the name, so a caller can receive an empty one.
    connect(btnOK, &QPushButton::clicked, this, &TfNewWorkExposure::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TfNewWorkExposure::reject);
}

void TfNewWorkExposure::SetWorkExposure(const QString& name, TColor colour)
{
    edtWorkExposure->setText(name);
    FColour = colour;
    ShowColour();
}

QString TfNewWorkExposure::GetWorkExposureName() const
{
    return edtWorkExposure->text();
}

void TfNewWorkExposure::btnChooseColourClick()
{
    // The colour dialog works on a copy, so FColour and the swatch stay as they were unless it
    // reports success.
    TColor colour = FColour;
    if (ExecuteColorDialog(colour)) {
        FColour = colour;
        ShowColour();
    }
}

void TfNewWorkExposure::ShowColour()
{
    QPalette palette = sColour->palette();
    palette.setColor(QPalette::Window, ColorToQColor(FColour));
    sColour->setPalette(palette);
}

void TfNewWorkExposure::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // Runs at each showing, so a reused dialog also starts with the cursor in the name.
    edtWorkExposure->setFocus();
}
