/*
 * Shows the program's icon, title and version strings in a modal box. The constructor builds only
 * the widgets and their layout; the contents are filled in when the box is shown, so a box taken
 * from the form cache is up to date.
 */
#include "About.h"

#include "VersionInfo.h"
#include "sxmessagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAboutBox::TAboutBox(QWidget* parent) : TVornForm(parent)
{
    setWindowTitle(Caption());
    ProgramIcon = new QLabel(this);
    ProgramIcon->setFixedSize(32, 32);
    ProductName = new QLabel(this);
    ProductName->setTextFormat(Qt::PlainText);
    Memo = new QPlainTextEdit(this);
    Memo->setReadOnly(true);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &TAboutBox::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(ProgramIcon);
    top->addWidget(ProductName, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(OKButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(Memo, 1);
    layout->addLayout(buttons);
    resize(420, 320);
}

void TAboutBox::FormShow()
{
    QStringList lines;
    for (const auto& entry : VersionStrings())
        lines << entry.first + QStringLiteral(": ") + entry.second;
    // Replaces the whole text, so a repeated show event does not double the lines.
    Memo->setPlainText(lines.join(QLatin1Char('\n')));
    ProgramIcon->setPixmap(QApplication::windowIcon().pixmap(32, 32));
    ProductName->setText(ApplicationTitle());
}

void TAboutBox::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event.
    FormShow();
    TVornForm::showEvent(event);
}

void ShowAboutBox()
{
    TAboutBox* box = TVornForm::GetCachedInstance<TAboutBox>();
    // Set again because a cached box does not pass through the constructor.
    box->setWindowTitle(TAboutBox::Caption());
    try {
        box->exec();
    } catch (...) {
        // The box goes back on both paths; the exception then continues to the caller.
        box->HideAndRelease();
        throw;
    }
    box->HideAndRelease();
}
