#pragma once
// The about box: the program's icon and title, and its version strings in the order of their keys.

#include "uvornform.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TAboutBox : public TVornForm
{
    Q_OBJECT
public:
    static QString Caption() { return QStringLiteral("About Serix Utilities"); }

    explicit TAboutBox(QWidget* parent = nullptr);

    // Fills the memo, the picture and the label (run when the box shows).
    void FormShow();

    QLabel* ProgramIcon;
    QLabel* ProductName;
    QPlainTextEdit* Memo;
    QPushButton* OKButton;

protected:
    void showEvent(QShowEvent* event) override;
};

// From the form cache, modally, under its caption; given back after.
void ShowAboutBox();
