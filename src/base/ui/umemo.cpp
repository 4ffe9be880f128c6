/*
 * Builds a read-only text window for the results of an operation and hands out its cached
 * instance. A caller takes the form from GetResultsForm, fills it with AddLine or SetLines, then
 * waits in ShowResults until the user closes it.
 */
#include "umemo.h"

#include "sxstrings.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFrmMemo::TFrmMemo()
    : Memo(new QPlainTextEdit(this)), BtnOK(new QPushButton(QStringLiteral("&OK"), this)),
      BtnHelp(CreateHelpButton(this))
{
    setWindowTitle(QStringLiteral("Results of operation ..."));
    Memo->setReadOnly(true);
    Memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    BtnOK->setDefault(true);
    connect(BtnOK, &QPushButton::clicked, this, &TFrmMemo::accept);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BtnOK);
    buttons->addWidget(BtnHelp);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 9, 8, 9);
    layout->addWidget(Memo);
    layout->addLayout(buttons);
    resize(500, 400);
}

TFrmMemo* TFrmMemo::GetResultsForm()
{
    TFrmMemo* form = GetCachedInstance<TFrmMemo>();
    // A cached form may still carry the help page, caption and text of its last use, so all three
    // are reset before it is handed out.
    form->SetHelpUrl(QString());
    form->setWindowTitle(QStringLiteral("Results of operation ..."));
    form->Memo->clear();
    return form;
}

QStringList TFrmMemo::GetLines() const
{
    QStringList lines = Memo->toPlainText().split(QLatin1Char('\n'));
    // Splitting an empty text gives one empty string, so that case is turned into no lines at all.
    // A memo holding one blank line reads back the same way.
    if (lines.size() == 1 && lines.first().isEmpty())
        lines.clear();
    return lines;
}

void TFrmMemo::AddLine(const QString& line)
{
    Memo->appendPlainText(ShownText(line));
}

void TFrmMemo::SetLines(const QStringList& lines)
{
    Memo->setPlainText(ShownText(lines.join(QLatin1Char('\n'))));
}

int TFrmMemo::ShowResults()
{
    return exec();
}

void TFrmMemo::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    Memo->setReadOnly(true);
    Memo->setFocus(Qt::OtherFocusReason);
}
