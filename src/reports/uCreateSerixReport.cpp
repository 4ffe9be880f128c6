#include "uCreateSerixReport.h"

#include "Demographic.h"
#include "SerixConstants.h"
#include "personaldetailsfile.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

void TReportStyle::SetStyleFontSize(int number, int dpi, int size)
{
    const TVornReportTextStyle& text = GetDrawerStyle(number)->TextStyle;
    SetStyleFont(number, dpi, text.Font.Name, size, text.Font.Style, text.LineSpacing, text.Alignment,
                 text.Font.Color);
}

void TReportStyle::Setup(int dpi)
{
    TSerixStyle::Setup(dpi);
    // Spacings: top, bottom, left, right.
    SetStyleSpacings(0, 15, 0, 15, 0, false, false, false, false);
    SetStyleFontSize(1, dpi, 14);
    SetStyleSpacings(1, 30, 0, 0, 0, false, false, false, false);
    SetStyleFontSize(2, dpi, 12);
    SetStyleSpacings(2, 20, 0, 0, 0, false, false, false, false);
    SetStyleSpacings(7, 15, 0, 0, 0, false, false, false, false);
    SetStyleSpacings(10, 15, 5, 0, 0, false, false, false, false);
    SetStyleSpacings(11, 15, 5, 0, 0, false, false, false, false);
    SetStyleSpacings(16, 15, 0, 15, 0, false, false, false, false);
    SetStyleSpacings(17, 0, 0, 20, 20, false, false, false, false);
    SetStyleFontSize(19, dpi, 10);
    const TColor grey = RGBToColor(190, 190, 190);
    SetStyleBrush(20, nullptr, grey, Qt::SolidPattern);
    SetStylePen(20, grey, 1, Qt::SolidLine);
}

namespace
{
QString OrElse(const QString& text, const QString& fallBack)
{
    return text.isEmpty() ? fallBack : text;
}
} // namespace

QString RecordFooterSummary(const TSpirometryRecordReadOnly& record)
{
    const TDemographicReadOnly& header = *record.GetDemographic();
    const TSpirometryListReadOnly& timeline = *record.GetTimeline();
    QStringList jobs;
    if (const TStringList* list = header.GetJobs()->GetStrings()) {
        for (int i = 0; i < list->GetCount(); ++i)
            jobs << list->GetString(i);
    }
    const QString separator = QStringLiteral(", ");
    return DateToText(timeline.GetFirstDate()) + QStringLiteral(" - ") + DateToText(timeline.GetLastDate()) +
           separator + OrElse(header.GetFullName(), QStringLiteral("No Name")) + separator +
           OrElse(header.GetPatientID(), QStringLiteral("No ID")) + separator +
           OrElse(header.GetMeterTypeText(), QStringLiteral("No Meter Type")) + separator +
           OrElse(header.GetExposure(), QStringLiteral("No Exposure Entered")) + separator +
           OrElse(jobs.join(separator), QStringLiteral("No Job Entered")) + separator +
           OrElse(header.GetWorkplace(), QStringLiteral("No Workplace Entered"));
}

void AddRecordPageFooter(TVornReportHeaderFooter& footer, const TSpirometryRecordReadOnly& record)
{
    AddStyleCommand(footer, 25);
    TVornReportTableFormer former;
    former.SetRowCount(2);
    former.SetColumnCount(2);
    former.SplitAcross = true;
    former.SplitDown = true;
    former.setCell(0, 0,
                   MakeShrinkingParagraphFormerCell(RecordFooterSummary(record), 80, 0, cmtPercentOfPageWidth,
                                                    nullptr, 0, 1, 1, true, true));
    former.setCell(0, 1,
                   MakeParagraphFormerCell(QStringLiteral("Page {$PG} of {$PGC}"), 100, -1,
                                           cmtPercentOfRemainingWidth, 1, 1, true, true,
                                           MakeTextAlignmentCommand(raRight), 0));
    former.setCell(1, 0,
                   MakeParagraphFormerCell(
                       QStringLiteral("Any questions you have about this report can be answered on the Serix "
                                      "website ") +
                           GetHelpSiteAddress(),
                       100, 25, cmtPercentOfRemainingWidth, 2, 1, true, true, nullptr, 0));
    AddTableObject(QStringLiteral("Footer"), footer, 0, 0, former);
}

QString AbsoluteDifferenceSentence(bool optimal, double difference)
{
    if (difference >= 15.7)
        return optimal ? QStringLiteral(
                             "98% of workers with optimal data and a score >= 15.7 will have occupational "
                             "asthma.")
                       : QStringLiteral("83% of workers with suboptimal data and a score >= 15.7 will have "
                                        "occupational asthma.");
    return optimal ? QStringLiteral(
                         "31% of workers with  a history suggestive of occupational asthma and optimal "
                         "data and a score < 15.7 will have occupational asthma.")
                   : QStringLiteral("48% of workers with a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 15.7 will have  occupational asthma.");
}

QString PercentPredictedSentence(bool optimal, double percent)
{
    if (percent >= 3.3)
        return optimal ? QStringLiteral("86% of workers with optimal data and a score >= 3.3 will have "
                                        "occupational asthma.")
                       : QString();
    return optimal ? QStringLiteral(
                         "18% of workers with  a history suggestive of occupational asthma and optimal "
                         "data and a score < 3.3 will have  occupational asthma.")
                   : QStringLiteral("37% of workers with  a history suggestive of occupational asthma and "
                                    "suboptimal data and a score < 3.3 will have occupational asthma.");
}

QString AbcScoreSentence(double abc)
{
    return abc >= 15
               ? QStringLiteral("91% of workers with optimal data and a score >= 15 will have occupational "
                                "asthma.")
               : QStringLiteral("32% of workers with  a history suggestive of occupational asthma and "
                                "optimal data and a score < 15 will have occupational asthma.");
}

QString TimepointSentence(int result)
{
    switch (result) {
    case 1:
        return QStringLiteral("93% of workers with analysable data and a positive timepoint score will have "
                              "occupational asthma.");
    case 2:
        return QStringLiteral(
            "23% of workers with  a history suggestive of occupational asthma and analysable "
            "data and a negative timepoint score  will have occupational asthma.");
    default:
        return QString();
    }
}

QString SerixScoreSentence(bool optimal, double score)
{
    if (score >= 2.5)
        return optimal
                   ? QStringLiteral("92% of workers with optimal data and a positive Serix score will have "
                                    "occupational asthma.")
                   : QStringLiteral("83% of workers with sub optimal data and a positive Serix score will "
                                    "have occupational asthma.");
    return optimal
               ? QStringLiteral(
                     "26% of workers with  a history suggestive of occupational asthma and optimal "
                     "data and a negative Serix score will have occupational asthma.")
               : QStringLiteral("36% of workers with  a history suggestive of occupational asthma and sub "
                                "optimal data and a negative Serix score will have occupational asthma.");
}
