/*
 * Lays out a dialog with a one-column tree above its buttons, for messages that callers add
 * through GetNodes before they call ShowResults. The same form is used again, so each showing
 * centres it afresh and each hiding clears the tree; the nodes are gone once ShowResults returns.
 */
#include "uTreeView.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
#include <QVBoxLayout>

TFrmTreeView::TFrmTreeView()
    : TreeView(new QTreeWidget(this)), BtnOK(new QPushButton(QStringLiteral("&Ok"), this)),
      BtnHelp(CreateHelpButton(this))
{
    setWindowTitle(QStringLiteral("Results of Operation ..."));
    TreeView->setHeaderHidden(true);
    TreeView->setColumnCount(1);
    TreeView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // A stretched last section would ignore ResizeToContents and fit the only column to the view;
    // without stretching, a long message widens the column and can be scrolled to.
    TreeView->header()->setStretchLastSection(false);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmTreeView::accept);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 8);
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* tree = new QVBoxLayout;
    tree->setContentsMargins(8, 10, 8, 10);
    tree->addWidget(TreeView);
    layout->addLayout(tree, 1);
    layout->addLayout(buttons);
    resize(688, 411);
}

void TFrmTreeView::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame geometry includes the title bar and borders, so the whole window is centred in
        // the area that task bars leave free.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TFrmTreeView::hideEvent(QHideEvent* event)
{
    TreeView->clear();
    TVornForm::hideEvent(event);
}
