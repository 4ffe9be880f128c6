#pragma once
// The window in which a finished operation lists its results as text.

#include "uvornform.h"

#include <QStringList>

class QPlainTextEdit;
class QPushButton;

class TFrmMemo : public TVornForm
{
    Q_OBJECT
public:
    TFrmMemo();

    // From the form cache, emptied, captioned "Results of operation ...".
    static TFrmMemo* GetResultsForm();
    QStringList GetLines() const;
    void AddLine(const QString& line);
    void SetLines(const QStringList& lines);
    int ShowResults();

    QPlainTextEdit* Memo;
    QPushButton* BtnOK;
    QPushButton* BtnHelp;

protected:
    void showEvent(QShowEvent* event) override;
};
