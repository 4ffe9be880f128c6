/*
 * Lays out small reports made of test cells and checks where the cells land, which pages remain
 * and which messages come out. Positions and cell measures are tested directly on a drawer; whole
 * documents go through a printer or a screen drawer, usually a measuring pass followed by the
 * final pass, which uses the page sizes the first one reached. Test cells record the parts they
 * are asked to draw, so expectations can name page, position, size and offset as text. Errors
 * arrive in two ways: direct calls raise, while a layout hands one message to the drawer's error
 * sink and does not throw.
 */
#include "vornreportcommands.h"
#include "vornreportengine.h"

#include "reporttestcells.h"
#include "sxrendertools.h"

#include <gtest/gtest.h>

namespace
{
// A screen drawer whose errors are collected.
struct TScreen {
    TScreen(int width = 500, int height = 500) : Drawer(TestReferenceDevice(96), width, height)
    {
        // The sink keeps this, so a TScreen has to stay where it was constructed; a copy or a move
        // would leave the sink writing to the old object.
        Drawer.SetErrorSink([this](const QString& m) { Errors << m; });
    }
    // Both passes run over the same document with one drawer, so cells record their parts twice:
    // the measuring pass first, the final pass last.
    void Lay(TVornReportDocument& document)
    {
        Drawer.DrawMeasuring(document, Style);
        Drawer.DrawFinal(document, Style);
    }
    // Gives "column,row" for the final pages in page number order, by looking for each page's
    // pointer in the grid. A page that is missing from the grid adds no entry, so the list would
    // come out short.
    QStringList PageOrigins() const
    {
        QStringList origins;
        for (int i = 0; i < Drawer.GetPageCount(); ++i) {
            for (int c = 0; c < Drawer.GetPages().GetColumnCount(); ++c)
                for (int r = 0; r < Drawer.GetPages().GetRowCount(); ++r)
                    if (Drawer.GetPages().Get(c, r) == Drawer.GetPage(i))
                        origins << QStringLiteral("%1,%2").arg(c).arg(r);
        }
        return origins;
    }
    TVornReportScreenDrawer Drawer;
    TVornReportStyle Style;
    QStringList Errors;
};

// Type 0 places the cell below the one before it, type 1 to its right. The document takes
// ownership; the returned pointer is for looking at the cell and lasts no longer than the
// document.
TTestCell* AddCell(TVornReportDocument& document, int width, int height, int type = 0, quint16 modifiers = 0)
{
    auto cell = std::make_unique<TTestCell>(width, height);
    TTestCell* added = cell.get();
    document.Add(MakeDisplayObject(std::move(cell), type, modifiers));
    return added;
}

// A cell that raises while it is measured.
class TRaisingCell : public TTestCell
{
public:
    TRaisingCell() : TTestCell(1, 1) {}
    // Measuring asks for the width, so the exception comes from the middle of a layout and not
    // from building the document.
    int GetContentWidth(const TVornReportPosition&) override { throw ERangeError("bad cell"); }
};

} // namespace

TEST(ReportPositions, MoveAcrossPageEdges)
{
    TTestPrinterDrawer drawer;
    struct Case {
        int startX, startY, dx, dy;
        QString expected; // column,row x,y
    };
    // Pages here are 1000 by 1000. A move carries over in whole pages: 900 + 2500 = 3400, which is
    // column 3 at x = 400. The other coordinate and the other page index stay as they were.
    const Case cases[] = {
        {20, 0, -50, 0, "0,0 0,0"},         // stops at the left of the first column
        {900, 0, 500, 0, "1,0 400,0"},      // onto the next page right
        {900, 0, 2500, 0, "3,0 400,0"},     // across several
        {0, 990, 0, 20, "0,1 0,10"},        // down
        {100, 100, 1000, 0, "1,0 100,100"}, // exactly the remaining width lands at x = 100 of the next
    };
    for (const Case& c : cases) {
        TVornReportPosition p = drawer.StartPosition();
        p.X = c.startX;
        p.Y = c.startY;
        p.MoveBy(c.dx, c.dy);
        EXPECT_EQ(QStringLiteral("%1,%2 %3,%4").arg(p.PageColumn).arg(p.PageRow).arg(p.X).arg(p.Y),
                  c.expected)
            << c.startX << "+" << c.dx;
    }
    TVornReportPosition back = drawer.StartPosition();
    // Going right reaches column 1 at x = 500; going back 600 gives -100, which is 900 on column
    // 0. Moving left therefore crosses page edges too, and stops only at the first column.
    back.MoveBy(1500, 0);
    back.MoveBy(-600, 0);
    EXPECT_EQ(back.PageColumn, 0);
    EXPECT_EQ(back.X, 900);

    TVornReportPosition first = drawer.StartPosition();
    // The two messages are compared letter for letter and are not spelled alike, so changing
    // either text in the engine breaks this test.
    EXPECT_EQ(RaisedMessage([&] { first.PreviousPageDown(); }),
              "EBeforeFirstPage: Illegal attemp to acces a page before the first one.");
    EXPECT_EQ(RaisedMessage([&] { first.PreviousPageRight(); }),
              "EBeforeFirstPage: Illegal attempt to access a page before the first one.");
}

TEST(ReportPositions, APageWithoutRoomRaisesInsteadOfMakingPagesWithoutEnd)
{
    // With a width of 0 no number of new pages would ever use up the distance to move, so the move
    // has to raise before it adds a column. The column count of 1 below checks that.
    TTestPrinterDrawer drawer(0, 1000);
    TVornReportPosition p = drawer.StartPosition();
    EXPECT_EQ(RaisedMessage([&] { p.MoveBy(10, 0); }),
              "EInvalidPageMargins: " + VornReportMessages::InvalidPageMargins);
    EXPECT_EQ(drawer.GetPages().GetColumnCount(), 1);

    // Through a layout: one message, no pages.
    TVornReportDocument document;
    AddCell(document, 10, 10);
    QStringList errors;
    drawer.SetErrorSink([&](const QString& m) { errors << m; });
    TVornReportStyle style;
    drawer.DrawFinal(document, style);
    // The layout catches the exception and reports its text in quotes after the general drawing
    // message, without the class name that RaisedMessage puts in front.
    EXPECT_EQ(errors, QStringList{VornReportMessages::DrawingError + "\"" +
                                  VornReportMessages::InvalidPageMargins + "\""});
    EXPECT_EQ(drawer.GetPageCount(), 0);
}

TEST(ReportCells, SizeTypesAtAPosition)
{
    TTestPrinterDrawer drawer(900, 1000);
    TVornReportPosition p = drawer.StartPosition();
    // On a page 900 wide, x = 100 leaves 800. Half the page is 450 and half the remaining width is
    // 400, so the two percentage types can be told apart.
    p.X = 100;
    struct Case {
        quint8 type;
        qint32 value;
        QString expected;
    };
    const Case cases[] = {
        {cmtPixels, 37, "37"},
        {cmtTenthsOfMillimetre, 100, "38"}, // 1 cm at 96 dpi
        {cmtPercentOfPageWidth, 50, "450"},
        {cmtPercentOfRemainingWidth, 50, "400"},
        {cmtPercentOfColumnShare, 50,
         "EBadMeasurementType: Table height types can only be used for cells within a table"},
        {cmtPercentOfRoomRightOfTable, 50,
         "EBadMeasurementType: Table width types can only be used for cells within a table"},
        {cmtPercentOfRowShortfall, 50,
         "EBadMeasurementType: Table height types can only be used for cells within a table"},
        {9, 50, "EBadMeasurementType: Invalid width type: 9"},
    };
    for (const Case& c : cases) {
        TVornReportNoNaturalSizeCell cell(c.type, c.value, cmtPixels, 0);
        QString result;
        // A number and an exception are both turned into text, so one table can hold the sizes
        // that resolve and those that raise.
        try {
            result = QString::number(cell.GetContentWidth(p));
        } catch (const Exception& e) {
            result = e.ClassName() + ": " + e.Message();
        }
        EXPECT_EQ(result, c.expected) << int(c.type);
    }
    TVornReportNoNaturalSizeCell styled(cmtStyle, 0, cmtStyle, 0);
    // Width is 40 pixels. The height is 25 percent of the remaining width, 800 * 25 / 100 = 200: a
    // height may be derived from the horizontal room.
    drawer.GetState().Style.Sizes = {40, 25, cmtPixels, cmtPercentOfRemainingWidth};
    EXPECT_EQ(styled.GetContentWidth(p), 40);
    EXPECT_EQ(styled.GetContentHeight(p), 200);
    EXPECT_TRUE(styled.IsWidthResolvable(drawer));
    // A cell of type cmtStyle takes its size type from the style. If the style says cmtStyle as
    // well, there is nothing left to resolve it with, so both queries raise, each with its own
    // class and message.
    drawer.GetState().Style.Sizes.WidthType = cmtStyle;
    EXPECT_EQ(RaisedMessage([&] { styled.IsWidthResolvable(drawer); }),
              "EVornReportException: The Width Type of a style cannot also be cmtStyle");
    EXPECT_EQ(RaisedMessage([&] { styled.IsWidthTableFree(drawer); }),
              "EBadMeasurementType: Cannot set size types of cmtStyle for the Style's size");
}

TEST(ReportCells, MeasuringJumpsWhatCannotSplitAndDrawsInPageSizedParts)
{
    TTestPrinterDrawer drawer;
    TVornReportPosition p = drawer.StartPosition();
    p.X = 700;
    TTestCell wide(500, 20);
    TVornReportCellMeasure m = MeasureCell(wide, p);
    // The total width counts the jump as well as the cell: 301 to get from x = 700 to x = 1 of the
    // next page, then 500 of content.
    EXPECT_EQ(m.ContentOrigin.PageColumn, 1); // remaining 300 + 1 pushes it onto the next page, at x = 1
    EXPECT_EQ(m.ContentOrigin.X, 1);
    EXPECT_EQ(m.TotalWidth, 301 + 500);
    // The same size with splitting allowed stays on the first page, since it can be cut at the
    // edge.
    TTestCell splitting(500, 20, true, true);
    EXPECT_EQ(MeasureCell(splitting, p).ContentOrigin.PageColumn, 0);

    TTestCell tall(100, 2500, true, true);
    TVornReportPosition top = drawer.StartPosition();
    tall.DrawAtPosition(top, 100, 2500);
    // A part reads as page column and row, position on that page, size, then the offset into the
    // cell. The offsets grow by what earlier parts covered, so 2500 becomes 1000, 1000 and 500.
    EXPECT_EQ(tall.Parts, (QStringList{"0,0 0,0 100x1000 +0,+0", "0,1 0,0 100x1000 +0,+1000",
                                       "0,2 0,0 100x500 +0,+2000"}));

    TTestCell both(1500, 1200, true, true);
    TVornReportPosition corner = drawer.StartPosition();
    corner.X = 600;
    corner.Y = 500;
    both.DrawAtPosition(corner, 1500, 1200);
    // Parts come column by column, from top to bottom within each. Widths are 400 + 1000 + 100 =
    // 1500 and heights 500 + 700 = 1200; after the first page in a direction, a part starts at 0
    // in that direction.
    EXPECT_EQ(both.Parts, (QStringList{"0,0 600,500 400x500 +0,+0", "0,1 600,0 400x700 +0,+500",
                                       "1,0 0,500 1000x500 +400,+0", "1,1 0,0 1000x700 +400,+500",
                                       "2,0 0,500 100x500 +1400,+0", "2,1 0,0 100x700 +1400,+500"}));
}

TEST(ReportDocument, KeepTogetherAndAddRules)
{
    TVornReportDocument document;
    AddCell(document, 10, 10);
    document.StartKeepTogether(false, false);
    AddCell(document, 10, 10);
    document.Add(MakeStyleCommand(-1));
    EXPECT_EQ(document.GetCount(), 1); // the body waits for the group
    // Closing the section adds the group to the body as a single object, however many members it
    // has.
    document.EndKeepTogether();
    EXPECT_EQ(document.GetCount(), 2);

    std::unique_ptr<TVornReportDocumentObject> group =
        std::make_unique<TVornReportKeepTogetherObject>(false, false);
    // Held in named pointers, so the checks after the refusals can see whether Add took them.
    std::unique_ptr<TVornReportDocumentObject> command = MakeStyleCommand(1);
    const QStringList expected = {
        "EKeepTogetherError: EndKeepTogether encountered without corresponding StartKeepTogether.",
        "EKeepTogetherError: Cannot nest KeepTogether sections.",
        "EKeepTogetherError: First object in a Keep Together section must be a display object.",
        "EKeepTogetherError: Nested Keep Together sections are not allowed.",
    };
    QStringList raised;
    raised << RaisedMessage([&] { document.EndKeepTogether(); });
    document.StartKeepTogether(true, true);
    raised << RaisedMessage([&] { document.StartKeepTogether(true, true); });
    raised << RaisedMessage([&] { document.Add(command); });
    // The section now has a display object in front, so the next refusal is about nesting and not
    // about the first object.
    AddCell(document, 1, 1);
    raised << RaisedMessage([&] { document.Add(group); });
    EXPECT_EQ(raised, expected);
    EXPECT_NE(command, nullptr); // refused objects stay the caller's
    EXPECT_NE(group, nullptr);

    EXPECT_EQ(RaisedMessage([] { CreatePositioner(2, 0); }),
              "EUnknownType: CreatePositioner: Unknown position type: 2");
    // The bit 0x8000 adds no modifier and does not raise, unlike an unknown position type.
    EXPECT_EQ(CreatePositioner(1, cpPageDown | cpCenter | 0x8000)->GetModifierCount(), 2);
}

TEST(ReportDocument, AGroupMovesOnceWhenCutUnlessItStartsAtTheEdge)
{
    struct Case {
        int firstHeight; // of a plain cell before the group
        int members;
        bool splitDown;
        int restarts;
        int groupPageRow;
    };
    // In the first case the members are 80 high: one fits from 900 to 980, the second would reach
    // 1060, past the page height of 1000, so the whole group moves.
    const Case cases[] = {
        {900, 2, false, 1, 1}, // crosses down from y = 900: starts again on the next page
        {900, 2, true, 0, 0},  // may be cut
        {0, 3, false, 0, 0},   // starts at y = 0: never moved
        {995, 1, false, 0, 1}, // one member: never restarted (the cell itself jumps the page)
    };
    for (const Case& c : cases) {
        TTestPrinterDrawer drawer;
        // DrawFinal does not throw on a layout error, so without this sink a failed layout would
        // show up only as confusing expectations further down.
        drawer.SetErrorSink([](const QString& m) { ADD_FAILURE() << m.toStdString(); });
        TVornReportDocument document;
        if (c.firstHeight > 0)
            AddCell(document, 10, c.firstHeight);
        document.StartKeepTogether(true, c.splitDown);
        std::vector<TTestCell*> members;
        for (int i = 0; i < c.members; ++i)
            members.push_back(AddCell(document, 50, 80, 0, 0));
        document.EndKeepTogether();
        TVornReportStyle style;
        drawer.DrawFinal(document, style);
        // The cast relies on the group being the last object added to the document.
        auto* group = static_cast<TVornReportKeepTogetherObject*>(document.GetItem(document.GetCount() - 1));
        EXPECT_EQ(group->GetRestarts(), c.restarts) << c.firstHeight;
        // Looking at the first recorded part also shows that a restarted group drew nothing at its
        // old place before it moved.
        EXPECT_TRUE(members.front()->Parts.first().startsWith(QStringLiteral("0,%1").arg(c.groupPageRow)))
            << members.front()->Parts.first().toStdString();
    }
}

TEST(ReportDocument, ModifiersApplyLowestBitFirst)
{
    TScreen screen(300, 200);
    TVornReportDocument document;
    AddCell(document, 10, 10);
    TTestCell* moved = AddCell(document, 10, 10, 0, cpPageDown | cpPageRight);
    TTestCell* centred = AddCell(document, 100, 20, 0, cpCenterWidth);
    screen.Lay(document);
    // The last part belongs to the final pass. Both page moves have been applied, which leads to
    // column 1, row 1.
    EXPECT_TRUE(moved->Parts.last().startsWith("1,1 0,0")) << moved->Parts.last().toStdString();
    // On a screen page the centring always acts: in the final pass within the 200 the first pass reached.
    EXPECT_TRUE(centred->Parts.last().startsWith("1,1 50,10")) << centred->Parts.last().toStdString();
    const QStringList measuring = centred->Parts.mid(0, 1);
    EXPECT_EQ(measuring, QStringList{"1,1 100,10 100x20 +0,+0"}); // within the default 300 in the first pass
}

TEST(ReportDrawer, FinalPagesAreThoseWithContentRowByRow)
{
    {
        TScreen screen;
        TVornReportDocument empty;
        screen.Lay(empty);
        EXPECT_EQ(screen.Drawer.GetPageCount(), 0);
        // The grid keeps its first page even when the list of final pages is empty; the two must
        // not be taken for the same thing.
        EXPECT_NE(screen.Drawer.GetPageAt(0, 0), nullptr);
    }
    {
        TScreen screen;
        TVornReportDocument nothing;
        // Neither a cell of size 0 by 0 nor a style command counts as content, so the page is
        // dropped.
        AddCell(nothing, 0, 0);
        nothing.Add(MakeStyleCommand(-1));
        screen.Lay(nothing);
        EXPECT_EQ(screen.Drawer.GetPageCount(), 0);
    }
    {
        TScreen screen;
        TVornReportDocument moved;
        AddCell(moved, 40, 40, 0, cpPageRight);
        screen.Lay(moved);
        // The first page was passed over without content and is left out, but the remaining page
        // keeps its grid position.
        EXPECT_EQ(screen.PageOrigins(), QStringList{"1,0"});
    }
    TScreen screen;
    TVornReportDocument three;
    // Wider than the screen page's default of 500: the page grows to 640 instead of splitting the
    // cell or reporting an error.
    AddCell(three, 640, 230);
    AddCell(three, 300, 100, 1, cpPageRight);
    AddCell(three, 200, 150, 0, cpPageDown | cpLeftOfReport);
    screen.Lay(three);
    EXPECT_TRUE(screen.Errors.isEmpty()) << screen.Errors.join(";").toStdString();
    EXPECT_EQ(screen.PageOrigins(), (QStringList{"0,0", "1,0", "0,1"}));
    TVornReportPage* first = screen.Drawer.GetPage(0);
    EXPECT_EQ(QSize(first->GetWidth(), first->GetHeight()), QSize(640, 230));
    EXPECT_EQ(QSize(first->GetMetafile()->GetWidth(), first->GetMetafile()->GetHeight()), QSize(640, 230));
    for (int i = 0; i < screen.Drawer.GetPageCount(); ++i) {
        TVornReportPage* page = screen.Drawer.GetPage(i);
        EXPECT_EQ(page->GetMode(), pmClosed);
        const QImage image = page->GetMetafile()->ToImage();
        // The images are saved for looking at; the result of saving is not checked.
        image.save(ArtifactPath(QStringLiteral("screen-page-%1.png").arg(i)));
        EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black)) << i; // each page's cell starts at its corner
        EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::white)) << i;
    }
    EXPECT_EQ(QSize(screen.Drawer.GetPage(2)->GetWidth(), screen.Drawer.GetPage(2)->GetHeight()),
              QSize(200, 150));
}

TEST(ReportDrawer, ALayoutErrorIsShownOnceAndLeavesNoPages)
{
    TScreen screen;
    TVornReportDocument document;
    AddCell(document, 10, 10);
    document.Add(MakeDisplayObject(std::make_unique<TRaisingCell>(), 0, 0));
    // The first cell is laid out without trouble before the second one raises, so the page count
    // of 0 shows that work already done is discarded too.
    screen.Drawer.DrawFinal(document, screen.Style);
    EXPECT_EQ(screen.Errors,
              QStringList{"Unexpected error when drawing the report: Error returned: \"bad cell\""});
    EXPECT_EQ(screen.Drawer.GetPageCount(), 0);
}

TEST(ReportDrawer, MacrosTakeTheLayoutsDateAndTime)
{
    TScreen screen;
    // A fixed clock makes the text predictable. The 59 seconds are cut off, not rounded up to
    // 14:08, and macro names are case sensitive, so {$date} stays as it is.
    screen.Drawer.SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 59, 0); });
    EXPECT_EQ(screen.Drawer.SubstituteMacros("{$DATE} at {$TIME}, {$DATE} {$TIME} {$date}"),
              "05/03/2024 at 14:07, 05/03/2024 14:07 {$date}");
    EXPECT_EQ(screen.Drawer.SubstituteMacros("no macros"), "no macros");
}

TEST(ReportDrawer, CommandsChangeTheStateAndWatermarksFollowPageBreaks)
{
    TScreen screen(300, 300);
    TVornReportStyleDefault style;
    QImage mark(30, 30, QImage::Format_RGB32);
    mark.fill(QColor(100, 100, 100));
    TVornReportDocument document;
    document.Add(MakeStyleCommand(10));
    // The command receives the address of mark, which is declared before the document and so
    // outlives it.
    AddWatermarkCommand(document, {&mark});
    AddCell(document, 100, 100);
    AddCell(document, 100, 100, 0, cpPageDown); // a new page without watermarks
    screen.Drawer.DrawMeasuring(document, style);
    screen.Drawer.DrawFinal(document, style);
    ASSERT_EQ(screen.Drawer.GetPageCount(), 2);
    const QStringList first = screen.Drawer.GetPage(0)->GetMetafile()->Dump();
    EXPECT_TRUE(first.contains("Brush solid $000000"));                          // style 10's brush
    // At 96 dpi 3 mm is about 11 pixels, so the page is 100 by 111 and the 30 by 30 mark is
    // stretched over all of it. It is the last record, and SRCAND combines it with what is already
    // drawn instead of covering it.
    EXPECT_EQ(first.last(), "Image 0 0 100 111 from 0 0 30 30 of 30x30 SRCAND"); // with style 10's 3 mm below
    EXPECT_FALSE(screen.Drawer.GetPage(1)->GetMetafile()->Dump().last().startsWith("Image"));
    // The style set by the command is still in the drawer's state after the page break and the end
    // of the layout.
    EXPECT_EQ(screen.Drawer.GetState().Style.Brush.color(), QColor(Qt::black));
}

TEST(ReportDrawer, APageTheMeasuringPassDidNotReachTakesTheDefaultSize)
{
    TScreen screen(500, 400);
    TVornReportDocument diagonal;
    AddCell(diagonal, 60, 30);
    AddCell(diagonal, 70, 40, 0, cpPageDown | cpPageRight);
    screen.Drawer.DrawMeasuring(diagonal, screen.Style); // pages (0, 0) and (1, 1): (1, 0) recorded as 0 x 0
    TVornReportDocument across;
    AddCell(across, 60, 30);
    AddCell(across, 80, 20, 0, cpPageRight | cpCenterWidth);
    // Drawing a different document from the one measured is deliberate: it needs page (1, 0), for
    // which the measuring pass left no usable size.
    screen.Drawer.DrawFinal(across, screen.Style);
    ASSERT_EQ(screen.Drawer.GetPageCount(), 2);
    EXPECT_EQ(QSize(screen.Drawer.GetPage(0)->GetWidth(), screen.Drawer.GetPage(0)->GetHeight()),
              QSize(60, 30));
    TVornReportPage* right = screen.Drawer.GetPageAt(1, 0);
    EXPECT_EQ(screen.Drawer.GetPage(1), right);
    // Centred on a page of 500 (210 + 80), not on one of 0.
    EXPECT_EQ(QSize(right->GetWidth(), right->GetHeight()), QSize(290, 50));
}

namespace
{
// Stands in for a real widget: it has a fixed size, remembers position and enabled state, and
// ignores parent and visibility, so the test needs no window.
class TButtonStandIn : public IVornReportLiveControl
{
public:
    QSize GetSize() const override { return QSize(75, 25); }
    void SetParent(QWidget*) override {}
    void SetPosition(int x, int y) override { Position = QPoint(x, y); }
    void SetVisible(bool) override {}
    void SetEnabled(bool enabled) override { Enabled = enabled; }
    QPoint Position;
    bool Enabled = true;
};
} // namespace

TEST(ReportDrawer, LiveControlsArePlacedWhereTheirCellsWereDrawnOnScreenOnly)
{
    // The document owns the cell and the cell owns the control. The two pointers handed back are
    // for observing and are valid only while that document lives.
    auto makeDocument = [](TButtonStandIn*& control, TVornReportWinControlScreenCell*& cell) {
        auto document = std::make_unique<TVornReportDocument>();
        AddCell(*document, 100, 40);
        auto owned = std::make_unique<TButtonStandIn>();
        control = owned.get();
        auto button = std::make_unique<TVornReportWinControlScreenCell>(std::move(owned));
        cell = button.get();
        document->Add(MakeDisplayObject(std::move(button), 1, 0));
        return document;
    };
    TButtonStandIn* control = nullptr;
    TVornReportWinControlScreenCell* cell = nullptr;
    auto document = makeDocument(control, cell);
    TScreen screen;
    screen.Lay(*document);
    auto* page = static_cast<TVornReportScreenPage*>(screen.Drawer.GetPage(0));
    EXPECT_EQ(QSize(page->GetWidth(), page->GetHeight()), QSize(175, 40));
    ASSERT_EQ(page->GetControls().size(), 1u);
    // The control goes to its place on the page plus the given offset: it was drawn at (100, 0),
    // right of the first cell, so (20, 20) gives (120, 20).
    page->PlaceControls(20, 20, nullptr);
    EXPECT_EQ(control->Position, QPoint(120, 20));
    screen.Drawer.SetLiveControlsEnabled(false);
    EXPECT_FALSE(control->Enabled);

    // Both pointers now refer to the new document's objects; the first document stays alive for
    // the screen that still shows it.
    auto printed = makeDocument(control, cell);
    TTestPrinterDrawer printer;
    TVornReportStyle style;
    printer.DrawFinal(*printed, style);
    EXPECT_EQ(MeasureCell(*cell, printer.StartPosition()).ContentWidth, 0); // nothing on paper
}
