/*
 * Keeps one flag per day and changes the flags by the usual click rules of a list. Click works
 * with two marks: FAnchor, where a Shift stretch starts, and FExtension, where the last stretch
 * ended, or -1 when there is none to undo. Runs condenses the flags into stretches of neighbouring
 * days, which both the suggested date ranges and the painting use. Reset has to give the number of
 * days first, as days outside it count as unselected.
 */
#include "uDaySelection.h"

#include "dates.h"
#include "uPseudoDays.h"

#include <QPainter>

#include <algorithm>

void TDaySelection::Reset(int dayCount)
{
    TBooleanList* flags = FFlags.GetEditable();
    flags->Clear();
    for (int i = 0; i < dayCount; ++i)
        flags->Add(false);
    FAnchor = 0;
    FExtension = -1;
}

bool TDaySelection::IsSelected(int day) const
{
    return day >= 0 && day < GetCount() && FFlags.GetReadOnly()->GetValue(day);
}

void TDaySelection::SetRange(int from, int to, bool value)
{
    TBooleanList* flags = FFlags.GetEditable();
    // The ends may come in either order and are cut to the existing days: with 10 days, 12 to 7
    // becomes 7 to 9. Without any days the loop does not run.
    const int first = std::max(0, std::min(from, to));
    const int last = std::min(GetCount() - 1, std::max(from, to));
    for (int i = first; i <= last; ++i)
        flags->SetValue(i, value);
}

bool TDaySelection::Click(int day, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    const bool ctrl = modifiers.testFlag(Qt::ControlModifier);
    const bool valid = day >= 0 && day < GetCount();
    if (shift && ctrl)
        return false;
    if (shift) {
        if (!valid || day == FAnchor)
            return false;
        // The previous stretch is taken back before the new one is set. With anchor 3 and
        // extension 8, a click on 5 clears 5 to 8 and then selects 3 to 5; a click on 1 clears 1
        // to 8 and selects 1 to 3.
        if (FExtension >= 0)
            SetRange(FExtension, day, false);
        SetRange(FAnchor, day, true);
        FExtension = day;
        return true;
    }
    if (ctrl) {
        if (!valid)
            return false;
        const bool selected = !IsSelected(day);
        FFlags.GetEditable()->SetValue(day, selected);
        if (selected)
            FAnchor = day;
        FExtension = -1;
        return true;
    }
    SetRange(0, GetCount() - 1, false);
    // A plain click outside the days clears everything but leaves the anchor where it was.
    if (valid) {
        FFlags.GetEditable()->SetValue(day, true);
        FAnchor = day;
    }
    FExtension = -1;
    return true;
}

std::vector<TDaySelection::TRun> TDaySelection::Runs() const
{
    std::vector<TRun> runs;
    for (int i = 0; i < GetCount(); ++i) {
        if (!IsSelected(i))
            continue;
        int last = i;
        // Ends by itself at the last day, since IsSelected is false beyond it.
        while (IsSelected(last + 1))
            ++last;
        runs.emplace_back(i, last);
        i = last;
    }
    return runs;
}

bool TDaySelection::AllSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (!IsSelected(i))
            return false;
    return true;
}

void TDaySelection::AddSuggestedDateRanges(TVornDateRangeList& list, const TPseudoDayListReadOnly& days) const
{
    const bool all = AllSelected();
    // The score may hold fewer days than there are flags, so the shorter of the two sets the
    // limit.
    const int lastDay = std::min(GetCount(), days.GetCount()) - 1;
    int number = 0;
    for (const auto& [first, last] : Runs()) {
        // Runs come in ascending order, so once one goes past the limit the later ones do too.
        if (last > lastDay)
            break;
        if (last == GetCount() - 1 && all)
            continue;
        ++number;
        const TDateTime start = days.GetPseudoDay(first)->GetStartTime();
        const TDateTime end = days.GetPseudoDay(last)->GetEndTime();
        list.AddDateRange(
            QStringLiteral("Selected Days ") + (number == 1 ? QString() : QString::number(number)) +
                QStringLiteral(" (") +
                DateRangeToWords(start, end, true, false, QStringLiteral("mmmm"), QStringLiteral("yyyy")) +
                QLatin1Char(')'),
            start, end);
    }
}

void TDaySelection::Paint(QPainter& painter, const std::function<QRect(int first, int last)>& runRect,
                          QPoint offset) const
{
    painter.save();
    // The focus rectangle, over a light shade so that it stands out from the graph's own dotted lines.
    QColor shade(Qt::darkBlue);
    shade.setAlpha(40);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.setBrush(shade);
    for (const auto& [first, last] : Runs()) {
        const QRect r = runRect(first, last).translated(offset);
        // A one pixel pen draws one pixel beyond the width and height, so a rectangle 10 wide is
        // drawn as 9 to cover 10 pixels.
        if (r.isValid())
            painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    painter.restore();
}
