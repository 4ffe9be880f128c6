#pragma once
// The cells that put content on report pages (one line of text, word-wrapped paragraphs, paragraphs that
// shrink to their text, pictures, bitmaps, rectangles, empty space and live buttons on screen pages) and
// the functions through which reports make them and add them to documents and tables. Text cells
// substitute the drawer's macros when they are prepared, every text alike.

#include "vornreporttables.h"

#include <QPointer>
#include <QPushButton>

#include <functional>
#include <memory>
#include <vector>

class TCanvas;
class TMetafile;

class TVornReportSingleLineTextCell : public TVornReportSizeToStaticContentCell
{
public:
    TVornReportSingleLineTextCell(const QString& text, bool splitAcross, bool splitDown);

    QString Text;
    const QString& GetPreparedText() const { return FPrepared; }

    void Prepare(TVornReportDrawer& drawer) override;
    // 0 wide and one font height high when empty.
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawAtPosition(TVornReportPosition& position, int width, int height) override;
    void DrawPart(TVornReportPosition& position, int xOffset, int height, int width, int yOffset) override;

private:
    QString FPrepared;
    int FTextWidth = -1;
    int FTextHeight = -1;
};

// One piece of a laid-out paragraph: a text at a position.
struct TVornReportParagraphLinePosition {
    TVornReportPosition Position;
    QString Text;
    int Width = 0;
};

class TVornReportParagraphCell : public TVornReportSizeToStaticContentCell
{
public:
    TVornReportParagraphCell(const QString& text, qint32 widthValue, quint8 widthType, bool splitAcross,
                             bool splitDown);

    QString Text;
    quint8 WidthType;
    qint32 WidthValue;
    const QString& GetPreparedText() const { return FPrepared; }
    // The pieces of the last layout (emptied by drawing).
    const std::vector<TVornReportParagraphLinePosition>& GetLines() const { return FLines; }

    bool IsWidthResolvable(TVornReportDrawer& drawer) override
    {
        return SizeTypeResolvable(drawer, WidthType);
    }
    bool IsHeightResolvable(TVornReportDrawer&) override { return false; }
    bool IsWidthNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return WidthTypeNotTableMinimum(drawer, WidthType);
    }
    bool IsHeightNotTableMinimum(TVornReportDrawer& drawer) override
    {
        return HeightTypeNotTableMinimum(drawer, WidthType);
    }
    bool IsWidthTableFree(TVornReportDrawer& drawer) override
    {
        return WidthTypeTableFree(drawer, WidthType);
    }
    bool IsHeightTableFree(TVornReportDrawer& drawer) override
    {
        return WidthTypeTableFree(drawer, WidthType);
    }

    void Prepare(TVornReportDrawer& drawer) override;
    int GetContentWidth(const TVornReportPosition& position) override;
    // One font height when empty, else the height of the lines laid out at the position.
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawAtPosition(TVornReportPosition& position, int width, int height) override;

protected:
    // The text's natural width: every word with single spaces.
    int NaturalWidth(const TVornReportPosition& position);

private:
    struct TWord {
        QString Text;
        int Width = 0;
    };
    // A piece of a word on a line: characters [From, To).
    struct TPiece {
        int Word = 0;
        int From = 0;
        int To = 0;
    };
    void LayOut(const TVornReportPosition& position);
    void SplitWords(const TVornReportPosition& position);
    // The pieces of one line of width w from word s, character k; returns where the next line starts.
    std::vector<TPiece> FitLine(const TVornReportPosition& position, int w, int s, int k, int& nextWord,
                                int& nextCharacter);
    int PieceWidth(const TVornReportPosition& position, const TPiece& piece) const;
    QString PieceText(const TPiece& piece) const;
    void DrawLine(const TVornReportParagraphLinePosition& line);

    QString FPrepared;
    std::vector<TWord> FWords;
    int FSpaceWidth = 0;
    int FLineHeight = 0;
    TVornReportPosition FLayoutPosition;
    int FLayoutWidth = 0;
    std::vector<TVornReportParagraphLinePosition> FLines;
    int FTotalHeight = 0;
};

// A paragraph never wider than its text.
class TVornReportShrinkingParagraphCell : public TVornReportParagraphCell
{
public:
    using TVornReportParagraphCell::TVornReportParagraphCell;
    int GetContentWidth(const TVornReportPosition& position) override;
};

// A picture (such as a graph) drawn at its size; the generator keeps it alive as long as the report.
class TVornReportMetafileCell : public TVornReportSizeToStaticContentCell
{
public:
    TVornReportMetafileCell(std::shared_ptr<const TMetafile> graphic, bool splitAcross, bool splitDown,
                            TMouseEvents* mouseEvents);
    const std::shared_ptr<const TMetafile>& GetGraphic() const { return FGraphic; }
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawPart(TVornReportPosition& position, int xOffset, int height, int width, int yOffset) override;

private:
    std::shared_ptr<const TMetafile> FGraphic;
};

// A bitmap (borrowed), scaled from the design resolution to the page's when the drawer asks for it.
class TVornReportBitmapCell : public TVornReportSizeToStaticContentCell
{
public:
    TVornReportBitmapCell(const QImage* bitmap, bool splitAcross, bool splitDown);
    int GetContentWidth(const TVornReportPosition& position) override;
    int GetContentHeight(const TVornReportPosition& position) override;
    void DrawPart(TVornReportPosition& position, int xOffset, int height, int width, int yOffset) override;

private:
    const QImage* FBitmap;
};

// A rectangle with the current pen and brush.
class TVornReportRectangleCell : public TVornReportNoNaturalSizeSplitCell
{
public:
    using TVornReportNoNaturalSizeSplitCell::TVornReportNoNaturalSizeSplitCell;
    void DrawPart(TVornReportPosition& position, int xOffset, int height, int width, int yOffset) override;
};

// Room and nothing in it.
class TVornReportDoNothingCell : public TVornReportNoNaturalSizeCell
{
public:
    using TVornReportNoNaturalSizeCell::TVornReportNoNaturalSizeCell;
    void DrawAtPosition(TVornReportPosition&, int, int) override {}
};

// The live button of a screen page. The cell owns it; a parent widget that is freed first takes the button
// with it. Freed while its own click runs, the button goes once that click has returned.
class TVornReportButton : public IVornReportLiveControl
{
public:
    TVornReportButton(const QString& caption, int width, int tag, std::function<void(int tag)> onClick);
    ~TVornReportButton() override;

    QPushButton* GetButton() const { return FButton; }
    int GetTag() const { return FTag; }
    QSize GetSize() const override;
    void SetParent(QWidget* parent) override;
    void SetPosition(int x, int y) override;
    void SetVisible(bool visible) override;
    void SetEnabled(bool enabled) override;

private:
    QPointer<QPushButton> FButton;
    int FTag;
    std::function<void(int tag)> FOnClick;
    std::shared_ptr<bool> FClicking;
};

// ---------------------------------------------------------------------------------------------------
// Building functions

std::unique_ptr<TVornReportSingleLineTextCell> MakeSingleLineTextCell(const QString& text, bool splitAcross,
                                                                      bool splitDown);
std::unique_ptr<TVornReportTableFormerCell>
MakeSingleLineTextFormerCell(const QString& text, int style, int columnSpan, int rowSpan, bool splitAcross,
                             bool splitDown, std::unique_ptr<TVornReportCommandObject> styleCommand,
                             quint8 cellFlags);
std::unique_ptr<TVornReportParagraphCell>
MakeParagraphCell(const QString& text, qint32 widthValue, quint8 widthType, bool splitAcross, bool splitDown);
void AddParagraph(TVornReportDocument& document, const QString& text, qint32 widthValue, quint8 widthType,
                  int type, quint16 modifiers, bool splitAcross, bool splitDown);
std::unique_ptr<TVornReportTableFormerCell>
MakeParagraphFormerCell(const QString& text, qint32 widthValue, int style, quint8 widthType, int columnSpan,
                        int rowSpan, bool splitAcross, bool splitDown,
                        std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags);
std::unique_ptr<TVornReportShrinkingParagraphCell>
MakeShrinkingParagraphCell(const QString& text, qint32 widthValue, quint8 widthType, bool splitAcross,
                           bool splitDown);
std::unique_ptr<TVornReportTableFormerCell>
MakeShrinkingParagraphFormerCell(const QString& text, qint32 widthValue, int style, quint8 widthType,
                                 std::unique_ptr<TVornReportCommandObject> styleCommand, quint8 cellFlags,
                                 int columnSpan, int rowSpan, bool splitAcross, bool splitDown);
std::unique_ptr<TVornReportMetafileCell> MakeMetafileCell(std::shared_ptr<const TMetafile> graphic,
                                                          bool splitAcross, bool splitDown,
                                                          TMouseEvents* mouseEvents = nullptr);
void AddMetafile(TVornReportDocument& document, std::shared_ptr<const TMetafile> graphic, int type,
                 quint16 modifiers, bool splitAcross, bool splitDown, TMouseEvents* mouseEvents = nullptr);
std::unique_ptr<TVornReportBitmapCell> MakeBitmapCell(const QImage* bitmap, bool splitAcross, bool splitDown);
std::unique_ptr<TVornReportRectangleCell> MakeRectangleCell(qint32 widthValue, qint32 heightValue,
                                                            bool splitAcross, bool splitDown,
                                                            quint8 widthType, quint8 heightType);
void AddRectangle(TVornReportDocument& document, qint32 widthValue, qint32 heightValue, int type,
                  quint16 modifiers, bool splitAcross, bool splitDown, quint8 widthType, quint8 heightType);
std::unique_ptr<TVornReportDoNothingCell> MakeDoNothingCell(qint32 widthValue, qint32 heightValue,
                                                            quint8 widthType, quint8 heightType);
// A button as wide as the caption followed by "MM" on the canvas; the handler gets the tag.
std::unique_ptr<TVornReportWinControlScreenCell>
MakeButtonCell(const QString& caption, const TCanvas& canvas, int tag, std::function<void(int tag)> onClick);
// The text over the remaining width, then the rule style (which stays current) and a bar of the rule
// style's height across the remaining width below it.
void AddHeading(TVornReportDocument& document, const QString& text, int ruleStyle, int type,
                quint16 modifiers);
// The same three objects in a table's header.
void AddTableHeading(TVornReportTableObject& table, const QString& text, int ruleStyle, int type,
                     quint16 modifiers);
