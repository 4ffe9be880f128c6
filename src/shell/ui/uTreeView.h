#pragma once
// The window "Results of Operation ...": a tree of collected messages, shown after an operation over
// files. It comes from the form cache and is emptied whenever it hides.

#include "uvornform.h"

class QPushButton;
class QTreeWidget;

class TFrmTreeView : public TVornForm
{
    Q_OBJECT
public:
    TFrmTreeView();

    // From the form cache; give it back with HideAndRelease.
    static TFrmTreeView* GetCachedInstance() { return TVornForm::GetCachedInstance<TFrmTreeView>(); }

    // The nodes the processors and ShowStoredMessagesInTree write to.
    QTreeWidget* GetNodes() const { return TreeView; }
    int ShowResults() { return exec(); }

    QTreeWidget* TreeView;
    QPushButton* BtnOK;
    QPushButton* BtnHelp;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
};
