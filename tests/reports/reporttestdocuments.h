#pragma once
// Test documents for the printer: "Body n" on page n (a page break before each page after the first,
// landscape pages turned by orientation commands) and a footer "Page {$PG} of {$PGC}".

#include "vornreportcommands.h"
#include "vornreportdrawingobjects.h"
#include "vornreportengine.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>
#include <vector>

inline void AddText(TVornReportDocumentObjectList& list, const QString& text, quint16 modifiers = 0)
{
    list.Add(MakeDisplayObject(MakeSingleLineTextCell(text, false, false), 0, modifiers));
}

// Page n is landscape when landscape[n - 1] says so.
inline std::unique_ptr<TVornReportDocument> MakePagedDocument(const std::vector<bool>& landscape,
                                                              bool footer = true)
{
    auto document = std::make_unique<TVornReportDocument>();
    bool current = false;
    for (size_t i = 0; i < landscape.size(); ++i) {
        if (landscape[i] != current) {
            AddOrientationCommand(*document, landscape[i]);
            current = landscape[i];
        }
        document->Add(
            MakeDisplayObject(MakeSingleLineTextCell(QStringLiteral("Body %1").arg(i + 1), false, false), 0,
                              i == 0 ? 0 : cpPageDown));
        if (i == 0)
            document->Add(
                MakeDisplayObject(MakeSingleLineTextCell("{$PG} and {$PGC} stay", false, false), 0, 0));
    }
    if (footer)
        AddText(document->GetFooter(), QStringLiteral("Page {$PG} of {$PGC}"));
    return document;
}

inline std::unique_ptr<TVornReportDocument> MakePagedDocument(int pages, bool footer = true)
{
    return MakePagedDocument(std::vector<bool>(static_cast<size_t>(pages), false), footer);
}

// The numbers n of the "Body n" texts, in order, joined by commas.
inline QString BodyNumbers(const QStringList& texts)
{
    static const QRegularExpression body(QStringLiteral("^Body (\\d+)$"));
    QStringList numbers;
    for (const QString& text : texts) {
        const QRegularExpressionMatch match = body.match(text);
        if (match.hasMatch())
            numbers << match.captured(1);
    }
    return numbers.join(QLatin1Char(','));
}
