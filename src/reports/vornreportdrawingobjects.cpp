/*
 * Measures and draws the visible contents of a report: single lines, wrapped paragraphs,
 * metafiles, bitmaps, rectangles and push buttons. For text the order is Prepare, then measuring,
 * then drawing: Prepare substitutes the macros, measuring caches widths or lines, and drawing
 * discards the prepared text, so that another Prepare is needed before the text can appear again.
 * Content that crosses a page edge is drawn once per page, shifted by the amount earlier pages
 * have shown. The functions at the end wrap the cells as display objects or table cells and build
 * headings out of several objects.
 */
#include "vornreportdrawingobjects.h"

#include "sxcanvas.h"
#include "sxmetafile.h"

#include <QPushButton>

#include <cmath>

namespace
{
// With the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// Text is measured with the state's font on the page it lands on.
QSize Extent(const TVornReportPosition& position, const QString& text)
{
    position.Drawer->MakeCurrent(position.Page);
    return position.Page->TextExtent(text);
}

// Gives empty text its height, so that a blank line or cell still takes up one line.
int FontHeightAt(const TVornReportPosition& position)
{
    position.Drawer->MakeCurrent(position.Page);
    return position.Page->FontHeight();
}
} // namespace

// ---------------------------------------------------------------------------------------------------

TVornReportSingleLineTextCell::TVornReportSingleLineTextCell(const QString& text, bool splitAcross,
                                                             bool splitDown)
    : Text(text)
{
    // These members are inherited, so they cannot stand in the initialiser list.
    SplitAcross = splitAcross;
    SplitDown = splitDown;
}

void TVornReportSingleLineTextCell::Prepare(TVornReportDrawer& drawer)
{
    // -1 marks the extents as unknown. They are measured at the first question after this and then
    // kept, whatever position is asked about later.
    FTextWidth = FTextHeight = -1;
    FPrepared = drawer.SubstituteMacros(Text);
}

int TVornReportSingleLineTextCell::GetContentWidth(const TVornReportPosition& position)
{
    // Empty text has no width but, as GetContentHeight shows, still the height of the font.
    if (FPrepared.isEmpty())
        return 0;
    if (FTextWidth < 0)
        FTextWidth = Extent(position, FPrepared).width();
    return FTextWidth;
}

int TVornReportSingleLineTextCell::GetContentHeight(const TVornReportPosition& position)
{
    if (FPrepared.isEmpty())
        return FontHeightAt(position);
    if (FTextHeight < 0)
        FTextHeight = Extent(position, FPrepared).height();
    return FTextHeight;
}

void TVornReportSingleLineTextCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    TVornReportSizeToStaticContentCell::DrawAtPosition(position, width, height);
    // The prepared text serves one drawing; drawing again without Prepare puts out nothing.
    FPrepared.clear();
}

void TVornReportSingleLineTextCell::DrawPart(TVornReportPosition& position, int xOffset, int, int,
                                             int yOffset)
{
    // The whole text is put out on each page, moved back by what earlier pages have shown: with X
    // = 50 and an offset of 300 it starts at -250, so that its 300th unit falls on 50.
    if (!FPrepared.isEmpty())
        position.Page->TextOut(position.X - xOffset, position.Y - yOffset, FPrepared);
}

// ---------------------------------------------------------------------------------------------------

TVornReportParagraphCell::TVornReportParagraphCell(const QString& text, qint32 widthValue, quint8 widthType,
                                                   bool splitAcross, bool splitDown)
    : Text(text), WidthType(widthType), WidthValue(widthValue)
{
    SplitAcross = splitAcross;
    SplitDown = splitDown;
}

void TVornReportParagraphCell::Prepare(TVornReportDrawer& drawer)
{
    // Position, words and lines all derive from the prepared text, so none of them may survive a
    // new substitution.
    FLayoutPosition.Reset();
    FPrepared = drawer.SubstituteMacros(Text);
    FWords.clear();
    FLayoutWidth = 0;
    FLines.clear();
}

int TVornReportParagraphCell::GetContentWidth(const TVornReportPosition& position)
{
    return SizeOfType(position, *this, WidthType, WidthValue, true);
}

int TVornReportParagraphCell::NaturalWidth(const TVornReportPosition& position)
{
    if (FPrepared.isEmpty())
        return 0;
    // Measured as the lines are fitted, word by word, so that a paragraph of this width keeps to one line.
    SplitWords(position);
    // There is one gap fewer than words: widths 30, 20 and 25 with a space of 5 give 2 * 5 + 75 =
    // 85. Splitting non-empty text yields at least one word, so the count of gaps is not negative.
    int width = FSpaceWidth * (static_cast<int>(FWords.size()) - 1);
    for (const TWord& word : FWords)
        width += word.Width;
    return width;
}

int TVornReportShrinkingParagraphCell::GetContentWidth(const TVornReportPosition& position)
{
    // LayOut asks for the width through this override, so lines are also wrapped and aligned
    // within the shrunken width.
    return std::min(TVornReportParagraphCell::GetContentWidth(position), NaturalWidth(position));
}

int TVornReportParagraphCell::GetContentHeight(const TVornReportPosition& position)
{
    if (FPrepared.isEmpty())
        return FontHeightAt(position);
    LayOut(position);
    return FTotalHeight;
}

// Measures the space at each call but the words just once after Prepare, so the word widths come
// from the first position asked about.
void TVornReportParagraphCell::SplitWords(const TVornReportPosition& position)
{
    const QSize space = Extent(position, QStringLiteral(" "));
    FSpaceWidth = space.width();
    FLineHeight = space.height();
    if (!FWords.empty())
        return;
    // Empty parts are kept: two spaces in a row produce an empty word between them, and joining
    // the words again restores both spaces.
    for (const QString& word : FPrepared.split(QLatin1Char(' ')))
        FWords.push_back({word, Extent(position, word).width()});
}

int TVornReportParagraphCell::PieceWidth(const TVornReportPosition& position, const TPiece& piece) const
{
    const TWord& word = FWords[static_cast<size_t>(piece.Word)];
    // A whole word uses its cached width; just a part of a word has to be measured anew.
    if (piece.From == 0 && piece.To == word.Text.size())
        return word.Width;
    return Extent(position, word.Text.mid(piece.From, piece.To - piece.From)).width();
}

QString TVornReportParagraphCell::PieceText(const TPiece& piece) const
{
    return FWords[static_cast<size_t>(piece.Word)].Text.mid(piece.From, piece.To - piece.From);
}

// Fills one line of width w, starting at character k of word s, and reports where the next line
// starts. A line holds either whole words, the first possibly the remainder of a cut one, or a
// piece cut from a word too wide for the line.
std::vector<TVornReportParagraphCell::TPiece>
TVornReportParagraphCell::FitLine(const TVornReportPosition& position, int w, int s, int k, int& nextWord,
                                  int& nextCharacter)
{
    const int count = static_cast<int>(FWords.size());
    const QString& text = FWords[static_cast<size_t>(s)].Text;
    const int length = static_cast<int>(text.size());
    std::vector<TPiece> pieces;
    int c = PieceWidth(position, {s, k, length});
    if (c <= w) {
        pieces.push_back({s, k, length});
        int e = s;
        // Words join while they fit together with the space before them. With w = 100, a space of
        // 5 and words of 40, 30 and 30, the first two take 75, the third would reach 110, and
        // nextWord becomes 2.
        while (e + 1 < count && c + FSpaceWidth + FWords[static_cast<size_t>(e + 1)].Width <= w) {
            ++e;
            c += FSpaceWidth + FWords[static_cast<size_t>(e)].Width;
            pieces.push_back({e, 0, static_cast<int>(FWords[static_cast<size_t>(e)].Text.size())});
        }
        nextWord = e + 1;
        nextCharacter = 0;
        return pieces;
    }
    // The word is cut: as many characters as fit, but two when at most one fits (one when only one is
    // left), never beyond the word, so that every line takes something.
    int end = k;
    // Tries one more character each time and measures the piece as a whole. With w = 50 and
    // characters 20 wide, two fit (40) and the third would reach 60, so the piece has two
    // characters.
    while (end < length && Extent(position, text.mid(k, end - k + 1)).width() <= w)
        ++end;
    // Guarantees progress: LayOut loops until the words are used up and would not end if a line
    // took nothing.
    if (end - k <= 1)
        end = k + std::min(2, length - k);
    pieces.push_back({s, k, end});
    // The rest of a cut word starts the next line, where whole words may follow it if it fits.
    nextWord = s;
    nextCharacter = end;
    const int pieceWidth = PieceWidth(position, pieces.front());
    if (end == length) {
        nextWord = s + 1;
        nextCharacter = 0;
    } else {
        return pieces;
    }
    // The word ended on this line: the start of a next word too wide for any line may fill the rest.
    if (pieceWidth < w && s + 1 < count && FWords[static_cast<size_t>(s + 1)].Width > w) {
        const QString& next = FWords[static_cast<size_t>(s + 1)].Text;
        int sum = pieceWidth + FSpaceWidth;
        int counted = 0;
        while (counted < next.size()) {
            const int single = Extent(position, next.mid(counted, 1)).width();
            if (sum + single >= w)
                break;
            sum += single;
            ++counted;
        }
        if (counted > 1) {
            pieces.push_back({s + 1, 0, counted - 1});
            nextWord = s + 1;
            nextCharacter = counted - 1;
        }
    }
    return pieces;
}

// Breaks the paragraph into lines with a page and position of their own, stored in FLines for
// drawing, and adds up the height. A cursor moves down line by line and on to the next page where
// needed, so the result depends on the starting position as well as on the width.
void TVornReportParagraphCell::LayOut(const TVornReportPosition& position)
{
    const int w = GetContentWidth(position);
    if (w <= 0)
        return;
    // Height questions and drawing both come here, so lines already made for the same position and
    // width are kept.
    if (!FLines.empty() && position == FLayoutPosition && w == FLayoutWidth)
        return;
    FLayoutPosition = position;
    FLayoutWidth = w;
    FLines.clear();
    FTotalHeight = 0;
    SplitWords(position);
    TVornReportDrawer& drawer = *position.Drawer;
    // Alignment and line spacing are read from the drawer's state at this moment, so the style
    // command for the paragraph must have run before.
    const TVornReportTextStyle& style = drawer.GetState().Style.TextStyle;
    const int count = static_cast<int>(FWords.size());
    TVornReportPosition at = position;
    int s = 0;
    int k = 0;
    while (s < count) {
        int nextWord = s;
        int nextCharacter = k;
        const std::vector<TPiece> pieces = FitLine(at, w, s, k, nextWord, nextCharacter);
        if (at.Page->IsBeyondBottom(at.Y, FLineHeight)) {
            // The unused strip at the foot of the page counts towards the height: with 12 units
            // left and a line of 20, 12 are added and the line starts on the next page. The strip
            // must be read before the cursor leaves the page.
            FTotalHeight += at.Page->RemainingHeight(at.Y);
            at.NextPageDown(false);
        }
        const bool last = nextWord >= count;
        // The last line of a paragraph and a line of a single piece are not stretched; they take
        // the other branch and start at the left edge.
        if (style.Alignment == raJustified && pieces.size() > 1 && !last) {
            int natural = 0;
            std::vector<int> widths;
            for (const TPiece& piece : pieces) {
                widths.push_back(PieceWidth(at, piece));
                natural += widths.back();
            }
            // The gap replaces the space between pieces, so natural counts the pieces without
            // spaces. Four pieces of 20 in a width of 100 leave 20 for three gaps, or 6.67 each.
            const double g = double(w - natural) / double(pieces.size() - 1);
            int x = 0;
            double carried = 0;
            for (size_t i = 0; i < pieces.size(); ++i) {
                if (i + 1 == pieces.size()) {
                    // The last piece is set from the right edge, so the line ends exactly at w
                    // whatever the rounding did before.
                    x = w - widths[i];
                } else if (i > 0) {
                    const double gap = g + carried;
                    const int placed = RoundHalfEven(gap);
                    // The rounding error goes into the next gap instead of adding up. In the
                    // example the first gap is 7 with -0.33 carried, the second is 6.33 and placed
                    // as 6, and the last piece at 80 leaves 7, so the pieces stand at 0, 27, 53
                    // and 80.
                    carried = gap - placed;
                    x += widths[i - 1] + placed;
                }
                // Each piece of a justified line becomes an entry of its own, since the gaps are
                // not ordinary spaces.
                FLines.push_back({at.Moved(x, 0), PieceText(pieces[i]), widths[i]});
            }
        } else {
            QStringList parts;
            for (const TPiece& piece : pieces)
                parts << PieceText(piece);
            const QString text = parts.join(QLatin1Char(' '));
            // Measured as one joined text, because this is how it is drawn; the sum of the word
            // widths may differ slightly.
            const int width = Extent(at, text).width();
            int dx = 0;
            if (style.Alignment == raRight)
                dx = w - width;
            else if (style.Alignment == raCentre)
                dx = RoundHalfEven((w - width) / 2.0);
            FLines.push_back({at.Moved(dx, 0), text, width});
        }
        // A line spacing of 2 with a line height of 20 moves the cursor by 40. The page check
        // above uses the line height alone, so the extra space after a line may run past the
        // bottom edge without forcing a page break.
        const int step = style.LineSpacing * FLineHeight;
        FTotalHeight += step;
        at.MoveBy(0, step);
        s = nextWord;
        k = nextCharacter;
    }
}

void TVornReportParagraphCell::DrawLine(const TVornReportParagraphLinePosition& line)
{
    TVornReportPosition at = line.Position;
    int done = 0;
    for (;;) {
        // The page changes within the loop, so the current page has to be set in each round.
        at.Drawer->MakeCurrent(at.Page);
        at.Page->TextOut(at.X - done, at.Y, line.Text);
        const int rest = line.Width - done;
        if (!at.Page->IsBeyondRight(at.X, rest))
            break;
        // The remaining width belongs to the page just drawn and must be taken before moving on.
        done += at.Page->RemainingWidth(at.X);
        at.NextPageRight(false);
    }
}

void TVornReportParagraphCell::DrawAtPosition(TVornReportPosition& position, int width, int height)
{
    // Makes the lines for the final position, or keeps those already made there while measuring.
    // Empty text has no lines, yet the cell is still recorded as drawn.
    if (!FPrepared.isEmpty())
        LayOut(position);
    SetDrawn(position.X, position.Y, width, height);
    position.Page->AddLiveCell(this);
    // Unlike the cells with a DrawPart, a paragraph does its own paging: each line knows its page,
    // and DrawLine continues it to the right.
    for (const TVornReportParagraphLinePosition& line : FLines)
        DrawLine(line);
    // Frees the working data; the next use has to begin with Prepare.
    FLines.clear();
    FPrepared.clear();
    FWords.clear();
}

// ---------------------------------------------------------------------------------------------------

TVornReportMetafileCell::TVornReportMetafileCell(std::shared_ptr<const TMetafile> graphic, bool splitAcross,
                                                 bool splitDown, TMouseEvents* mouseEvents)
    : FGraphic(std::move(graphic))
{
    SplitAcross = splitAcross;
    SplitDown = splitDown;
    SetMouseEvents(mouseEvents);
}

int TVornReportMetafileCell::GetContentWidth(const TVornReportPosition&)
{
    // A cell without a graphic has size 0 and draws nothing.
    return FGraphic ? FGraphic->GetWidth() : 0;
}

int TVornReportMetafileCell::GetContentHeight(const TVornReportPosition&)
{
    return FGraphic ? FGraphic->GetHeight() : 0;
}

void TVornReportMetafileCell::DrawPart(TVornReportPosition& position, int xOffset, int, int, int yOffset)
{
    // The graphic is handed over whole and shifted by the offsets, in the same way as single-line
    // text.
    if (FGraphic)
        position.Page->DrawGraphic(position.X - xOffset, position.Y - yOffset, FGraphic);
}

TVornReportBitmapCell::TVornReportBitmapCell(const QImage* bitmap, bool splitAcross, bool splitDown)
    : FBitmap(bitmap)
{
    SplitAcross = splitAcross;
    SplitDown = splitDown;
}

namespace
{
// Both design resolutions must be set, because the sizes are divided by them. Otherwise one image
// pixel counts as one page unit.
bool Scales(const TVornReportDrawer& drawer)
{
    return drawer.ScaleToDesign && drawer.DesignDpiX != 0 && drawer.DesignDpiY != 0;
}
} // namespace

int TVornReportBitmapCell::GetContentWidth(const TVornReportPosition& position)
{
    if (!FBitmap)
        return 0;
    if (!Scales(*position.Drawer))
        return FBitmap->width();
    // Keeps the size the image had at design resolution: 400 pixels designed at 200 dpi become 200
    // units on a page of 100 dpi.
    return RoundHalfEven(FBitmap->width() * position.Page->GetDpiX() / position.Drawer->DesignDpiX);
}

int TVornReportBitmapCell::GetContentHeight(const TVornReportPosition& position)
{
    if (!FBitmap)
        return 0;
    if (!Scales(*position.Drawer))
        return FBitmap->height();
    return RoundHalfEven(FBitmap->height() * position.Page->GetDpiY() / position.Drawer->DesignDpiY);
}

// Copies just the section of the image that belongs to this page. The height comes before the
// width in the parameters, and as both are int, a mix-up would still compile.
void TVornReportBitmapCell::DrawPart(TVornReportPosition& position, int xOffset, int height, int width,
                                     int yOffset)
{
    if (!FBitmap || width <= 0 || height <= 0)
        return;
    double rx = 1;
    double ry = 1;
    if (Scales(*position.Drawer)) {
        // The inverse of the factor used for the size, to get from page units back to image
        // pixels. With 200 dpi design and 100 dpi page it is 2, so a part at offset 50 with width
        // 150 reads pixels from 100 on, 300 wide.
        rx = position.Drawer->DesignDpiX / position.Page->GetDpiX();
        ry = position.Drawer->DesignDpiY / position.Page->GetDpiY();
    }
    const QRect source(RoundHalfEven(xOffset * rx), RoundHalfEven(yOffset * ry),
                       std::max(1, RoundHalfEven(width * rx)), std::max(1, RoundHalfEven(height * ry)));
    position.Page->DrawBitmapPart(source, QRect(position.X, position.Y, width, height), *FBitmap);
}

void TVornReportRectangleCell::DrawPart(TVornReportPosition& position, int, int height, int width, int)
{
    // The offsets are ignored: each part is drawn as a rectangle of its own size.
    position.Page->Rectangle(position.X, position.Y, width, height);
}

// ---------------------------------------------------------------------------------------------------

TVornReportButton::TVornReportButton(const QString& caption, int width, int tag,
                                     std::function<void(int tag)> onClick)
    : FButton(new QPushButton(caption)), FTag(tag), FOnClick(std::move(onClick)),
      FClicking(std::make_shared<bool>(false))
{
    // The button has no parent yet and would open as a window of its own if shown now.
    FButton->setVisible(false);
    FButton->resize(width, FButton->sizeHint().height());
    // The connection works on copies of the handler, the tag and the shared flag, not on this
    // object, because the handler may destroy this object while it runs. The flag must still exist
    // when the handler returns.
    QObject::connect(FButton.data(), &QPushButton::clicked,
                     [clicking = FClicking, handler = FOnClick, tag]() {
                         if (!handler)
                             return;
                         *clicking = true;
                         try {
                             handler(tag);
                         } catch (...) {
                             *clicking = false;
                             // The flag is cleared on this way out too; otherwise the destructor
                             // would go on treating the button as being clicked.
                             throw;
                         }
                         *clicking = false;
                     });
}

TVornReportButton::~TVornReportButton()
{
    if (!FButton)
        return; // its parent freed it
    if (*FClicking) {
        // The widget is still inside its own clicked signal, and deleting it now would pull it
        // away from under Qt. It is hidden at once and freed later from the event loop.
        FButton->hide();
        FButton->deleteLater();
    } else {
        delete FButton.data();
    }
}

QSize TVornReportButton::GetSize() const
{
    // Once the widget is gone the answer is an invalid QSize, -1 by -1, and not an empty one.
    return FButton ? FButton->size() : QSize();
}

void TVornReportButton::SetParent(QWidget* parent)
{
    if (!FButton)
        return;
    FButton->setParent(parent);
    // Qt hides a widget when its parent changes, so it has to be shown again. Without a parent it
    // stays hidden, as it would otherwise become a separate window.
    FButton->setVisible(parent != nullptr);
}

void TVornReportButton::SetPosition(int x, int y)
{
    if (FButton)
        FButton->move(x, y);
}

// Without a parent, true would show the button as a window of its own, so SetParent comes first.
void TVornReportButton::SetVisible(bool visible)
{
    if (FButton)
        FButton->setVisible(visible);
}

void TVornReportButton::SetEnabled(bool enabled)
{
    if (FButton)
        FButton->setEnabled(enabled);
}

// ---------------------------------------------------------------------------------------------------

std::unique_ptr<TVornReportSingleLineTextCell> MakeSingleLineTextCell(const QString& text, bool splitAcross,
                                                                      bool splitDown)
{
    return std::make_unique<TVornReportSingleLineTextCell>(text, splitAcross, splitDown);
}

// The style command may be a list from MakeListOfCommands when the cell needs more than a style.
// Ownership of it passes to the table cell.
std::unique_ptr<TVornReportTableFormerCell>
MakeSingleLineTextFormerCell(const QString& text, int style, int columnSpan, int rowSpan, bool splitAcross,
                             bool splitDown, std::unique_ptr<TVornReportCommandObject> styleCommand,
                             quint8 cellFlags)
{
    return MakeTableFormerCell(MakeSingleLineTextCell(text, splitAcross, splitDown), style, columnSpan,
                               rowSpan, std::move(styleCommand), cellFlags, false, false);
}

std::unique_ptr<TVornReportParagraphCell>
MakeParagraphCell(const QString& text, qint32 widthValue, quint8 widthType, bool splitAcross, bool splitDown)
{
    return std::make_unique<TVornReportParagraphCell>(text, widthValue, widthType, splitAcross, splitDown);
}

void AddParagraph(TVornReportDocument& document, const QString& text, qint32 widthValue, quint8 widthType,
                  int type, quint16 modifiers, bool splitAcross, bool splitDown)
{
    document.Add(MakeDisplayObject(MakeParagraphCell(text, widthValue, widthType, splitAcross, splitDown),
                                   type, modifiers));
}

std::unique_ptr<TVornReportTableFormerCell>
MakeParagraphFormerCell(const QString& text, qint32 widthValue, int style, quint8 widthType, int columnSpan,
                        int rowSpan, bool splitAcross, bool splitDown,
                        std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags)
{
    return MakeTableFormerCell(MakeParagraphCell(text, widthValue, widthType, splitAcross, splitDown), style,
                               columnSpan, rowSpan, std::move(styleCommand), cellFlags, false, false);
}

std::unique_ptr<TVornReportShrinkingParagraphCell>
MakeShrinkingParagraphCell(const QString& text, qint32 widthValue, quint8 widthType, bool splitAcross,
                           bool splitDown)
{
    return std::make_unique<TVornReportShrinkingParagraphCell>(text, widthValue, widthType, splitAcross,
                                                               splitDown);
}

// The style command and the flags come before the spans here, unlike in MakeParagraphFormerCell.
std::unique_ptr<TVornReportTableFormerCell>
MakeShrinkingParagraphFormerCell(const QString& text, qint32 widthValue, int style, quint8 widthType,
                                 std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags,
                                 int columnSpan, int rowSpan, bool splitAcross, bool splitDown)
{
    return MakeTableFormerCell(
        MakeShrinkingParagraphCell(text, widthValue, widthType, splitAcross, splitDown), style, columnSpan,
        rowSpan, std::move(styleCommand), cellFlags, false, false);
}

std::unique_ptr<TVornReportMetafileCell> MakeMetafileCell(std::shared_ptr<const TMetafile> graphic,
                                                          bool splitAcross, bool splitDown,
                                                          TMouseEvents* mouseEvents)
{
    return std::make_unique<TVornReportMetafileCell>(std::move(graphic), splitAcross, splitDown, mouseEvents);
}

void AddMetafile(TVornReportDocument& document, std::shared_ptr<const TMetafile> graphic, int type,
                 quint16 modifiers, bool splitAcross, bool splitDown, TMouseEvents* mouseEvents)
{
    document.Add(MakeDisplayObject(MakeMetafileCell(std::move(graphic), splitAcross, splitDown, mouseEvents),
                                   type, modifiers));
}

std::unique_ptr<TVornReportBitmapCell> MakeBitmapCell(const QImage* bitmap, bool splitAcross, bool splitDown)
{
    return std::make_unique<TVornReportBitmapCell>(bitmap, splitAcross, splitDown);
}

std::unique_ptr<TVornReportRectangleCell> MakeRectangleCell(qint32 widthValue, qint32 heightValue,
                                                            bool splitAcross, bool splitDown,
                                                            quint8 widthType, quint8 heightType)
{
    // The constructor takes each type before its value, while this function takes both values
    // first and the types last. The arguments are all integers, so an exchanged pair would
    // compile.
    auto cell = std::make_unique<TVornReportRectangleCell>(widthType, widthValue, heightType, heightValue);
    cell->SplitAcross = splitAcross;
    cell->SplitDown = splitDown;
    return cell;
}

void AddRectangle(TVornReportDocument& document, qint32 widthValue, qint32 heightValue, int type,
                  quint16 modifiers, bool splitAcross, bool splitDown, quint8 widthType, quint8 heightType)
{
    document.Add(MakeDisplayObject(
        MakeRectangleCell(widthValue, heightValue, splitAcross, splitDown, widthType, heightType), type,
        modifiers));
}

std::unique_ptr<TVornReportDoNothingCell> MakeDoNothingCell(qint32 widthValue, qint32 heightValue,
                                                            quint8 widthType, quint8 heightType)
{
    return std::make_unique<TVornReportDoNothingCell>(widthType, widthValue, heightType, heightValue);
}

std::unique_ptr<TVornReportWinControlScreenCell> MakeButtonCell(const QString& caption, const TCanvas& canvas,
                                                                int tag, std::function<void(int tag)> onClick)
{
    // Two extra capital letters leave room for the frame around the caption. The canvas passed in
    // decides the font measured, and the height comes from the button's own size hint.
    const int width = canvas.TextWidth(caption + QStringLiteral("MM"));
    return std::make_unique<TVornReportWinControlScreenCell>(
        std::make_unique<TVornReportButton>(caption, width, tag, std::move(onClick)));
}

// Adds three objects whose order matters: the text in the style in force, the style for the rule,
// then a rectangle across the full remaining width as the rule. The rule's style is not taken
// back, so what follows the heading must select its own.
void AddHeading(TVornReportDocument& document, const QString& text, int ruleStyle, int type,
                quint16 modifiers)
{
    AddParagraph(document, text, 100, cmtPercentOfRemainingWidth, type, modifiers, true, true);
    AddStyleCommand(document, ruleStyle);
    AddRectangle(document, 100, 0, 0, 0, true, true, cmtPercentOfRemainingWidth, cmtStyle);
}

// The same sequence as AddHeading, but added to the table's header objects. The rule style again
// stays in force after the rule.
void AddTableHeading(TVornReportTableObject& table, const QString& text, int ruleStyle, int type,
                     quint16 modifiers)
{
    table.AddHeaderObject(MakeParagraphCell(text, 100, cmtPercentOfRemainingWidth, true, true), type,
                          modifiers);
    table.AddHeaderCommand(MakeStyleCommand(ruleStyle));
    table.AddHeaderObject(MakeRectangleCell(100, 0, true, true, cmtPercentOfRemainingWidth, cmtStyle), 0, 0);
}
