/*
 * Runs a day interpretation of its own over the current record and lists the resulting
 * explanations as icons, with the details of the selected one below. Recalculate drives the
 * window: it empties the list, chooses one of three pages (list, markers in the wrong order, no
 * marginal cases), and fills the list. Each item carries its texts and kind in data roles, so
 * selecting one reads only the item and needs nothing from the calculation, whose objects are
 * freed when Recalculate returns.
 */
#include "ufMarginalInterpretationDecisions.h"

#include "Demographic.h"
#include "ILImage.h"
#include "VornPageControl.h"
#include "interpretation.h"
#include "processmessageinpopup.h"
#include "sxformat.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uInterpreter.h"
#include "ukestininterpretation.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace
{
// Holds a string list in a fixed order: start, end, kind text, sequence, explanation text.
// Recalculate writes it and lvMarginalsSelectItem reads it by position, so both must change
// together.
constexpr int SubItemsRole = Qt::UserRole;
// The kind is kept as a number beside its text, because the icon is looked up by number.
constexpr int KindRole = Qt::UserRole + 1;
constexpr int IconSize = 32;
const QString DateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn");

struct TKindPicture {
    QColor Colour;
    QString Glyph;
};

// One colour and sign per explanation kind, in the order of the kinds.
const TKindPicture KindPictures[] = {
    {QColor(0xc0, 0x39, 0x2b), QStringLiteral("\u2212")}, // complex excluded
    {QColor(0x27, 0x8e, 0x4f), QStringLiteral("+")},      // complex created
    {QColor(0x7f, 0x8c, 0x8d), QStringLiteral("1")},      // first day left out
    {QColor(0xd3, 0x6a, 0x12), QStringLiteral("\u00d7")}, // left out
    {QColor(0x29, 0x80, 0xb9), QStringLiteral("\u2713")}, // kept in
    {QColor(0x8e, 0x44, 0xad), QStringLiteral("\u2190")}, // unusually short
    {QColor(0x16, 0xa0, 0x85), QStringLiteral("\u2194")}, // unusually long
    {QColor(0x34, 0x49, 0x5e), QStringLiteral("&")},      // combination
};

QIcon DrawKindIcon(const TKindPicture& picture)
{
    return QIcon(GlyphTile(IconSize, picture.Colour, picture.Glyph));
}

// Plain text format shows the wording literally, and word wrap lets a long sentence fit a narrow
// window.
QLabel* CentredText(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(ShownText(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    return label;
}
} // namespace

TfMarginalInterpretationDecisions::TfMarginalInterpretationDecisions(TVornMDIFrame* frame,
                                                                     TSpirometryRecordContainer* record)
    : TfCurrentSerialSpirometryRecordMDI(frame)
{
    setWindowTitle(QStringLiteral("Marginal \"Interpretation\" Decisions"));
    // The window interprets in its own way and shows its own pages for what the warnings would say.
    FSuppressWarnings = true;

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    auto* pages = new QGridLayout(client);
    pages->setContentsMargins(0, 0, 0, 0);
    setCentralWidget(client);

    pnlMain = new QWidget(client);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);
    lvMarginals = new QListWidget(pnlMain);
    lvMarginals->setObjectName(QStringLiteral("lvMarginals"));
    lvMarginals->setViewMode(QListView::IconMode);
    lvMarginals->setIconSize(QSize(IconSize, IconSize));
    lvMarginals->setMovement(QListView::Static);
    lvMarginals->setResizeMode(QListView::Adjust);
    lvMarginals->setWrapping(true);
    lvMarginals->setGridSize(QSize(64, 60));
    lvMarginals->setSelectionMode(QAbstractItemView::SingleSelection);
    main->addWidget(lvMarginals, 1);

    pnlBottom = new QWidget(pnlMain);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto* bottom = new QGridLayout(pnlBottom);
    bottom->setContentsMargins(8, 8, 8, 8);
    bottom->setHorizontalSpacing(8);
    iliWarning = new QLabel(pnlBottom);
    iliWarning->setObjectName(QStringLiteral("iliWarning"));
    iliWarning->setFixedSize(IconSize, IconSize);
    // The picture spans all four rows, to the left of the captions and values; the details box
    // spans the same rows on the right.
    bottom->addWidget(iliWarning, 0, 0, 4, 1, Qt::AlignTop);
    const auto valueLabel = [this](const char* name) {
        auto* label = new QLabel(pnlBottom);
        label->setObjectName(QLatin1String(name));
        label->setTextFormat(Qt::PlainText);
        label->setMinimumWidth(110);
        return label;
    };
    lblSequence = valueLabel("lblSequence");
    lblType = valueLabel("lblType");
    lblFrom = valueLabel("lblFrom");
    lblTo = valueLabel("lblTo");
    const QString captions[] = {QStringLiteral("Sequence:"), QStringLiteral("Type:"), QStringLiteral("From:"),
                                QStringLiteral("To:")};
    // Must stay in the same order as the captions above, since the loop pairs the two arrays by
    // row.
    QLabel* values[] = {lblSequence, lblType, lblFrom, lblTo};
    for (int row = 0; row < 4; ++row) {
        bottom->addWidget(new QLabel(captions[row], pnlBottom), row, 1);
        bottom->addWidget(values[row], row, 2);
    }
    mDetails = new QPlainTextEdit(pnlBottom);
    mDetails->setObjectName(QStringLiteral("mDetails"));
    mDetails->setReadOnly(true);
    bottom->addWidget(mDetails, 0, 3, 4, 1);
    bottom->setColumnStretch(3, 1);
    pnlBottom->setFixedHeight(120);
    main->addWidget(pnlBottom);
    // All three panels go into the same grid cell, so each fills the window when the page control
    // shows it.
    pages->addWidget(pnlMain, 0, 0);

    pnlBadData = new QWidget(client);
    pnlBadData->setObjectName(QStringLiteral("pnlBadData"));
    auto* bad = new QVBoxLayout(pnlBadData);
    bad->addStretch(1);
    auto* picture = new QLabel(pnlBadData);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    picture->setAlignment(Qt::AlignHCenter);
    bad->addWidget(picture);
    bad->addWidget(
        CentredText(QStringLiteral("The event markers (WSEB) are in the wrong order."), pnlBadData));
    bad->addWidget(CentredText(QStringLiteral("Please correct them from the data sheet."), pnlBadData));
    bad->addStretch(2);
    pages->addWidget(pnlBadData, 0, 0);

    pnlNoWarnings = new QWidget(client);
    pnlNoWarnings->setObjectName(QStringLiteral("pnlNoWarnings"));
    auto* none = new QVBoxLayout(pnlNoWarnings);
    none->addStretch(1);
    none->addWidget(CentredText(
        QStringLiteral("The \"interpretation\" for this patient has no marginal cases."), pnlNoWarnings));
    none->addStretch(2);
    pages->addWidget(pnlNoWarnings, 0, 0);

    FPages = new TVornPageControl(this);
    // The order of this list defines the page numbers that Recalculate uses: 0 is the list, 1 the
    // wrong marker order, 2 no marginal cases. Panels are passed by object name, so the names have
    // to be set before this call.
    FPages->SetPanelsList({pnlMain->objectName(), pnlBadData->objectName(), pnlNoWarnings->objectName()});
    FPages->SetPageIndex(0);
    resize(560, 420);

    // The current item is null when the list is emptied, and the handler then clears the details.
    connect(lvMarginals, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* current, QListWidgetItem*) { lvMarginalsSelectItem(current); });

    // Comes last, so that whatever setting the record sets off finds the widgets, the pages and
    // the connection in place. Without a record the window stays on the empty list page.
    if (record)
        SetRecordContainer(record);
}

int TfMarginalInterpretationDecisions::GetPageIndex() const
{
    return FPages->GetPageIndex();
}

QStringList TfMarginalInterpretationDecisions::SubItems(const QListWidgetItem& item)
{
    return item.data(SubItemsRole).toStringList();
}

int TfMarginalInterpretationDecisions::KindOf(const QListWidgetItem& item)
{
    return item.data(KindRole).toInt();
}

// The icons are drawn once, at the first call, when the application object that pixmaps need
// exists. The kind is the index into KindPictures, so a new kind needs an entry at its own
// position. A kind outside the table, such as the -1 from ClearDetails, gives a null icon.
QIcon TfMarginalInterpretationDecisions::KindIcon(int kind)
{
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> made;
        for (const TKindPicture& picture : KindPictures)
            made.push_back(DrawKindIcon(picture));
        return made;
    }();
    return kind >= 0 && kind < int(icons.size()) ? icons[size_t(kind)] : QIcon();
}

void TfMarginalInterpretationDecisions::ClearDetails()
{
    mDetails->clear();
    ShowKind(-1);
    for (QLabel* label : {lblSequence, lblType, lblFrom, lblTo})
        label->clear();
}

// A null icon clears the label, so the picture of an earlier selection does not remain.
void TfMarginalInterpretationDecisions::ShowKind(int kind)
{
    const QIcon icon = KindIcon(kind);
    if (icon.isNull())
        iliWarning->clear();
    else
        iliWarning->setPixmap(icon.pixmap(IconSize, IconSize));
}

void TfMarginalInterpretationDecisions::lvMarginalsSelectItem(QListWidgetItem* item)
{
    if (!item) {
        ClearDetails();
        return;
    }
    // value() gives an empty string for a missing position, so an item with fewer texts leaves
    // labels blank instead of reading out of range.
    const QStringList subItems = SubItems(*item);
    mDetails->setPlainText(ShownText(subItems.value(4)));
    ShowKind(KindOf(*item));
    lblSequence->setText(subItems.value(3));
    lblType->setText(ShownText(subItems.value(2)));
    lblFrom->setText(subItems.value(0));
    lblTo->setText(subItems.value(1));
}

void TfMarginalInterpretationDecisions::Recalculate()
{
    lvMarginals->clear();
    // Called explicitly as well, because emptying a list that had no current item sends no change
    // signal.
    ClearDetails();
    const TSpirometryRecordReadOnly* record = GetRecord();
    // Without a record the empty list is shown, not the page for no marginal cases, which would
    // state a result about a patient.
    if (!record) {
        FPages->SetPageIndex(0);
        return;
    }
    // Checked before anything is calculated: with markers out of order the method stops at the
    // page that asks for a correction.
    if (!record->GetTimeline()->EventsInCorrectOrder()) {
        FPages->SetPageIndex(1);
        return;
    }

    // The record's settings with every manipulation off, and the day interpretation on.
    auto score = std::make_unique<TCalculateSerix2bScore>();
    // Day interpretation is switched on in a container that belongs to this call, so the settings
    // the record uses for other windows are not the ones being changed here.
    auto settings = std::make_unique<TInterpretationContainer>();
    settings->GetInterpretation()->Assign(*record->GetDemographic()->GetNoInterpretation());
    settings->GetInterpretation()->SetDayInterpretation(true);
    TProcessMessageInPopup messages;
    try {
        // The interpreter needs its settings before the calculation starts, so these two calls
        // must keep their order.
        score->GetInterpreter().SetInterpretation(*settings->GetReadOnly(), *record);
        score->CalculateForRecord(*record, &messages);
    } catch (const Exception& e) {
        ReportCalculationError(&messages, e);
    }

    const TKestinInterpretation* days = score->GetInterpreter().GetKestinInterpretation();
    // No day interpretation counts as no explanations, so the loop is skipped and page 2 is chosen
    // below.
    const int count = days ? days->GetExplanations().GetCount() : 0;
    // Painting is held back while the items are added, so the list is not redrawn for each one.
    lvMarginals->setUpdatesEnabled(false);
    for (int i = 0; i < count; ++i) {
        const TExplanationObject& explanation = *days->GetExplanations().GetItem(i);
        // The caption has only day and month to fit the small grid cell; the full times are in the
        // tooltip and the details.
        auto* item = new QListWidgetItem(KindIcon(explanation.Kind),
                                         FormatDateTime(QStringLiteral("dd/mm"), explanation.StartTime));
        const QStringList subItems = {FormatDateTime(DateTimeFormat, explanation.StartTime),
                                      FormatDateTime(DateTimeFormat, explanation.EndTime),
                                      ExplanationKindText(explanation.Kind),
                                      QString::number(explanation.Sequence), explanation.Text};
        item->setData(SubItemsRole, subItems);
        item->setData(KindRole, explanation.Kind);
        item->setToolTip(ShownText(subItems[2] + QStringLiteral(": ") + subItems[0] + QStringLiteral(" - ") +
                                   subItems[1]));
        lvMarginals->addItem(item);
    }
    lvMarginals->setUpdatesEnabled(true);
    // With 3 explanations this gives page 0, with none page 2.
    FPages->SetPageIndex(count > 0 ? 0 : 2);
    if (count > 0) {
        // Making the first row current sends the change signal, which fills the details through
        // lvMarginalsSelectItem.
        lvMarginals->setCurrentRow(0);
        // The list takes the focus only when it is already on this window or a widget inside it,
        // so a recalculation set off from another window does not pull the user away from it.
        const QWidget* focused = QApplication::focusWidget();
        if (focused && (focused == this || isAncestorOf(focused)))
            lvMarginals->setFocus();
    }
}
