/*
 * Builds a patient's audit record as a document of four framed tables and draws it to screen or
 * printer. Build gets its drawer from CreateDrawer, keeps pointers to the two records and calls
 * the Add methods in page order. Each of these fills a former, closes its frame, sets the column
 * flags and hands it to the document. By the table conventions here, a null cell marks a position
 * under another cell's span, and a style of -1 sets no style, so the one in force carries on.
 * Missing answers appear in the light blue styles.
 */
#include "ucreatesentrypatientreport.h"

#include "AnonymousPatientDetails.h"
#include "SerixAgent.h"
#include "SerixConstants.h"
#include "internetpersonaldetails.h"
#include "sxformat.h"
#include "vornreportcommands.h"
#include "vornreportdrawingobjects.h"
#include "vornreportprinterdrawer.h"

#include <QStringList>

// ---------------------------------------------------------------------------------------------------
// Styles

void SetupSentryStyles(TReportStyle& style, int dpi, int first)
{
    // Spacings: top, bottom, left, right.
    style.SetStyleSpacings(17, 15, 15, 20, 20, false, false, false, false);
    style.SetStyleSpacings(18, 15, 15, 20, 20, false, false, false, false);
    style.SetStylePen(21, clBlack, 1, Qt::SolidLine);
    // Style 21 is used for the frame rules, whose thickness comes from this size: 2 tenths of a
    // millimetre, or 0.2 mm.
    style.SetStyleSizes(21, 2, cmtTenthsOfMillimetre, 2, cmtTenthsOfMillimetre);
    const quint8 alignments[] = {raCentre, raLeft, raCentre};
    for (int i = 0; i < 3; ++i) {
        const int n = first + i;
        style.SetStyleFont(n, dpi, QStringLiteral("Arial"), 10, 0, 1, alignments[i], clBlack);
        style.SetStyleSizes(n, 100, cmtPercentOfColumnShare, 100, cmtPercentOfColumnShare);
        // The first two styles differ only in alignment and mark missing data. Their fill covers
        // the spacings too, and the stretched width carries it across the whole column; the clear
        // brush keeps the content from painting over it. The third style is the plain counterpart
        // for boxes and heads.
        if (i < 2) {
            style.SetStyleSpacings(n, 9, 14, 20, 20, false, false, false, false);
            style.SetStylePen(n, clWhite, 1, Qt::NoPen);
            style.SetStyleBrush(n, nullptr, clSentryLightBlue, Qt::SolidPattern);
            style.SetStyleCellFlags(n, tcfStretchWidth | tcfFillSpacings | tcfClearBrushContent);
        } else {
            style.SetStyleSpacings(n, 15, 15, 20, 20, false, false, false, false);
            style.SetStylePen(n, clBlack, 1, Qt::SolidLine);
            style.SetStyleBrush(n, nullptr, clWhite, Qt::NoBrush);
            style.SetStyleCellFlags(n, 0);
        }
    }
}

void TSentryPatientStyle::Setup(int dpi)
{
    TReportStyle::Setup(dpi);
    // The count is read after the base setup and before the three styles are added, so they land
    // behind the base ones. The tables use the fixed numbers 28, 29 and 30, which match only if
    // this count is 28.
    const int first = GetCount();
    AddStyles(3);
    SetupSentryStyles(*this, dpi, first);
}

// ---------------------------------------------------------------------------------------------------
// Table conventions

namespace SentryReport
{
// The spans are fixed: they do not grow when rows or columns are added later. The cell brings no
// flags of its own.
TCell Label(const QString& text, int style, int columnSpan, int rowSpan)
{
    return MakeSingleLineTextFormerCell(text, style, columnSpan, rowSpan, false, false, nullptr, 0);
}

TCell Paragraph(const QString& text, int style, quint8 widthType, int columnSpan)
{
    return MakeParagraphFormerCell(text, 100, style, widthType, columnSpan, 1, true, true, nullptr, 0);
}

// Note that the arguments arrive as value and type pairs but are passed on as both values, then
// both types. A row span that follows the rows starts at 1 and grows with each row added below.
TCell Spacer(qint32 width, quint8 widthType, qint32 height, quint8 heightType, int style,
             bool rowSpanFollowsRows)
{
    return MakeTableFormerCell(MakeDoNothingCell(width, height, widthType, heightType), style, 1, 1, nullptr,
                               0, false, rowSpanFollowsRows);
}

QString Box(int value, int code)
{
    return value == code ? QStringLiteral("[X]") : QStringLiteral("[ ]");
}

// The column count must be set before the top rule, which spans the columns existing at that
// moment. Its span does not follow the columns, so the side rules added by CloseTable stay outside
// it.
void StartTable(TVornReportTableFormer& former, int columns, bool splitDown)
{
    former.SplitAcross = true;
    former.SplitDown = splitDown;
    former.SetColumnCount(columns);
    former.AppendRowCell(21, false);
}

// Call this once all content rows are in. The bottom rule comes first, while the count is still
// that of the content, then the left and right rules down all rows. A table of 3 columns ends with
// 5, its content in columns 1 to 3.
void CloseTable(TVornReportTableFormer& former)
{
    former.AppendRowCell(21, false);
    former.InsertColumnCell(21, 0, true);
    former.AppendColumnCell(21, true);
}

// Marks columns that may split. Callers with a frame do this after CloseTable, because inserting
// the left rule at index 0 moves every content column up by one.
void SetColumnFlags(TVornReportTableFormer& former, std::initializer_list<int> columns)
{
    for (int column : columns)
        former.SetColumnFlag(column, true);
}

// Returns a bare table cell and not a table object, so that it can sit inside a cell of the
// patient details table.
std::unique_ptr<TVornReportCell> LogoTable(const QImage* logo)
{
    TVornReportTableFormer former;
    former.SplitAcross = true;
    former.SplitDown = true;
    former.SetColumnCount(2);
    std::vector<TCell> first;
    first.push_back(Spacer(1, cmtPercentOfRowShortfall, 1, cmtTenthsOfMillimetre, 17));
    first.push_back(
        MakeTableFormerCell(MakeBitmapCell(logo, true, true), -1, 1, 1, nullptr, 0, false, false));
    former.AddRow(std::move(first));
    std::vector<TCell> second;
    second.push_back(Label(QStringLiteral("Serix Audit Scheme"), 18, 2));
    // The title spans both columns, but AddRow still expects one entry per column.
    second.push_back(nullptr);
    former.AddRow(std::move(second));
    SetColumnFlags(former, {0, 1});
    return AddTable(QStringLiteral("Logo"), former);
}

QImage LoadLogo()
{
    // The format is named because the resource path has no suffix. A resource that cannot be read
    // gives a null image, not an exception.
    return QImage(QStringLiteral(":/serix_smoke_logo"), "GIF");
}

void AddSectionSpacing(TVornReportDocument& document)
{
    AddSpacingsCommand(document, 0, 0, 30, 0, false, false, false, false);
}

bool IsMissingDate(TDateTime date)
{
    // Three stored values stand for no date. The comparison is exact, so one of these days with a
    // time of day added counts as a real date.
    return date == 0 || date == EncodeDate(3000, 1, 1) || date == EncodeDate(1900, 1, 1);
}
} // namespace SentryReport

using namespace SentryReport;

namespace
{
int ValueStyle(bool missing)
{
    return missing ? 29 : 17;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// The report

TSentryPatientReport::TSentryPatientReport() = default;

TSentryPatientReport::~TSentryPatientReport()
{
    // The drawer's pages go before the document they were drawn from.
    FDrawer.reset();
}

// Empties the document only; the drawer, the logo and the record pointers stay until the next
// Build.
void TSentryPatientReport::Clear()
{
    FDocument.Clear();
}

void TSentryPatientReport::Build(bool loaded, const TInternetPersonalDetails* personal,
                                 const TReferenceDevice& device,
                                 const TAnonymousPatientDetailsReadOnly* anonymous)
{
    FDocument.Clear();
    FDrawer.reset();
    // The drawer is made before the data is checked, so the notice for missing details can be
    // drawn as well.
    FDrawer = CreateDrawer(device);
    FPersonal = personal;
    FAnonymous = anonymous;
    // The Add methods dereference both records without a test, so this is the check they depend
    // on.
    if (!loaded || !personal || !anonymous) {
        AddOrientationCommand(FDocument, false);
        AddParagraph(FDocument, QStringLiteral("No patient details available at the moment."), 100,
                     cmtPercentOfRemainingWidth, 0, 0, true, true);
        return;
    }
    // Must come before AddPatientDetails, which passes the address of this member to the logo
    // table.
    FLogo = LoadLogo();
    AddPatientDetails();
    AddSectionSpacing(FDocument);
    AddClinicalData();
    AddSectionSpacing(FDocument);
    AddAudit();
    AddSectionSpacing(FDocument);
    AddWorkplace();
}

void TSentryPatientReport::AddPatientDetails()
{
    const TInternetPersonalDetails& p = *FPersonal;
    TVornReportTableFormer former;
    StartTable(former, 3, true);
    // The logo cell spans 7 rows: this heading and the six value rows below it. Adding or removing
    // a value row means changing that number. The value rows pass null in the third column because
    // the logo covers it.
    former.AddRow(Row(Label(QStringLiteral("Patient Details"), 18, 2), nullptr,
                      MakeTableFormerCell(LogoTable(&FLogo), -1, 1, 7, nullptr, 0, false, false)));
    auto row = [&](const QString& label, const QString& value, bool missing) {
        former.AddRow(Row(Label(label, 17),
                          Paragraph(value, ValueStyle(missing), cmtPercentOfRoomRightOfTable), nullptr));
    };
    // The comma is added only behind a family name, so two empty names give an empty text, which
    // is then marked as missing.
    QString name = p.GetFamilyName();
    if (!name.isEmpty())
        name += QStringLiteral(", ");
    name += p.GetFirstName();
    row(QStringLiteral("Name"), name, name.isEmpty());
    row(QStringLiteral("ID"), p.GetPatientID(), p.GetPatientID().isEmpty());
    row(QStringLiteral("DOB"), DateToText(p.GetDOB()), IsMissingDate(p.GetDOB()));
    row(QStringLiteral("Sex"), p.GetSex(), p.GetSex() == QLatin1String("Unknown"));
    row(QStringLiteral("Race"), p.GetRace(), p.GetRace() == QLatin1String("Unknown"));
    // A height of 0 means not recorded: it prints as 0.00 in the missing style.
    row(QStringLiteral("Height"), Format(QStringLiteral("%.2f"), {p.GetPatientHeight()}),
        p.GetPatientHeight() == 0);
    CloseTable(former);
    // These indexes count the frame: 0 is the left rule, 1 the labels and 4 the right rule.
    SetColumnFlags(former, {0, 1, 4});
    AddTableObject(QStringLiteral("Patient Details"), FDocument, 0, 0, former);
}

void TSentryPatientReport::AddClinicalData()
{
    const TAnonymousPatientDetailsReadOnly& a = *FAnonymous;
    TVornReportTableFormer former;
    StartTable(former, 8, true);
    // The heading spans 7 of the 8 columns; the spacer in the last one asks for all the room right
    // of the table, which widens the table.
    former.AddRow(Row(Label(QStringLiteral("Clinical Data"), 18, 7), nullptr, nullptr, nullptr, nullptr,
                      nullptr, nullptr, Spacer(100, cmtPercentOfRoomRightOfTable, 1, cmtTenthsOfMillimetre)));
    // The question spans 4 columns and each answer takes a label and a box, 8 in all. Only the
    // values 1 and 2 tick a box. For T4SNotSure the style set on the Yes label also colours the
    // three cells after it, as they set none.
    auto fourState = [&](const QString& question, T4S answer) {
        const int value = int(answer);
        former.AddRow(Row(Label(question, 17, 4), nullptr, nullptr, nullptr,
                          Label(QStringLiteral("Yes"), answer == T4SNotSure ? 29 : 17),
                          Label(Box(value, 1), -1), Label(QStringLiteral("No"), -1),
                          Label(Box(value, 2), -1)));
    };
    fourState(QStringLiteral("Occupational asthma more likely than not"), a.GetOAMoreLikelyThanNot());
    fourState(QStringLiteral("A history of airways obstruction improving on days away from work"),
              a.GetImprovingWeekends());
    fourState(QStringLiteral("A history of airways obstruction improving on holiday"),
              a.GetImprovingHolidays());
    const int smoking = int(a.GetSmoking());
    // This row splits the four question columns into label, spacer, Current and its box, so that
    // Ex lines up with Yes above and Never with No. The codes 1, 2 and 3 tick the boxes in that
    // order.
    former.AddRow(Row(Label(QStringLiteral("History of smoking"), 17),
                      Spacer(100, cmtPercentOfRowShortfall, 10, cmtTenthsOfMillimetre),
                      Label(QStringLiteral("Current"), a.GetSmoking() == stUnknown ? 29 : 17),
                      Label(Box(smoking, 1), -1), Label(QStringLiteral("Ex"), -1), Label(Box(smoking, 2), -1),
                      Label(QStringLiteral("Never"), -1), Label(Box(smoking, 3), -1)));
    fourState(QStringLiteral("Atopy"), a.GetAtopy());
    fourState(QStringLiteral("Pre Existing Asthma"), a.GetPreExistingAsthma());
    // The value spans 7 columns, so six nulls follow it to fill the row of 8.
    auto text = [&](const QString& label, const QString& value, bool missing) {
        former.AddRow(Row(Label(label, 17), Label(value, ValueStyle(missing), 7), nullptr, nullptr, nullptr,
                          nullptr, nullptr, nullptr));
    };
    text(QStringLiteral("PD20 at work"), a.GetPD20AtWork(), a.GetPD20AtWork().isEmpty());
    text(QStringLiteral("PD20 away from work (at least 1 week)"), a.GetPD20AwayFromWork(),
         a.GetPD20AwayFromWork().isEmpty());
    text(QStringLiteral("Date of first exposure to the causative agent"), DateToText(a.GetFirstExposure()),
         IsMissingDate(a.GetFirstExposure()));
    CloseTable(former);
    SetColumnFlags(former, {0, 1, 9});
    AddTableObject(QStringLiteral("Clinical Data"), FDocument, 0, 0, former);
}

void TSentryPatientReport::AddAudit()
{
    const TAnonymousPatientDetailsReadOnly& a = *FAnonymous;
    TVornReportTableFormer former;
    StartTable(former, 6, true);
    // The spacer's row span follows the rows, so it reaches down beside each step added later;
    // that is why the step rows pass null as their sixth cell.
    former.AddRow(Row(Label(QStringLiteral("Audit"), 18), Label(QStringLiteral("At Visit 1"), 17),
                      Label(QStringLiteral("At Visit 2"), -1), Label(QStringLiteral("At Visit 3"), -1),
                      Label(QStringLiteral("After Visit 3"), -1),
                      Spacer(100, cmtPercentOfRoomRightOfTable, 1, cmtTenthsOfMillimetre, -1, true)));
    // The status codes 1 to 4 tick the box under the matching visit heading. Status 0 ticks none
    // and starts the boxes in style 28, which the other three inherit; other values start in style
    // 30.
    auto step = [&](const QString& text, TVisitStatus status) {
        const int value = int(status);
        former.AddRow(Row(Label(text, 17), Paragraph(Box(value, 1), value == 0 ? 28 : 30, cmtStyle),
                          Paragraph(Box(value, 2), -1, cmtStyle), Paragraph(Box(value, 3), -1, cmtStyle),
                          Paragraph(Box(value, 4), -1, cmtStyle), nullptr));
    };
    step(QStringLiteral("Full occupational history taken:"), a.GetOccupationHistory());
    step(QStringLiteral("FEV1 / FVC completed:"), a.GetFEV1FVC());
    step(QStringLiteral("Serial peak flows completed:"), a.GetSerialPEFs());
    step(QStringLiteral("Specific IgE taken:"), a.GetSpecificIgE());
    step(QStringLiteral("Employment advice given:"), a.GetEmploymentAdvice());
    step(QStringLiteral("Compensation advice given:"), a.GetCompensationAdvice());
    CloseTable(former);
    SetColumnFlags(former, {0, 1, 6});
    AddTableObject(QStringLiteral("Audit"), FDocument, 0, 0, former);
}

void TSentryPatientReport::AddWorkplace()
{
    const TInternetPersonalDetails& p = *FPersonal;
    const TAnonymousPatientDetailsReadOnly& a = *FAnonymous;
    TVornReportTableFormer former;
    // The 10 columns are one for the agent, three for specific IgE and six for the inhalation
    // challenge.
    StartTable(former, 10, true);
    // Pads a row with the nulls that its spans cover. A label and a value spanning 9 make two
    // cells, so 8 nulls complete the row of 10.
    auto nothing = [](std::vector<TCell>& row, int count) {
        for (int i = 0; i < count; ++i)
            row.push_back(nullptr);
    };
    std::vector<TCell> heading = Row(Label(QStringLiteral("Workplace / Job Details"), 18, 10));
    nothing(heading, 9);
    former.AddRow(std::move(heading));
    const QString workplace = p.GetAuditWorkplace();
    std::vector<TCell> workplaceRow =
        Row(Label(QStringLiteral("Workplace"), 17), Label(workplace, ValueStyle(workplace.isEmpty()), 9));
    nothing(workplaceRow, 8);
    former.AddRow(std::move(workplaceRow));
    // A missing list and an empty one both give an empty text, which is shown as missing.
    QStringList jobs;
    if (const TVornStringListReadOnly* list = a.GetJobs())
        for (int i = 0; i < list->GetCount(); ++i)
            jobs << list->GetString(i);
    const QString jobText = jobs.join(QStringLiteral(", "));
    std::vector<TCell> jobRow =
        Row(Label(QStringLiteral("Jobs"), 17),
            Paragraph(jobText, ValueStyle(jobText.isEmpty()), cmtPercentOfColumnShare, 9));
    nothing(jobRow, 8);
    former.AddRow(std::move(jobRow));
    // This label also covers the first position of the next row, which therefore begins with a
    // null.
    std::vector<TCell> heads = Row(Label(QStringLiteral("Causative Agents"), 17, 1, 2),
                                   Paragraph(QStringLiteral("Specific IgE"), 30, cmtPercentOfColumnShare, 3));
    nothing(heads, 2);
    heads.push_back(
        Paragraph(QStringLiteral("Specific Inhalation Challenge"), 30, cmtPercentOfColumnShare, 6));
    nothing(heads, 5);
    former.AddRow(std::move(heads));
    std::vector<TCell> columns;
    columns.push_back(nullptr);
    // The order here must match the code lists in the agent loop. Pos comes before Neg under IgE
    // but after it under the challenge.
    for (const char* head : {"Not done", "Pos", "Neg", "Not done", "Neg", "Pos", "Early", "Late", "Dual"})
        columns.push_back(Label(QString::fromLatin1(head), -1));
    former.AddRow(std::move(columns));
    const TSerixAgentListReadOnly* agents = a.GetAgents();
    // A null list or a negative count is treated as no agents, which leaves the four numbered
    // blank rows below.
    const int agentCount = agents ? std::max(agents->GetCount(), 0) : 0;
    for (int i = 0; i < agentCount; ++i) {
        const TSerixAgentReadOnly* agent = agents->GetAgent(i);
        const int ige = int(agent->GetIgEResult());
        const int challenge = int(agent->GetChallengeResult());
        std::vector<TCell> row = Row(Paragraph(agent->GetName(), 17, cmtPercentOfRoomRightOfTable),
                                     Paragraph(Box(ige, 0), 30, cmtStyle));
        for (int code : {1, 2})
            row.push_back(Paragraph(Box(ige, code), -1, cmtStyle));
        // Codes are listed by name in heading order, so the boxes do not depend on the numeric
        // order of the enumeration.
        for (int code : {crNotDone, crNegative, crPositive, crEarly, crLate, crDual})
            row.push_back(Paragraph(Box(challenge, code), -1, cmtStyle));
        former.AddRow(std::move(row));
    }
    // Tops the table up to four agent rows in the missing styles. One agent gives blank rows 2:,
    // 3: and 4:, while four or more give none.
    for (int n = agentCount + 1; n <= 4; ++n) {
        std::vector<TCell> row =
            Row(Paragraph(QString::number(n) + QLatin1Char(':'), 29, cmtPercentOfRoomRightOfTable),
                Paragraph(QStringLiteral("[ ]"), 28, cmtStyle));
        for (int i = 0; i < 8; ++i)
            row.push_back(Paragraph(QStringLiteral("[ ]"), -1, cmtStyle));
        former.AddRow(std::move(row));
    }
    CloseTable(former);
    SetColumnFlags(former, {0, 1, 10});
    AddTableObject(QStringLiteral("Workplace / Job Details"), FDocument, 0, 0, former);
}

// ---------------------------------------------------------------------------------------------------
// Screen and printer

std::unique_ptr<TVornReportDrawer> TSentryPatientScreenReport::CreateDrawer(const TReferenceDevice& device)
{
    return std::make_unique<TVornReportScreenDrawer>(device, 500, 500);
}

void TSentryPatientScreenReport::Draw()
{
    // Before the first Build there is no drawer, and the call does nothing.
    if (!FDrawer)
        return;
    // The measuring run comes before the final one and uses the same document and styles.
    FDrawer->DrawMeasuring(FDocument, FStyle);
    FDrawer->DrawFinal(FDocument, FStyle);
}

std::unique_ptr<TVornReportPrinterDrawer> MakeSentryPrinterDrawer()
{
    auto drawer = std::make_unique<TVornReportPrinterDrawer>();
    const TReferenceDevice screen = ScreenReferenceDevice();
    // The design resolution is taken from the screen, so the printed layout is scaled from screen
    // units to the printer's.
    drawer->ScaleToDesign = true;
    drawer->DesignDpiX = screen.DpiX;
    drawer->DesignDpiY = screen.DpiY;
    return drawer;
}

// The reference device passed to Build is not used here; the printer drawer takes its design
// resolution from the screen instead.
std::unique_ptr<TVornReportDrawer> TSentryPatientPrinterReport::CreateDrawer(const TReferenceDevice&)
{
    return MakeSentryPrinterDrawer();
}

TVornReportPrinterDrawer* TSentryPatientPrinterReport::GetPrinterDrawer() const
{
    // The cast needs no check because this class's CreateDrawer makes only printer drawers. Before
    // Build the result is null.
    return static_cast<TVornReportPrinterDrawer*>(FDrawer.get());
}
