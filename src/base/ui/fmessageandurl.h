#pragma once
// The message window with a clickable link (web addresses only) and an optional Cancel button.

#include "uvornform.h"

class QLabel;
class QPushButton;

class TfMessageAndUrl : public TVornForm
{
    Q_OBJECT
public:
    TfMessageAndUrl();

    void FormCreate() override;
    // Fills the window; call before showing it.
    void SetMessage(const QString& caption, const QString& text, const QString& link, bool showCancel);

    QLabel* LblText;
    QLabel* LblLink;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
};

// Shows the window from the form cache and gives it back afterwards.
int ShowMessageAndUrlWindow(const QString& caption, const QString& text, const QString& link,
                            bool showCancel);
// Makes ShowMessageAndUrl use the window.
void InstallMessageAndUrlWindow();
