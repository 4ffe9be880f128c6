/*
 * Stacks four panels of one fixed width into a confirmation dialog and runs it modally. Confirm
 * fills the number and description panels, asks the derived dialog for the main panel's height and
 * then calls LayoutPanels. Heights must be fixed before that call, since the window's height is
 * their sum.
 */
#include "uoconfirm.h"

#include "sxstrings.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace
{
constexpr int DialogWidth = 451;
constexpr int ButtonPanelHeight = 41;
} // namespace

TOperationConfirm::TOperationConfirm()
    : PnlNumber(new QWidget(this)), LblNumber(new QLabel(PnlNumber)), PnlDescription(new QWidget(this)),
      LblDescription(new QLabel(PnlDescription)), PnlMain(new QWidget(this)), PnlButtons(new QWidget(this)),
      BtnOK(new QPushButton(QStringLiteral("OK"), PnlButtons)),
      BtnCancel(new QPushButton(QStringLiteral("Cancel"), PnlButtons)), BtnHelp(CreateHelpButton(PnlButtons)),
      FLabelWidth(DialogWidth - 10)
{
    setWindowTitle(QStringLiteral("Please confirm choice ..."));
    LblNumber->setText(QStringLiteral("You have chosen to perform this operation on 108 files"));
    for (QLabel* l : {LblNumber, LblDescription}) {
        l->setWordWrap(true);
        // Plain text keeps characters such as "<" in a description from being read as markup.
        l->setTextFormat(Qt::PlainText);
    }
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TOperationConfirm::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &TOperationConfirm::reject);
}

int TOperationConfirm::SizeDescription(QWidget* panel, QLabel* label, const QString& description)
{
    const QString text = ShownText(description);
    label->setText(text);
    const int width = DialogWidth - 10;
    // The measuring rectangle is 441 wide and over a million pixels high, so only the width limits
    // the text. A text 32 pixels high gives a panel of 47, an empty one a panel of 15.
    const int height =
        text.isEmpty()
            ? 0
            : label->fontMetrics().boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text).height();
    label->setGeometry(5, 5, width, height);
    panel->setFixedHeight(height + 15);
    return height + 15;
}

void TOperationConfirm::LayoutPanels()
{
    LayoutMainPanel();
    int y = 0;
    for (QWidget* panel : {PnlNumber, PnlDescription, PnlMain, PnlButtons}) {
        // The dialog is not shown yet, so isVisible would be false for its panels; isVisibleTo
        // tells whether a panel will show with it. A hidden panel takes no height.
        const int h = panel->isVisibleTo(this) || panel == PnlButtons ? panel->height() : 0;
        panel->setGeometry(0, y, DialogWidth, h);
        y += h;
    }
    // This is 451 - 240 - 10 = 201, so the buttons start at 201, 281 and 361.
    const int bx = DialogWidth - 3 * 80 - 10;
    BtnOK->setGeometry(bx, 8, 75, 25);
    BtnCancel->setGeometry(bx + 80, 8, 75, 25);
    BtnHelp->setGeometry(bx + 160, 8, 75, 25);
    setFixedSize(DialogWidth, y);
}

int TOperationConfirm::Confirm(int numberOfFiles, bool showNumber, const QString& description)
{
    LblNumber->setText(
        QStringLiteral("You have chosen to perform this operation on %1 files.").arg(numberOfFiles));
    LblNumber->setGeometry(5, 4, FLabelWidth, 17);
    PnlNumber->setFixedHeight(showNumber ? 25 : 0);
    PnlNumber->setVisible(showNumber);
    SizeDescription(PnlDescription, LblDescription, description);
    PnlMain->setFixedHeight(MainPanelHeight());
    PnlButtons->setFixedHeight(ButtonPanelHeight);
    LayoutPanels();
    // LayoutPanels has already fixed the window's size, so width and height are final here.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    return exec();
}

void TOperationConfirm::hideEvent(QHideEvent* event)
{
    TVornForm::hideEvent(event);
    // The help page lasts for one showing only; a caller has to set it again before the next
    // Confirm.
    SetHelpUrl(QString());
}
