/*
 * Tests how report cells, headings, styles, footers and buttons are measured and drawn, by reading
 * back the text dump of the pages' metafiles. Tests of exact positions use a reference device with
 * fixed character sizes, so that each coordinate can be worked out by hand. TLaid lays a document
 * on printer pages in a single final pass; the tests with a screen drawer run a measuring pass
 * before the final one. Where real fonts are used, the tests compare texts instead of positions,
 * and two of them save a picture. Pointers returned by Add belong to the document and are read
 * after the layout.
 */
#include "uCreateSerixReport.h"
#include "vornreportdrawingobjects.h"

#include "Demographic.h"
#include "personaldetailsfile.h"
#include "reporttestcells.h"
#include "sxmetafile.h"
#include "sxrendertools.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "vornreportcontainers.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace
{
// Printer pages with the fake measurer and the default styles, style 0 (10 pt: 6 pixels a character,
// lines 16 high at 96 dpi) current unless a test sets another.
struct TLaid {
    explicit TLaid(int width = 1000, int height = 1000, int dpi = 96) : Drawer(width, height, dpi)
    {
        // The sink keeps a pointer to this object, so a TLaid has to stay where it was made; a
        // copy would still report into the first one's list.
        Drawer.SetErrorSink([this](const QString& m) { Errors << m; });
        // A fixed time makes the date macro give the same text on any day the tests run.
        Drawer.SetClock([] { return EncodeDateTime(2024, 3, 5, 14, 7, 59, 0); });
    }
    void Lay(TVornReportDocument& document)
    {
        Drawer.DrawFinal(document, Style);
        // A failed ASSERT leaves this method but not the test that called it, so the test's own
        // checks still run after a layout error.
        ASSERT_TRUE(Errors.isEmpty()) << Errors.join(";").toStdString();
    }
    // Column comes before row: (0, 1) is the page below the first and (1, 0) the page to its
    // right. Lines are trimmed before the prefix is compared, so nested ones count too.
    QStringList Dump(int column, int row, const QString& prefix) const
    {
        QStringList kept;
        TVornReportPage* page = Drawer.GetPageAt(column, row);
        // A page that was not made gives an empty list, which fails the comparison with expected
        // lines instead of crashing.
        if (page && page->GetMetafile()) {
            for (const QString& line : page->GetMetafile()->Dump())
                if (line.trimmed().startsWith(prefix))
                    kept << line.trimmed();
        }
        return kept;
    }
    TTestPrinterDrawer Drawer;
    TVornReportStyleDefault Style;
    QStringList Errors;
};

// Type 0 puts the cell below the last one and type 1 to its right. The document takes ownership,
// so the returned pointer is good for as long as the document lives.
TVornReportDisplayObject* Add(TVornReportDocument& document, std::unique_ptr<TVornReportCell> cell,
                              int type = 0)
{
    auto object = MakeDisplayObject(std::move(cell), type, 0);
    TVornReportDisplayObject* added = object.get();
    document.Add(std::move(object));
    return added;
}

// The sizes are those of the last layout, so call this after Lay; they leave out the spacing
// around the cell.
QSize Content(const TVornReportDisplayObject* object)
{
    return QSize(object->GetMeasured().ContentWidth, object->GetMeasured().ContentHeight);
}
} // namespace

TEST(ReportTextCells, EmptyTextsAndMacros)
{
    TLaid laid;
    TVornReportDocument document;
    document.Add(MakeStyleCommand(0));
    auto* empty = Add(document, MakeSingleLineTextCell("", false, false));
    auto* emptyParagraph = Add(document, MakeParagraphCell("", 100, cmtPixels, false, false));
    auto* date = Add(document, MakeSingleLineTextCell("{$DATE}", false, false));
    auto* shrinking =
        Add(document, MakeShrinkingParagraphCell("short text", 100, cmtPercentOfRemainingWidth, true, true));
    laid.Lay(document);
    // An empty text still takes up height, but the 13 pixels of the font instead of the 16 of a
    // text line.
    EXPECT_EQ(Content(empty), QSize(0, 13)); // one font height
    EXPECT_EQ(Content(emptyParagraph), QSize(100, 13));
    // The width is that of the date put in: "05/03/2024" has 10 characters of 6 pixels. The macro
    // as written has 7 and would measure 42.
    EXPECT_EQ(Content(date), QSize(60, 16));
    EXPECT_EQ(Content(shrinking), QSize(60, 16)); // as wide as "short text"
    // 13 + 8 + 13 + 8 down: the layout's date in place of the macro.
    EXPECT_EQ(laid.Dump(0, 0, "Text"), (QStringList{"Text 0 42 \"05/03/2024\"", "Text 0 66 \"short text\""}));
}

// With real fonts a text's extent is not the sum of its words and spaces (kerning, rounding): a shrinking
// paragraph is as wide as its lines are fitted, so a text that fits stays on one line, also measured
// inside a list in a table, in the justified body style and in a larger one.
TEST(ReportTextCells, AShrinkingParagraphKeepsItsTextOnOneLineWithRealFonts)
{
    // The second text is full of letter pairs that fonts tend to kern, where adding up single
    // widths goes most astray.
    const QStringList texts = {"Probable occupational asthma", "AVA Tw Ty. An opinion, WAVY"};
    for (int style : {0, 1}) {
        TReportStyle reportStyle;
        TVornReportDocument document;
        TVornReportObjects paragraphs;
        for (const QString& text : texts)
            paragraphs.push_back(MakeDisplayObject(
                MakeShrinkingParagraphCell(text, 100, cmtPercentOfRemainingWidth, true, true), 0, 0));
        TVornReportTableFormer former;
        former.SetColumnCount(1);
        std::vector<std::unique_ptr<TVornReportTableFormerCell>> row;
        // The loop's style is given to the table cell, so the list and its paragraphs are measured
        // under it and not under the document's first style.
        row.push_back(MakeTableFormerCell(MakeVerticalList(true, true, std::move(paragraphs)), style, 1, 1,
                                          nullptr, 0, false, false));
        former.AddRow(std::move(row));
        AddTableObject(QStringLiteral("Lines"), document, 0, 0, former);
        TVornReportScreenDrawer drawer(ScreenReferenceDevice(), 500, 500);
        // The final pass follows a measuring pass over the same document and style, as for the
        // other screen documents here.
        drawer.DrawMeasuring(document, reportStyle);
        drawer.DrawFinal(document, reportStyle);
        ASSERT_EQ(drawer.GetPageCount(), 1);
        QStringList drawn;
        for (const QString& line : drawer.GetPage(0)->GetMetafile()->Dump()) {
            // Takes what stands between the first two quotation marks, the drawn text without its
            // position.
            if (line.startsWith(QLatin1String("Text ")))
                drawn << line.section(QLatin1Char('"'), 1, 1);
        }
        // A paragraph that broke, or was justified word by word, would give more entries than
        // there are texts, so equality shows one piece each.
        EXPECT_EQ(drawn, texts) << style;
    }
}

TEST(ReportTextCells, ParagraphLinesAlignJustifyAndCut)
{
    struct Case {
        const char* text;
        qint32 width;
        quint8 alignment;
        QStringList lines;
    };
    // At 6 pixels a character "aa bbb c" is 48 wide, which in 50 leaves 2: it starts at 2 when
    // right-aligned and at 1 when centred. "dddd" is 24 wide and leaves 26, hence 26 and 13. A
    // width of 30 holds five characters, so a word of twelve is cut into 5, 5 and 2. "aa bb" is a
    // last line and stays whole although justified.
    const Case cases[] = {
        // Extra 29 over 4 gaps: 7.25 each, the fraction carried (7, 8, 7), the last word flush right; a
        // one-word line and the last line stay left.
        {"aa bbb c dddd ee ffffffffffffffff g",
         101,
         raJustified,
         {"Text 0 0 \"aa\"", "Text 19 0 \"bbb\"", "Text 45 0 \"c\"", "Text 58 0 \"dddd\"", "Text 89 0 \"ee\"",
          "Text 0 16 \"ffffffffffffffff\"", "Text 0 32 \"g\""}},
        {"aa bb", 100, raJustified, {"Text 0 0 \"aa bb\""}},
        {"aa bbb c dddd", 50, raRight, {"Text 2 0 \"aa bbb c\"", "Text 26 16 \"dddd\""}},
        {"aa bbb c dddd", 50, raCentre, {"Text 1 0 \"aa bbb c\"", "Text 13 16 \"dddd\""}},
        {"abcdefghijkl", 30, raLeft, {"Text 0 0 \"abcde\"", "Text 0 16 \"fghij\"", "Text 0 32 \"kl\""}},
        // Narrower than one character: two characters, then the one left, never past the word.
        {"abc de", 4, raLeft, {"Text 0 0 \"ab\"", "Text 0 16 \"c\"", "Text 0 32 \"de\""}},
    };
    for (const Case& c : cases) {
        // A new drawer for each case, so that neither pages nor style and alignment carry over
        // from the case before.
        TLaid laid;
        TVornReportDocument document;
        document.Add(MakeStyleCommand(0));
        document.Add(MakeTextAlignmentCommand(c.alignment));
        auto* paragraph = Add(document, MakeParagraphCell(c.text, c.width, cmtPixels, true, true));
        laid.Lay(document);
        EXPECT_EQ(laid.Dump(0, 0, "Text"), c.lines) << c.text;
        // The third field of the last expected line is its top; one line height more is the bottom
        // of the paragraph. For "Text 0 32" that is 32 + 16 = 48.
        EXPECT_EQ(paragraph->GetMeasured().ContentHeight, c.lines.last().section(' ', 2, 2).toInt() + 16)
            << c.text;
    }
}

TEST(ReportTextCells, AParagraphCrossingAPageBottomContinuesOnTheNextPage)
{
    TLaid laid(1000, 100);
    TVornReportDocument document;
    document.Add(MakeStyleCommand(0));
    Add(document, std::make_unique<TTestCell>(10, 55));
    // The width of 30 holds five characters: "three" just fits, while "one two" would need 42, so
    // each word gets a line of its own.
    auto* paragraph = Add(document, MakeParagraphCell("one two three four", 30, cmtPixels, true, true));
    laid.Lay(document);
    // 8 pixels of style 0 above: lines at 63 and 79; the third would end at 111, so it starts the next
    // page (the 5 left count).
    EXPECT_EQ(laid.Dump(0, 0, "Text"), (QStringList{"Text 0 63 \"one\"", "Text 0 79 \"two\""}));
    EXPECT_EQ(laid.Dump(0, 1, "Text"), (QStringList{"Text 0 0 \"three\"", "Text 0 16 \"four\""}));
    // The measured height runs from the first line to the last across both pages, 69 in all, and
    // includes the strip left empty at the page bottom.
    EXPECT_EQ(paragraph->GetMeasured().ContentHeight, 16 + 16 + 5 + 16 + 16);

    // A line wider than what is left of the page goes on across the next page to the right.
    TLaid across(1000, 1000);
    TVornReportDocument wide;
    wide.Add(MakeStyleCommand(0));
    Add(wide, std::make_unique<TTestCell>(800, 10));
    // Placed to the right of the 800 wide cell and 8 pixels of spacing, the text starts at 808.
    // Its 40 characters take 240 pixels: they fit the paragraph's 300, so the line is not broken,
    // but they end at 1048, past the page's 1000.
    Add(wide, MakeParagraphCell("abcdefghijklmnopqrstuvwxyzabcdefghijklmn", 300, cmtPixels, true, true), 1);
    across.Lay(wide);
    const QString line = "\"abcdefghijklmnopqrstuvwxyzabcdefghijklmn\"";
    EXPECT_EQ(across.Dump(0, 0, "Text"), QStringList{"Text 808 0 " + line});
    // The whole line is drawn again on the second page, moved left by one page width: 808 - 1000 =
    // -192. Each page then shows its own part of it.
    EXPECT_EQ(across.Dump(1, 0, "Text"), QStringList{"Text -192 0 " + line});
}

TEST(ReportPictureCells, MetafilesAndBitmapsOverPages)
{
    {
        TLaid laid(1000, 1000);
        auto graphic = std::make_shared<TMetafile>(300, 1500);
        TVornReportDocument document;
        AddMetafile(document, graphic, 0, 0, true, true);
        laid.Lay(document);
        // The four numbers are the left, top, right and bottom edges. The picture keeps its full
        // height of 1500 although the page ends at 1000.
        EXPECT_EQ(laid.Dump(0, 0, "Metafile"), QStringList{"Metafile 0 0 300 1500 of 300x1500"});
        // The same picture moved up by one page height: its top is at -1000 and its bottom at 1500
        // - 1000 = 500.
        EXPECT_EQ(laid.Dump(0, 1, "Metafile"),
                  QStringList{"Metafile 0 -1000 300 500 of 300x1500"}); // its lower part
    }
    {
        TLaid laid(4000, 6000, 600);
        // Scaling from a design resolution of 96 to the device's 600 makes 32 pixels into 32 * 600
        // / 96 = 200.
        laid.Drawer.ScaleToDesign = true;
        laid.Drawer.DesignDpiX = laid.Drawer.DesignDpiY = 96;
        QImage bitmap(32, 32, QImage::Format_RGB32);
        bitmap.fill(Qt::red);
        TVornReportDocument document;
        auto* cell = Add(document, MakeBitmapCell(&bitmap, true, true));
        laid.Lay(document);
        EXPECT_EQ(Content(cell), QSize(200, 200));
        // The full 32x32 source is kept and stretched when drawn, so the bitmap itself is not
        // resampled beforehand.
        EXPECT_EQ(laid.Dump(0, 0, "Image"), QStringList{"Image 0 0 200 200 from 0 0 32 32 of 32x32 SRCCOPY"});
    }
}

TEST(ReportBuilding, AHeadingHasABarOfTheRuleStyleBelowIt)
{
    TLaid laid;
    TVornReportDocument document;
    document.Add(MakeStyleCommand(1));
    AddHeading(document, "Heading", 10, 0, 0);
    laid.Lay(document);
    // 16 pt bold (26 high), then style 10: 1 mm above (4 pixels) and a 1 mm black bar over the width.
    EXPECT_EQ(laid.Dump(0, 0, "Text"), QStringList{"Text 0 0 \"Heading\""});
    // The text ends at 26 and the gap of 4 puts the bar's top at 30; with 4 pixels of height it
    // ends at 34, and it spans the full page width of 1000.
    EXPECT_EQ(laid.Dump(0, 0, "Rectangle"), QStringList{"Rectangle 0 30 1000 34"});
    EXPECT_EQ(laid.Dump(0, 0, "Brush").last(), "Brush solid $000000");
    // The bar's style is still current after the heading. What follows a heading therefore needs a
    // style command of its own, or it is drawn with the bar's spacing and solid brush.
    EXPECT_EQ(laid.Drawer.GetState().Style.Sizes.HeightValue, 10);
    EXPECT_EQ(laid.Drawer.GetState().Style.Brush.style(), Qt::SolidPattern);

    TVornReportTableFormer former;
    former.SetRowCount(1);
    former.SetColumnCount(1);
    former.setCell(0, 0, MakeSingleLineTextFormerCell("cell", 0, 1, 1, false, false, nullptr, 0));
    TVornReportDocument withTable;
    TVornReportTableObject* table = AddTableObject("", withTable, 0, 0, former);
    AddTableHeading(*table, "Table heading", 11, 0, 0);
    // The heading goes into the table's own headers, as three members, and not into the document
    // as separate objects before the table.
    EXPECT_EQ(table->GetHeaderCount(), 3);
    TLaid second;
    second.Lay(withTable);
    // The heading is drawn at the top although it was added after the table had been put into the
    // document; the row starts below the heading's text and bar.
    EXPECT_EQ(second.Dump(0, 0, "Text"), (QStringList{"Text 0 0 \"Table heading\"", "Text 0 48 \"cell\""}));
}

TEST(ReportStyles, TheRecordReportStyleChangesItsTenEntries)
{
    TReportStyle style;
    style.Setup(96);
    // An ASSERT, because the checks below take entries by index and need the full set.
    ASSERT_EQ(style.GetCount(), 28);
    // Reads an entry's spacings as left, right, top, bottom, the order of the expected lists.
    const auto spacings = [&](int n) {
        const TVornReportSpacings& s = style.GetDrawerStyle(n)->Spacings;
        return QList<int>{s.Left, s.Right, s.Top, s.Bottom};
    };
    EXPECT_EQ(spacings(0), QList<int>({15, 0, 15, 0}));
    EXPECT_EQ(spacings(1), QList<int>({0, 0, 30, 0}));
    EXPECT_EQ(spacings(10), QList<int>({0, 0, 15, 5}));
    EXPECT_EQ(spacings(16), QList<int>({15, 0, 15, 0}));
    EXPECT_EQ(spacings(17), QList<int>({20, 20, 0, 0}));
    // An entry outside the changed ones, to show that the style does not alter its neighbours.
    EXPECT_EQ(spacings(21), QList<int>({0, 0, 0, 0})); // untouched
    const TFont& heading = style.GetDrawerStyle(1)->TextStyle.Font;
    EXPECT_EQ(heading.GetSize(), 14);
    EXPECT_EQ(heading.Style, TFontStyles(fsBold));
    EXPECT_EQ(style.GetDrawerStyle(0)->TextStyle.Alignment, raJustified);
    EXPECT_EQ(style.GetDrawerStyle(19)->TextStyle.Font.GetSize(), 10);
    EXPECT_EQ(style.GetDrawerStyle(20)->Brush.color(), QColor(190, 190, 190));
    EXPECT_EQ(style.GetDrawerStyle(20)->Pen.color(), QColor(190, 190, 190));
    // A style with its own value for the same entry: 20 on the left at the same resolution, where
    // the record report has 15.
    TSerialStyle serial;
    serial.Setup(96);
    EXPECT_EQ(serial.GetDrawerStyle(0)->Spacings.Left, 20);
}

TEST(ReportFooter, FallBacksAndTheSiteAddress)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    // The first and the last reading give the two dates at the start of the summary.
    record->GetTimeline()->AddReading(EncodeDateTime(2024, 3, 1, 8, 0, 0, 0), 0, {rtPEF}, {400}, {});
    record->GetTimeline()->AddReading(EncodeDateTime(2024, 3, 5, 8, 0, 0, 0), 0, {rtPEF}, {410}, {});
    const TSpirometryRecordReadOnly& view = *container.GetRecordReadOnly();
    // Each missing detail has its own wording, so the summary keeps the same order of parts
    // whether or not the record is filled in.
    EXPECT_EQ(RecordFooterSummary(view),
              "01/03/2024 - 05/03/2024, No Name, No ID, Unknown, No Exposure Entered, "
              "No Job Entered, No Workplace Entered");
    TDemographic* header = record->GetDemographic();
    header->SetFullName("Ann Example");
    header->SetPatientID("X12");
    header->SetExposure("Flour");
    header->SetWorkplace("Bakery");
    // Two jobs appear one after the other with the same separator as the other parts, so the
    // number of commas in a summary is not fixed.
    header->GetJobs()->Add("Baker");
    header->GetJobs()->Add("Driver");
    EXPECT_EQ(RecordFooterSummary(view),
              "01/03/2024 - 05/03/2024, Ann Example, X12, Unknown, Flour, Baker, Driver, Bakery");

    // The address is shared by the whole program. It is put back straight after the footer is
    // built, before an ASSERT can leave the test, so that other tests do not see this one's
    // address.
    const QString saved = GetHelpSiteAddress();
    SetHelpSiteAddress("https://help.example.test");
    TVornReportDocument document;
    AddRecordPageFooter(document.GetFooter(), view);
    SetHelpSiteAddress(saved);
    ASSERT_EQ(document.GetFooter().GetCount(), 2);
    // The table is the second of the footer's two objects. The dynamic_cast checks its kind before
    // the cells are read; the casts of the cells themselves are unchecked.
    auto* table = dynamic_cast<TVornReportTableObject*>(document.GetFooter().GetItem(1));
    ASSERT_NE(table, nullptr);
    auto& sentence = static_cast<TVornReportParagraphCell&>(*table->GetTableCell().GetData(1, 0).Cell);
    EXPECT_EQ(sentence.Text, "Any questions you have about this report can be answered on the Serix website "
                             "https://help.example.test");
    // The sentence lies under both cells of the first row, the summary and the page number.
    EXPECT_EQ(table->GetTableCell().GetData(1, 0).ColSpan, 2);
    auto& page = static_cast<TVornReportParagraphCell&>(*table->GetTableCell().GetData(0, 1).Cell);
    // The macros are still in the text when the footer is built; the numbers can be filled in once
    // the pages are known.
    EXPECT_EQ(page.Text, "Page {$PG} of {$PGC}");

    // The footer as body of a page, for a look.
    TVornReportDocument body;
    body.Add(MakeStyleCommand(25));
    TVornReportTableFormer former;
    former.SetRowCount(1);
    former.SetColumnCount(2);
    // The summary may take up to 80 percent of the page width; the page number gets what is left
    // and is aligned to the right edge.
    former.setCell(0, 0,
                   MakeShrinkingParagraphFormerCell(RecordFooterSummary(view), 80, 0, cmtPercentOfPageWidth,
                                                    nullptr, 0, 1, 1, true, true));
    former.setCell(0, 1,
                   MakeParagraphFormerCell("Page 1 of 3", 100, -1, cmtPercentOfRemainingWidth, 1, 1, true,
                                           true, MakeTextAlignmentCommand(raRight), 0));
    AddTableObject("", body, 0, 0, former);
    TVornReportScreenDrawer screen(ScreenReferenceDevice(), 700, 200);
    TReportStyle style;
    screen.DrawMeasuring(body, style);
    screen.DrawFinal(body, style);
    ASSERT_EQ(screen.GetPageCount(), 1);
    const QStringList texts = screen.GetPage(0)->GetMetafile()->Texts();
    // The texts are joined first, so the check does not depend on where the page number stands
    // among them.
    EXPECT_TRUE(texts.join(" ").contains("Page 1 of 3"));
    screen.GetPage(0)->GetMetafile()->SaveToPng(ArtifactPath("report-footer.png"), 1.0);
}

TEST(ReportButtons, LiveButtonsArePlacedClickedAndFreedOnce)
{
    QWidget panel;
    panel.resize(600, 400);
    QList<int> clicked;
    // Drawer and document are held by pointers so that the handler of the second button can free
    // them in the middle of the test.
    auto drawer = std::make_unique<TVornReportScreenDrawer>(TestReferenceDevice(96), 500, 500);
    auto document = std::make_unique<TVornReportDocument>();
    TVornReportStyleDefault style;
    auto metafile = std::make_shared<TMetafile>(10, 10);
    TMetafileCanvas canvas(metafile, TestReferenceDevice(96));
    // The button is measured with this font when it is made, which fixes the width that is checked
    // below.
    canvas.SetFont(MakeFont("Arial", 10, 96));
    Add(*document, std::make_unique<TTestCell>(100, 40));
    auto first = MakeButtonCell("Edit", canvas, 7, [&](int tag) { clicked << tag; });
    // Taken before the cell is moved into the document, and used up to the first click; the second
    // click frees this button as well.
    auto* firstButton = static_cast<TVornReportButton&>(first->GetControl()).GetButton();
    Add(*document, std::move(first), 1);
    // The second one's handler rebuilds: it frees the drawer and the document, its own button with them.
    auto second = MakeButtonCell("Delete", canvas, 9, [&](int tag) {
        // The tag is noted before the drawer and the document go. The list belongs to the test, so
        // it outlives both.
        clicked << tag;
        drawer.reset();
        document.reset();
    });
    // A QPointer turns null when its button is deleted, which lets the test ask about the button
    // afterwards without touching freed memory.
    QPointer<QPushButton> secondButton = static_cast<TVornReportButton&>(second->GetControl()).GetButton();
    Add(*document, std::move(second), 0);
    drawer->DrawMeasuring(*document, style);
    drawer->DrawFinal(*document, style);
    ASSERT_EQ(drawer->GetPageCount(), 1);
    auto* page = static_cast<TVornReportScreenPage*>(drawer->GetPage(0));
    // The offset of 20, 20 is added to the places from the layout: the button at 100 across lands
    // at 120 on the panel.
    page->PlaceControls(20, 20, &panel);
    panel.show();
    // The panel has to be on screen before simulated clicks are sent to its buttons.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));

    EXPECT_EQ(firstButton->parentWidget(), &panel);
    EXPECT_EQ(firstButton->pos(), QPoint(120, 20)); // right of the 100 x 40 cell
    EXPECT_EQ(firstButton->width(), 36);            // "EditMM": 6 characters of 6 pixels
    EXPECT_EQ(secondButton->pos(), QPoint(120, 20 + firstButton->height())); // below it
    EXPECT_TRUE(firstButton->isVisible());

    // The order of the clicks matters: the second one frees both buttons, so the first has to be
    // clicked before it.
    QTest::mouseClick(firstButton, Qt::LeftButton);
    QTest::mouseClick(secondButton, Qt::LeftButton);
    EXPECT_EQ(clicked, QList<int>({7, 9}));
    EXPECT_EQ(drawer, nullptr);
    // A button cannot be destroyed at once while its own click is still being handled. Posted
    // deletions are carried out here, because the test does not return to an event loop that would
    // do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(secondButton.isNull());
    // Nothing is left on the panel, so the first button, which was not being clicked, is gone too.
    EXPECT_TRUE(panel.findChildren<QPushButton*>().isEmpty());

    // A panel freed first takes its buttons; the cells then have nothing left to free.
    auto lonely = std::make_unique<QWidget>();
    auto cell = MakeButtonCell("Add Comment", canvas, 1, nullptr);
    QPointer<QPushButton> button = static_cast<TVornReportButton&>(cell->GetControl()).GetButton();
    // As its parent, the widget now owns the button in the Qt sense and deletes it along with
    // itself.
    cell->GetControl().SetParent(lonely.get());
    lonely.reset();
    EXPECT_TRUE(button.isNull());
    // The cell goes after its button. It has to notice that the button is already gone, or it
    // would be deleted a second time.
    cell.reset();
}

TEST(ReportRendering, ASampleReportPageForALook)
{
    TVornReportDocument document;
    document.Add(MakeStyleCommand(1));
    AddHeading(document, "Patient Details", 10, 0, 0);
    // The heading leaves the style of its bar current, so the body style is set again for the
    // paragraph.
    document.Add(MakeStyleCommand(0));
    AddParagraph(document,
                 "The record holds four weeks of readings taken four times a day, with work on weekdays. The "
                 "readings on work days are lower than those on rest days, most of all in the afternoon.",
                 100, cmtPercentOfRemainingWidth, 0, 0, true, true);
    TVornReportTableFormer former;
    former.SetColumnCount(3);
    const char* rows[][3] = {
        {"Name", "Min", "Max"}, {"Whole Record", "400", "520"}, {"Rest Days", "480", "520"}};
    // Each row holds three text cells in style 17, followed by one appended cell in style 22.
    for (const auto& row : rows) {
        std::vector<std::unique_ptr<TVornReportTableFormerCell>> cells;
        for (const char* text : row)
            cells.push_back(MakeSingleLineTextFormerCell(text, 17, 1, 1, false, false, nullptr, 0));
        former.AddRow(std::move(cells));
        former.AppendRowCell(22, true);
    }
    former.SplitDown = true;
    TVornReportTableObject* table = AddTableObject("", document, 0, 0, former);
    AddTableHeading(*table, "Diurnal Variation", 11, 0, 0);
    TVornReportObjects legend;
    for (const auto& [name, colour] :
         {std::pair{"Bakery", RGBToColor(200, 60, 60)}, {"Rest", RGBToColor(60, 60, 200)}}) {
        TVornReportObjects item;
        // The brush stays in force for what follows, so it is set just before the swatch, a square
        // of 50 tenths of a millimetre or 5 mm a side.
        item.push_back(MakeBrushCommand(colour, Qt::SolidPattern));
        item.push_back(MakeDisplayObject(
            MakeRectangleCell(50, 50, true, true, cmtTenthsOfMillimetre, cmtTenthsOfMillimetre), 0, 0));
        // Takes the fill away again, so that the swatch's colour does not carry over to the name
        // beside it.
        item.push_back(MakeBrushCommand(clWhite, Qt::NoBrush));
        item.push_back(MakeDisplayObject(MakeSingleLineTextCell(name, true, false), 0, 0));
        // Swatch and name form one horizontal list, so the arrangement below moves them as a unit
        // and cannot part them.
        legend.push_back(MakeDisplayObject(MakeHorizontalList(false, false, std::move(item)), 0, 0));
    }
    AddArrangeHorizontal(document, cmtPercentOfRemainingWidth, 100, 0, 0, false, false, std::move(legend));

    TVornReportScreenDrawer screen(ScreenReferenceDevice(), 600, 800);
    QStringList errors;
    screen.SetErrorSink([&](const QString& m) { errors << m; });
    TReportStyle style;
    screen.DrawMeasuring(document, style);
    screen.DrawFinal(document, style);
    // Layout errors end the test here with their texts, before a page that may be incomplete is
    // examined.
    ASSERT_TRUE(errors.isEmpty()) << errors.join(";").toStdString();
    ASSERT_EQ(screen.GetPageCount(), 1);
    const QString texts = screen.GetPage(0)->GetMetafile()->Texts().join(" ");
    // Checks that each part of the page was drawn, not where; the saved picture is there for
    // judging the places by eye.
    for (const char* expected : {"Patient Details", "Diurnal Variation", "Whole Record", "Bakery", "Rest"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    screen.GetPage(0)->GetMetafile()->SaveToPng(ArtifactPath("report-sample.png"), 1.0);
}
