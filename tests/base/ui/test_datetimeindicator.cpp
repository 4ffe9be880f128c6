/*
 * Checks a widget that places marks along a vertical time span and lets the user drag them. The
 * tests build a TIndicator whose span of 1 covers 100 pixels, so a mark's position is a margin of
 * 3 plus its share of the span times 100. Marks go in through the editable list; the tests then
 * read positions back, grab the painted image or send mouse events. A drag hands its result to
 * OnDateChange, and the handlers here either record the value or write it into the mark.
 */
#include "datetimeindicator.h"
#include "sxformat.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
// A thing a mark stands for.
class TThing : public TVornContainerListObject
{
};

// The indicator is a child of parent, which deletes it, so nothing here may delete the raw
// pointer. The initialiser of start runs before the constructor body, which is why the body can
// already use it.
struct TIndicator {
    TIndicator()
    {
        parent.setGeometry(300, 100, 100, 300);
        indicator = new TDateTimeIndicator(&parent);
        // Only the width of 12 lasts: the scale set below makes the height 107.
        indicator->resize(12, 10);
        indicator->SetIndicatorHeight(3);
        indicator->SetScaleTop(20);
        indicator->SetScaleHeight(100);
        indicator->SetStartDT(start);
        indicator->SetEndDT(start + 1);
        parent.show();
    }
    // Gives the indicator's own list by its editable side, so a mark added here is placed by the
    // indicator itself.
    TVornDTMarkList* Marks() const { return indicator->GetIndicatedDateTimes()->GetEditable(); }
    int Position(int i) const { return Marks()->GetMark(i)->GetPosition(); }
    QWidget parent;
    TDateTimeIndicator* indicator;
    const TDateTime start = EncodeDate(2008, 5, 12);
    TThing a, b, c;
};

// Looks for an exact match, so a blended edge pixel does not count. An image without pixels gives
// false.
bool HasColour(const QImage& image, const QColor& colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                return true;
    return false;
}
} // namespace

TEST(DateTimeIndicator, GeometryFollowsTheScale)
{
    TIndicator w;
    // The margin lies above the scale: 20 - 3 = 17. Positions run from 3 to 103, which is 101
    // rows, and 3 more on each side make 107.
    EXPECT_EQ(w.indicator->y(), 17);
    EXPECT_EQ(w.indicator->height(), 100 + 2 * 3 + 1);
}

TEST(DateTimeIndicator, MarksArePlacedOnTheSpanAndHeldWithinIt)
{
    TIndicator w;
    struct Case {
        TDateTime offset;
        int expected;
    };
    // Offsets of -2 and 5 lie outside the span and are held at its ends, 3 and 103, the same
    // places as offsets 0 and 1.
    const Case cases[] = {{0.5, 3 + 50}, {0.25, 3 + 25}, {-2, 3}, {5, 103}, {0.0, 3}, {1.0, 103}};
    for (const Case& c : cases)
        w.Marks()->AddMark(&w.a, w.start + c.offset);
    // The index works for both lists because marks keep the order in which they were added until
    // Sort is called.
    for (int i = 0; i < int(std::size(cases)); ++i)
        EXPECT_EQ(w.Position(i), cases[i].expected) << cases[i].offset;
    // No mark is touched, yet the first one moves: 0.5 of a span of 2 is a quarter, so 3 + 25 =
    // 28.
    w.indicator->SetEndDT(w.start + 2);
    EXPECT_EQ(w.Position(0), 3 + 25);
}

TEST(DateTimeIndicator, AnEmptySpanOrNoHeightPutsEveryMarkAtTheTop)
{
    TIndicator w;
    w.Marks()->AddMark(&w.a, w.start + 0.5);
    w.Marks()->AddMark(&w.b, w.start + 3);
    // With end equal to start there is no length to take a share of, so even the mark beyond the
    // end goes to the top.
    w.indicator->SetEndDT(w.start);
    EXPECT_EQ(w.Position(0), 3);
    EXPECT_EQ(w.Position(1), 3);
    // The markers use this pen and brush, so red in the grabbed image tells whether a marker was
    // painted.
    w.indicator->SetIndicatorPen(QPen(Qt::red));
    w.indicator->SetIndicatorBrush(QBrush(Qt::red));
    EXPECT_FALSE(HasColour(w.indicator->grab().toImage(), Qt::red)) << "only the bracket is drawn";
    // The same marks on a real span are painted, which shows that the search for red can succeed.
    w.indicator->SetEndDT(w.start + 1);
    EXPECT_TRUE(HasColour(w.indicator->grab().toImage(), Qt::red));

    w.indicator->SetScaleHeight(0);
    EXPECT_EQ(w.Position(0), 3);
    // A value no drag would report, so the check at the end fails if the handler never ran.
    TDateTime reported = -1;
    w.indicator->OnDateChange = [&](TDateTimeIndicator*, TVornContainerListObject*, TDateTime dt) {
        reported = dt;
    };
    // With a scale of no height the pointer's 37 pixels of travel mean nothing, and the drag must
    // still end with the start of the span.
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 3));
    QTest::mouseMove(w.indicator, QPoint(5, 40));
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 40));
    EXPECT_EQ(reported, w.start);
}

TEST(DateTimeIndicator, DraggingReportsTheNewDateTimeAndTheMarkReturns)
{
    TIndicator w;
    w.Marks()->AddMark(&w.a, w.start + 0.25);
    w.Marks()->AddMark(&w.b, w.start + 0.5);
    TVornContainerListObject* object = nullptr;
    TDateTime reported = -1;
    int reports = 0;
    w.indicator->OnDateChange = [&](TDateTimeIndicator*, TVornContainerListObject* o, TDateTime dt) {
        object = o;
        reported = dt;
        ++reports;
    };
    // The press lands 2 pixels below the mark at 53 and still grabs it. The mark then takes the
    // pointer's own position, 78 and not 76, so the 2 pixels are not carried along.
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 3 + 50 + 2));
    EXPECT_TRUE(w.indicator->IsDragging());
    QTest::mouseMove(w.indicator, QPoint(5, 3 + 75));
    EXPECT_EQ(w.Position(1), 78);
    EXPECT_TRUE(w.indicator->GetHintWindow()->isVisible());
    EXPECT_EQ(w.indicator->GetHintWindow()->text(), DateTimeToStr(w.start + 0.75));
    // Left of a control pointing right, 20 pixels right of one pointing left.
    EXPECT_GE(w.indicator->GetHintWindow()->frameGeometry().left(),
              w.indicator->mapToGlobal(QPoint(w.indicator->width() + 20, 0)).x());
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 3 + 75));
    EXPECT_FALSE(w.indicator->IsDragging());
    EXPECT_FALSE(w.indicator->GetHintWindow()->isVisible());
    // The whole drag makes one report, although the mark was already shown at its new place while
    // the button was down.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(object, &w.b);
    EXPECT_DOUBLE_EQ(reported, w.start + 0.75);
    EXPECT_EQ(w.Position(1), 53) << "the owner did not move the mark";

    // Above the span: held at the top, reported as the start.
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 28));
    QTest::mouseMove(w.indicator, QPoint(5, -30));
    EXPECT_EQ(w.Position(0), 3);
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, -30));
    EXPECT_EQ(object, &w.a);
    EXPECT_DOUBLE_EQ(reported, w.start);

    // The owner may move the mark in the event.
    w.indicator->OnDateChange = [&](TDateTimeIndicator*, TVornContainerListObject*, TDateTime dt) {
        w.Marks()->GetEditableMark(0)->SetDateTime(dt);
    };
    w.indicator->SetIndicatorDirection(idRight);
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 28));
    QTest::mouseMove(w.indicator, QPoint(5, 13));
    // Turned to the right, the control gets its hint on the other side, ending at least 10 pixels
    // before its left edge.
    EXPECT_LE(w.indicator->GetHintWindow()->frameGeometry().right(),
              w.indicator->mapToGlobal(QPoint(0, 0)).x() - 10);
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 13));
    // 13 less the margin is a tenth of the span. The mark stays because the handler stored the new
    // date, whereas above it went back to 53.
    EXPECT_EQ(w.Position(0), 13);
}

TEST(DateTimeIndicator, NoDragFarFromMarkersOrWithoutTheEvent)
{
    TIndicator w;
    w.Marks()->AddMark(&w.a, w.start + 0.5);
    // The press is right on the mark, but with no handler set a drag could report to nobody, so
    // none starts.
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 53));
    EXPECT_FALSE(w.indicator->IsDragging());
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 53));
    // An empty handler is enough to allow dragging; the presses below are refused for distance or
    // button alone.
    w.indicator->OnDateChange = [](TDateTimeIndicator*, TVornContainerListObject*, TDateTime) {};
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 53 + 4));
    EXPECT_FALSE(w.indicator->IsDragging());
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 57));
    QTest::mousePress(w.indicator, Qt::RightButton, {}, QPoint(5, 53));
    EXPECT_FALSE(w.indicator->IsDragging());
    QTest::mouseRelease(w.indicator, Qt::RightButton, {}, QPoint(5, 53));
    // 3 pixels away still grabs the mark, while 4 pixels, tried above, does not.
    QTest::mousePress(w.indicator, Qt::LeftButton, {}, QPoint(5, 53 + 3));
    EXPECT_TRUE(w.indicator->IsDragging());
    QTest::mouseRelease(w.indicator, Qt::LeftButton, {}, QPoint(5, 56));
}

TEST(DateTimeIndicator, MarksCompareSortAndCopyAllThreeFields)
{
    TThing a, b;
    TVornDTMarkListContainer list;
    list.GetEditable()->AddMark(&a, 3);
    list.GetEditable()->AddMark(&b, 1);
    list.GetEditable()->Sort();
    EXPECT_EQ(list.GetEditable()->GetMark(0)->GetObject(), &b);
    // The container holds its own copy, so changing the copy's position to 9 leaves the mark in
    // the list alone, and that one field is enough to make SameAs false.
    TVornDTMarkContainer copy(*list.GetEditable()->GetMark(0));
    EXPECT_TRUE(copy.GetReadOnly()->SameAs(*list.GetEditable()->GetMark(0)));
    copy.GetEditable()->SetPosition(9);
    EXPECT_FALSE(copy.GetReadOnly()->SameAs(*list.GetEditable()->GetMark(0)));
}
