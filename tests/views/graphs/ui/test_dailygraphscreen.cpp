// The daily graph on a window panel in a scroll area (offscreen), measured with the fake-metric test device.

#include "../dailygraphtesting.h"

#include "VornPanel.h"
#include "sxmetafile.h"
#include "sxrendertools.h"
#include "uDrawMaxMinMeanGraphToScreen.h"

#include <QApplication>
#include <QScrollArea>
#include <gtest/gtest.h>

namespace
{

// Holds a panel in a scroll area together with the graph that draws on it. Graph is declared last,
// so it is destroyed first, while the panel it was created with still exists.
struct TGraphWindow {
    explicit TGraphWindow(int width, int viewportHeight)
    {
        // The scroll area must not resize the panel itself, as the tests check the height the
        // graph gives it. Without frame and scroll bars the viewport has exactly the size asked
        // for.
        Scroll.setWidgetResizable(false);
        Scroll.setFrameShape(QFrame::NoFrame);
        Scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Scroll.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        Panel = new TVornPanel;
        Panel->resize(width, 100);
        // The scroll area takes ownership of the panel, so the raw pointer is never deleted here.
        Scroll.setWidget(Panel);
        Scroll.resize(width, viewportHeight);
        Scroll.show();
        // Pending show and resize events are handled first, so the graph is created against
        // settled sizes.
        QApplication::processEvents();
        Graph = CreateMaxMinMeanGraph<TDrawMaxMinMeanGraphToScreen>(Panel, &Scroll, TestReferenceDevice());
    }
    bool Show(const TDailyRecord& r)
    {
        return Graph->Show(r.Record(), &r.Score, nullptr, 1.0f, true, true, false, &r.Uninterpreted);
    }

    QScrollArea Scroll;
    TVornPanel* Panel = nullptr;
    std::unique_ptr<TDrawMaxMinMeanGraphToScreen> Graph;
};

TEST(DailyGraphScreen, ShowBeforeAnyRecordDrawsNothingAndAnswersTrue)
{
    TGraphWindow window(800, 300);
    EXPECT_TRUE(window.Graph->Show(nullptr, nullptr, nullptr, 1.0f, true, true, false, nullptr));
    // The panel keeps the height of 100 it got in the constructor.
    EXPECT_EQ(window.Panel->height(), 100);
    EXPECT_FALSE(window.Graph->GetPicture()->HasDrawing());
}

TEST(DailyGraphScreen, ThePanelTakesTheGraphsHeightOrTheScrollAreasWhenThatIsTaller)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    {
        TGraphWindow shortWindow(900, 200);
        ASSERT_TRUE(shortWindow.Show(r));
        const int graphHeight = shortWindow.Graph->GetHeight();
        EXPECT_GT(graphHeight, 200);
        EXPECT_EQ(shortWindow.Panel->height(), graphHeight);
        // The panel needs one pixel more than the content.
        EXPECT_EQ(graphHeight, shortWindow.Graph->GetContentHeight() + 1);
    }
    TGraphWindow tallWindow(900, 1500);
    ASSERT_TRUE(tallWindow.Show(r));
    EXPECT_EQ(tallWindow.Panel->height(), 1500);
    // Drawn again in the taller panel, the graph sits in its middle.
    ASSERT_TRUE(tallWindow.Show(r));
    // The first Show drew while the panel was still 100 high and then made it 1500. Only the
    // second can centre the content in the new height.
    EXPECT_EQ(tallWindow.Graph->GetTopMargin(), (1500 - tallWindow.Graph->GetContentHeight()) / 2);
    EXPECT_TRUE(tallWindow.Graph->GetPicture()->Texts().contains(QStringLiteral("January, 2007")));
}

TEST(DailyGraphScreen, AGraphThatCannotBeDrawnEmptiesThePanel)
{
    // The empty list leaves nothing to draw. Unlike a null record, this answers false and shrinks
    // the panel to 0.
    TDailyRecord r(Days(3, {}));
    TGraphWindow window(800, 300);
    EXPECT_FALSE(window.Show(r));
    EXPECT_EQ(window.Panel->height(), 0);
    EXPECT_TRUE(window.Graph->FitsWidth());
}

TEST(DailyGraphScreen, DayAtXNamesTheDayUnderThePointer)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    TGraphWindow window(400, 300);
    window.Graph->SetFirstDay(3);
    ASSERT_TRUE(window.Show(r));
    const TDrawMaxMinMeanGraph& g = *window.Graph;
    const int w = g.GetDayWidth();
    // Days count from 0 and start one pixel right of the margin. With day 3 first, 25 widths
    // further on would be day 28, but the last day is 27, so the answer is -1.
    const struct {
        int X, Day;
    } cases[] = {
        {g.GetLeftMargin(), -1},                // the row labels
        {g.GetLeftMargin() + 1, 3},             // the first day shown
        {g.GetLeftMargin() + 2 * w + w / 2, 5}, // two days on
        {g.GetLeftMargin() + 25 * w + 1, -1},   // after the last day
    };
    for (const auto& c : cases)
        EXPECT_EQ(g.DayAtX(c.X), c.Day) << c.X;
    // Both end days are included: two day widths, less 2 pixels.
    const QRect days = g.DaysRect(4, 5);
    EXPECT_EQ(days,
              QRect(g.DayLeft(4), g.GetTopMargin() + g.GetHeaderHeight(), 2 * w - 2, g.GetPlotHeight()));
    EXPECT_FALSE(window.Graph->FitsWidth());
}

TEST(DailyGraphScreen, ScrolledToTheLastDayItStandsAloneBesideItsLegend)
{
    TDailyRecord r([](TSpirometryRecord& record) { MakeDayWorkerRecord(record); });
    TGraphWindow window(600, 300);
    window.Graph->SetFirstDay(27);
    ASSERT_TRUE(window.Show(r));
    const TDrawMaxMinMeanGraph& g = *window.Graph;
    EXPECT_EQ(g.GetShownDayCount(), 1);
    const TMetafile& picture = *window.Graph->GetPicture();
    // Day 28 does not exist; its left edge is simply where day 27 ends, and the legend starts 5
    // pixels beyond it.
    const int legendX = g.DayLeft(28) + 5;
    EXPECT_EQ(legendX, g.GetLeftMargin() + 1 + g.GetDayWidth() + 5);
    const QPoint at = TextAt(picture, QStringLiteral("Daily Max"));
    EXPECT_EQ(at.x(), legendX + g.GetLegendRowHeight() + 2 * (g.GetLineHeight() / 5));
    // One day in the table: Sunday 28 January.
    const QStringList texts = picture.Texts();
    // The list counts whole strings, so month names and legend texts containing these letters do
    // not matter.
    EXPECT_EQ(texts.count(QStringLiteral("S")), 1);
    EXPECT_EQ(texts.count(QStringLiteral("M")), 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("January, 2007")));
    // The picture is what the panel paints.
    window.Panel->repaint();
    const QImage shot = window.Panel->grab().toImage();
    EXPECT_EQ(shot.size(), window.Panel->size());
    // The image is saved for viewing only; nothing depends on whether saving succeeds.
    shot.save(ArtifactPath(QStringLiteral("dailygraph_panel_lastday.png")));
}

} // namespace
