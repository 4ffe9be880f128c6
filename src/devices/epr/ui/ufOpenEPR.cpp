/*
 * Finds plotted records of the EPR and hands the chosen ones on as files. Go is the hub: a search
 * page becomes one or more queries through RunSearch, whose rows Combine merges into lvPatients by
 * record id and list mode, while a filter page lets RunFilter open the files of the listed rows
 * and delete those that fail. Opening turns the selected rows into parallel lists of files and
 * record ids, which ExecuteOpenEPRRecord copies out before it gives the cached dialog back.
 * UpdateActions derives the buttons' state from the inputs and the list.
 */
#include "ufOpenEPR.h"

#include "DBUtilsWidgets.h"
#include "Demographic.h"
#include "SerixConstants.h"
#include "Strings.h"
#include "eprpaths.h"
#include "interpretation.h"
#include "processmessageinpopup.h"
#include "sxdataset.h"
#include "sxmessagebox.h"
#include "sxstringlist.h"
#include "sxstrings.h"
#include "uCalculateSerix2bScore.h"
#include "uaveragepefbyhourbyshift.h"
#include "udmEPR.h"
#include "uiusermessageprocessor.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCollator>
#include <QComboBox>
#include <QDateEdit>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSqlQuery>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

QString TOpenEPRTexts::Caption()
{
    return QStringLiteral("Open Record from EPR");
}

QString TOpenEPRTexts::FilterExplanation1()
{
    return QStringLiteral("This method of searching opens all the records in the list below and removes "
                          "any that do not meet the criteria.");
}

QString TOpenEPRTexts::FilterExplanation2()
{
    return QStringLiteral("This will take a long time, especially if there are a large number of records.");
}

QString TOpenEPRTexts::CouldNotFilter(const QString& file, const QString& message)
{
    return QStringLiteral("Could not filter ") + file + QStringLiteral(", error returned was: ") + message;
}

// ---------------------------------------------------------------------------------------------------
// The filters' tests

bool EPRRecordHasReadingTypes(const TSpirometryRecordReadOnly& record, const QList<int>& mask)
{
    // Each type in the mask needs at least one reading with a value other than 0, and different
    // types may be met by different readings. An empty mask passes for any record; a missing
    // timeline fails as soon as the mask holds a type.
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int type : mask) {
        bool found = false;
        for (int i = 0; timeline && i < timeline->GetCount() && !found; ++i) {
            const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
            if (item && item->IsReading() && item->AsReading()->GetValue(type) != 0)
                found = true;
        }
        if (!found)
            return false;
    }
    return true;
}

bool EPRScoreHasReadingsPerDay(const TCalculateSerix2bScore& score, int readings)
{
    const int days = score.GetDayCount();
    // Needed because with no days the last comparison would be 0 >= 0 and let an empty record
    // through.
    if (days < 1)
        return false;
    int enough = 0;
    for (int i = 0; i < days; ++i)
        if (score.GetDaySummaries()->GetItem(i)->GetReadingStatistics()->GetCount() >= readings)
            ++enough;
    // Compared without rounding: of 4 days 3 are enough, while 10 days need 7.5, so 8 pass and 7
    // do not.
    return enough >= 0.75 * days;
}

bool EPRScoreHasShifts(const TCalculateSerix2bScore& score, const TEPRShiftCounts& counts)
{
    const TPeriodLengthsByShift& lengths = score.GetShiftData().GetPeriodLengths();
    // The index k ties three things together, so the order rest, day, afternoon, night has to be
    // the same here, in TEPRShiftCounts and in the neShift controls.
    const TIntegerMaxMinMeanTotalSDReadOnly* runs[4] = {lengths.GetRest(), lengths.GetDayShift(),
                                                        lengths.GetAfternoonShift(), lengths.GetNightShift()};
    for (int k = 0; k < 4; ++k) {
        if (counts.Count[k] <= 0)
            continue;
        // With the consecutive flag the longest single period counts, otherwise the sum of the
        // periods. Rest periods of 2, 3 and 2 days give 3 or 7, so a wish for 5 rest days passes
        // only without the flag. The count is tested first so that no maximum or total is read
        // from an empty statistic.
        const qint64 have = runs[k]->GetCount() == 0 ? 0
                            : counts.Consecutive[k]  ? qint64(runs[k]->GetMax())
                                                     : qint64(runs[k]->GetTotal());
        if (have < counts.Count[k])
            return false;
    }
    return true;
}

// Compares the most frequent waking time of each ticked kind with that of rest days; the gap may
// go either way and may equal the limit. With rest at 7 and night at 15 the gap is 8, so a limit
// of 8 passes and 7 fails. The order of kinds has to match the cbWaking boxes.
bool EPRScoreHasWakingTimes(const TCalculateSerix2bScore& score, const TEPRWakingLimits& limits)
{
    const TModeWakingTimesByShift& modes = score.GetAveragePefByHourByShift()->GetModeWakingTimes();
    const int rest = modes.GetRest(0)->GetMode();
    const TIntegerMaxMinModeTotalReadOnly* kinds[4] = {modes.GetWork(0), modes.GetDayShift(0),
                                                       modes.GetAfternoonShift(0), modes.GetNightShift(0)};
    for (int k = 0; k < 4; ++k)
        if (limits.Use[k] && std::abs(kinds[k]->GetMode() - rest) > limits.Hours[k])
            return false;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// The form

namespace
{
// FillListView stores the key of a row under this role, and the key is the record id because
// RunSearch makes recordid the first field.
enum { RecordIDRole = ListViewKeyRole };

qint32 RecordIDOf(const QTreeWidgetItem* item)
{
    return item->data(0, RecordIDRole).toInt();
}

// The gold-standard items, word-wrapped within the combo's width; an empty one as high as "Ag".
class TWrappedItemDelegate : public QStyledItemDelegate
{
public:
    // The combo is also the parent, so the delegate is deleted along with it and FCombo does not
    // outlive its use.
    TWrappedItemDelegate(QComboBox* combo) : QStyledItemDelegate(combo), FCombo(combo) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QString text = index.data().toString();
        if (text.isEmpty())
            text = QStringLiteral("Ag");
        // The height of 10000 merely leaves room to wrap into; the width is what limits the text,
        // and the rectangle that comes back has the height really used.
        const QRect bounds =
            option.fontMetrics.boundingRect(QRect(0, 0, Width(), 10000), Qt::TextWordWrap, text);
        // The 2 added pixels leave one above the text, where paint starts drawing, and one below.
        return QSize(FCombo->width(), bounds.height() + 2);
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        // Saved and restored so that the pen set here does not carry over to whatever is painted
        // next.
        painter->save();
        if (o.state & QStyle::State_Selected)
            painter->fillRect(o.rect, o.palette.highlight());
        painter->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color()
                                                         : o.palette.text().color());
        // Uses the same width and wrap flag as sizeHint; with another width the text could break
        // into more lines than the row has room for.
        painter->drawText(o.rect.adjusted(2, 1, 0, 0).topLeft().x(), o.rect.top() + 1, Width(),
                          o.rect.height(), Qt::TextWordWrap, index.data().toString());
        painter->restore();
    }

private:
    // At least 1, so that a combo that is still very narrow never gives the wrapping a width of
    // zero or less.
    int Width() const { return std::max(1, FCombo->width() - 4); }
    QComboBox* FCombo;
};

// Cells are read by position later, so the columns have to follow the fields that RunSearch
// supplies after recordid. The widget's own sorting is off because it would compare dates and IDs
// as text; SortByColumn does it by kind of column.
QTreeWidget* MakeList(QWidget* parent, const char* name)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setHeaderLabels({QStringLiteral("filename"), QStringLiteral("relativepath"), QStringLiteral("ID"),
                           QStringLiteral("Name"), QStringLiteral("Start Date"), QStringLiteral("End Date"),
                           QStringLiteral("Quality")});
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setAllColumnsShowFocus(true);
    list->setSortingEnabled(false);
    return list;
}

// Dates of the list are short dates; anything else sorts first.
double ShortDateValue(const QString& text)
{
    // Reads day, month and year from the start of the text and ignores what follows. "05/03/2020"
    // gives the Julian day of 5 March 2020, while an empty cell and an impossible date such as
    // "31/02/2020" give -1e9, which is below any date this pattern can yield.
    static const QRegularExpression date(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    const QRegularExpressionMatch m = date.match(text);
    if (!m.hasMatch())
        return -1e9;
    const QDate d(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    return d.isValid() ? double(d.toJulianDay()) : -1e9;
}

QString MessageOf(const std::exception& e)
{
    // The program's own exceptions bring their message as a QString; for other exceptions the text
    // of what() is read as UTF-8.
    if (const auto* own = dynamic_cast<const Exception*>(&e))
        return own->Message();
    return QString::fromUtf8(e.what());
}

// Used while sorting, where an exception must not get out: an ID that cannot be converted counts
// as 0 instead.
int DigitsValue(const QString& text)
{
    try {
        return DigitsToInt(text);
    } catch (const Exception&) {
        return 0;
    }
}
} // namespace

TfOpenEPRRecord::TfOpenEPRRecord(QWidget* parent) : TCachedForm(parent)
{
    BuildForm();
    FillCombos();
}

void TfOpenEPRRecord::BuildForm()
{
    setObjectName(QStringLiteral("fOpenEPRRecord"));
    setWindowTitle(TOpenEPRTexts::Caption());
    resize(720, 600);

    pcSearch = new QTabWidget(this);
    pcSearch->setObjectName(QStringLiteral("pcSearch"));
    // Sized before the first page is made, because the page function stores each button by its
    // index. Entries are null until then, which is why UpdateActions tests them.
    btnGo.resize(pgCount);
    // Makes one tab with caption, grid and Go button and returns the grid for the caller to fill;
    // pgOpinion needs no input and ignores it. Go is told the index passed in here and not the
    // tab's position.
    auto page = [this](TPage index, const QString& tab, const QString& caption) {
        auto* widget = new QWidget(pcSearch);
        auto* layout = new QVBoxLayout(widget);
        auto* label = new QLabel(caption, widget);
        label->setWordWrap(true);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        layout->addWidget(label);
        auto* body = new QGridLayout;
        body->setColumnStretch(9, 1);
        layout->addLayout(body);
        layout->addStretch();
        auto* go = new QPushButton(QStringLiteral("Go"), widget);
        go->setObjectName(QStringLiteral("btnGo") + QString::number(index));
        // The rule is asked again at the click, just as eventFilter asks it for the Return key, so
        // both ways into Go obey the same conditions.
        connect(go, &QPushButton::clicked, this, [this, index] {
            if (IsGoEnabled(index))
                Go(index);
        });
        btnGo[index] = go;
        auto* row = new QHBoxLayout;
        row->addStretch();
        row->addWidget(go);
        layout->addLayout(row);
        // Pages from pgReadings on are filters, which work on the listed records instead of the
        // database. PageChanged reads this mark, so a new filter page belongs behind pgReadings in
        // TPage and a new search page before it.
        widget->setProperty("filter", index >= pgReadings);
        pcSearch->addTab(widget, tab);
        return body;
    };
    // The event filter lets Return start the search from the field, and each change of the text
    // brings the Go buttons up to date.
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setMinimumWidth(250);
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TfOpenEPRRecord::UpdateActions);
        return e;
    };
    // No event filter here, since Return has to start a new line in a list of words.
    auto memo = [this](const char* name) {
        auto* m = new QPlainTextEdit(this);
        m->setObjectName(QLatin1String(name));
        connect(m, &QPlainTextEdit::textChanged, this, &TfOpenEPRRecord::UpdateActions);
        return m;
    };
    auto label = [this](const QString& text) { return new QLabel(text, this); };

    QGridLayout* g = page(pgPID, QStringLiteral("PID"), QStringLiteral("Search by Patient ID"));
    edtPID = edit("edtPID");
    g->addWidget(edtPID, 0, 0);

    g = page(pgName, QStringLiteral("Name"), QStringLiteral("Search by Patient Name"));
    edtFirstName = edit("edtFirstName");
    edtFamilyName = edit("edtFamilyName");
    g->addWidget(label(QStringLiteral("First Name")), 0, 0);
    g->addWidget(edtFirstName, 0, 1);
    g->addWidget(label(QStringLiteral("Family Name")), 1, 0);
    g->addWidget(edtFamilyName, 1, 1);

    page(pgOpinion, QStringLiteral("Opinion"), QStringLiteral("Show all records awaiting an opinion"));

    g = page(pgSXF, QStringLiteral("SXF"),
             QStringLiteral("Search by SXF filename (leave out ") + QStringLiteral("\".sxf\"") +
                 QStringLiteral(" when searching)"));
    edtSDF = edit("edtSDF");
    g->addWidget(edtSDF, 0, 0);

    g = page(pgSXFList, QStringLiteral("SXF List"), QStringLiteral("Search by List of SXF numbers"));
    msdflist = memo("msdflist");
    g->addWidget(msdflist, 0, 0);

    g = page(pgCompany, QStringLiteral("Company"), QStringLiteral("Search by Company Name"));
    edtCompany = edit("edtCompany");
    g->addWidget(edtCompany, 0, 0);

    g = page(pgDate, QStringLiteral("Date"), QStringLiteral("Search for records in date range"));
    dtpFrom = new QDateEdit(QDate::currentDate().addYears(-1), this);
    dtpFrom->setObjectName(QStringLiteral("dtpFrom"));
    dtpTo = new QDateEdit(QDate::currentDate(), this);
    dtpTo->setObjectName(QStringLiteral("dtpTo"));
    for (QDateEdit* d : {dtpFrom, dtpTo}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        // The day that TDateTime counts as 0 is the lowest date the controls accept; IsGoEnabled
        // asks for a from date later than this.
        d->setMinimumDate(QDate(1899, 12, 30));
        d->installEventFilter(this);
        connect(d, &QDateEdit::dateChanged, this, &TfOpenEPRRecord::UpdateActions);
    }
    g->addWidget(label(QStringLiteral("Start date after")), 0, 0);
    g->addWidget(dtpFrom, 0, 1);
    g->addWidget(label(QStringLiteral("End date before")), 1, 0);
    g->addWidget(dtpTo, 1, 1);

    g = page(pgPIDList, QStringLiteral("PID List"), QStringLiteral("Search by List of Patient ID's"));
    mpidlist = memo("mpidlist");
    g->addWidget(mpidlist, 0, 0);

    g = page(pgDevSet, QStringLiteral("Dev Set"), QStringLiteral("Search by Development Set"));
    cbDevSet = new QComboBox(this);
    cbDevSet->setObjectName(QStringLiteral("cbDevSet"));
    cbDevSet->setEditable(true);
    cbDevSet->installEventFilter(this);
    connect(cbDevSet, &QComboBox::currentTextChanged, this, &TfOpenEPRRecord::UpdateActions);
    g->addWidget(cbDevSet, 0, 0);

    g = page(pgGolds, QStringLiteral("Golds"), QStringLiteral("Search by Gold Standards"));
    cbPositiveGoldStandard = new QComboBox(this);
    cbPositiveGoldStandard->setObjectName(QStringLiteral("cbPositiveGoldStandard"));
    cbNegativeGoldStandard = new QComboBox(this);
    cbNegativeGoldStandard->setObjectName(QStringLiteral("cbNegativeGoldStandard"));
    for (QComboBox* c : {cbPositiveGoldStandard, cbNegativeGoldStandard}) {
        c->setItemDelegate(new TWrappedItemDelegate(c));
        connect(c, &QComboBox::currentIndexChanged, this, &TfOpenEPRRecord::UpdateActions);
    }
    g->addWidget(label(QStringLiteral("Positive")), 0, 0);
    g->addWidget(cbPositiveGoldStandard, 0, 1);
    g->addWidget(label(QStringLiteral("Negative")), 1, 0);
    g->addWidget(cbNegativeGoldStandard, 1, 1);

    g = page(pgReadings, QStringLiteral("Readings"), QStringLiteral("Search by Reading Type"));
    clbReadingTypes = new QListWidget(this);
    clbReadingTypes->setObjectName(QStringLiteral("clbReadingTypes"));
    // Two signals are connected because IsGoEnabled looks both at the ticks and at the current
    // row.
    connect(clbReadingTypes, &QListWidget::itemChanged, this, &TfOpenEPRRecord::UpdateActions);
    connect(clbReadingTypes, &QListWidget::currentRowChanged, this, &TfOpenEPRRecord::UpdateActions);
    g->addWidget(clbReadingTypes, 0, 0);

    g = page(pgNumReadings, QStringLiteral("# Readings"),
             QStringLiteral("Filter for at least 75% of days to have the specified number of readings"));
    neNumReadings = new QSpinBox(this);
    neNumReadings->setObjectName(QStringLiteral("neNumReadings"));
    neNumReadings->setRange(0, 99);
    neNumReadings->installEventFilter(this);
    connect(neNumReadings, &QSpinBox::valueChanged, this, &TfOpenEPRRecord::UpdateActions);
    g->addWidget(label(QStringLiteral("Number of readings required")), 0, 0);
    g->addWidget(neNumReadings, 0, 1);

    g = page(pgShifts, QStringLiteral("Shifts"), QStringLiteral("Filter for shifts"));
    const char* shiftNames[4] = {"neRest", "neDay", "neAfternoon", "neNight"};
    const QString shiftCaptions[4] = {QStringLiteral("Rest Days"), QStringLiteral("Day Shift Days"),
                                      QStringLiteral("Afternoon Shift Days"),
                                      QStringLiteral("Night Shift Days")};
    for (int k = 0; k < 4; ++k) {
        neShift[k] = new QSpinBox(this);
        neShift[k]->setObjectName(QLatin1String(shiftNames[k]));
        neShift[k]->setRange(0, 999);
        connect(neShift[k], &QSpinBox::valueChanged, this, &TfOpenEPRRecord::UpdateActions);
        cbConsecutive[k] = new QCheckBox(QStringLiteral("Consecutive?"), this);
        g->addWidget(label(shiftCaptions[k]), k, 0);
        g->addWidget(neShift[k], k, 1);
        g->addWidget(cbConsecutive[k], k, 2);
    }

    g = page(pgWaking, QStringLiteral("Waking"),
             QStringLiteral("Filter for mode shift waking times to be close to mode rest waking times"));
    const QString wakingCaptions[4] = {QStringLiteral("Work"), QStringLiteral("Day"),
                                       QStringLiteral("Afternoon"), QStringLiteral("Night")};
    for (int k = 0; k < 4; ++k) {
        cbWaking[k] = new QCheckBox(wakingCaptions[k], this);
        connect(cbWaking[k], &QCheckBox::toggled, this, &TfOpenEPRRecord::UpdateActions);
        neWakingHours[k] = new QSpinBox(this);
        neWakingHours[k]->setRange(0, 24);
        g->addWidget(cbWaking[k], k, 0);
        g->addWidget(neWakingHours[k], k, 1);
        g->addWidget(label(QStringLiteral("hours")), k, 2);
    }

    pfilter = new QWidget(this);
    pfilter->setObjectName(QStringLiteral("pfilter"));
    auto* modes = new QHBoxLayout(pfilter);
    // The order has to be that of the list modes: GetListMode and SetListMode convert by position,
    // button 0 being mode 1.
    const QString modeCaptions[4] = {QStringLiteral("Start a new list"), QStringLiteral("Add to the list"),
                                     QStringLiteral("Remove non matching items from list"),
                                     QStringLiteral("Remove matching items from list")};
    for (int m = 0; m < 4; ++m) {
        rbListMode[m] = new QRadioButton(modeCaptions[m], pfilter);
        modes->addWidget(rbListMode[m]);
    }
    rbListMode[0]->setChecked(true);
    pfilterexplanation = new QWidget(this);
    pfilterexplanation->setObjectName(QStringLiteral("pfilterexplanation"));
    auto* explanation = new QVBoxLayout(pfilterexplanation);
    explanation->addWidget(new QLabel(TOpenEPRTexts::FilterExplanation1(), pfilterexplanation));
    explanation->addWidget(new QLabel(TOpenEPRTexts::FilterExplanation2(), pfilterexplanation));
    pfilterexplanation->hide();

    pbProgress = new QProgressBar(this);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->hide();

    lvPatients = MakeList(this, "lvPatients");
    // Stays hidden and serves as a gathering place: RunListSearch collects the rows for its words
    // here before they are merged into lvPatients.
    lvNew = MakeList(this, "lvNew");
    lvNew->hide();
    connect(lvPatients->header(), &QHeaderView::sectionClicked, this, &TfOpenEPRRecord::SortByColumn);
    connect(lvPatients, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (lvPatients->currentItem())
            OpenClick();
    });
    connect(lvPatients, &QTreeWidget::currentItemChanged, this, &TfOpenEPRRecord::UpdateActions);

    btnOpen = new QPushButton(QStringLiteral("Open"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnOpen, &QPushButton::clicked, this, &TfOpenEPRRecord::OpenClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfOpenEPRRecord::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pcSearch);
    layout->addWidget(pfilter);
    layout->addWidget(pfilterexplanation);
    layout->addWidget(pbProgress);
    layout->addWidget(lvPatients, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    connect(pcSearch, &QTabWidget::currentChanged, this, &TfOpenEPRRecord::PageChanged);
    UpdateActions();
}

// The three combos begin with an empty entry, which IsGoEnabled and Go read as nothing asked for.
void TfOpenEPRRecord::FillCombos()
{
    QStringList reasons;
    PositiveGoldStandardReasonsToStrings(reasons, false);
    cbPositiveGoldStandard->addItem(QString());
    cbPositiveGoldStandard->addItems(reasons);
    NegativeGoldStandardReasonsToStrings(reasons, false);
    cbNegativeGoldStandard->addItem(QString());
    cbNegativeGoldStandard->addItems(reasons);
    cbPositiveGoldStandard->setCurrentIndex(0);
    cbNegativeGoldStandard->setCurrentIndex(0);

    cbDevSet->addItem(QString());
    // A failure to list the sets is passed over, so that the dialog can still be created. The box
    // is editable, so the name of a set can be typed even when the list is empty.
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TStringList sets;
        TdmEPR* module = TdmEPR::GetCachedForm();
        module->ListDevelopmentSets(sets);
        TdmEPR::ReleaseCachedForm(module);
        for (int i = 0; i < sets.GetCount(); ++i)
            cbDevSet->addItem(sets.GetString(i));
    } catch (const Exception&) {
    }
    // Stands after the try block so that the wait cursor goes away after a failure as well.
    QApplication::restoreOverrideCursor();
    cbDevSet->setCurrentIndex(0);

    // Row t of the list is reading type t. Go builds its mask from the row numbers, so the rows
    // must not be sorted, left out or mixed with others.
    for (int t = 0; t < ReadingTypeCount; ++t) {
        auto* item = new QListWidgetItem(ReadingTypeShortName(TReadingType(t)), clbReadingTypes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
}

void TfOpenEPRRecord::showEvent(QShowEvent* event)
{
    TCachedForm::showEvent(event);
    FormShow();
}

void TfOpenEPRRecord::FormShow()
{
    // The dialog is cached, so the page and the found rows of an earlier use are reset here; the
    // texts typed on the pages are not touched.
    pcSearch->setCurrentIndex(0);
    edtPID->setFocus();
    lvPatients->clear();
    // The minimum has to be 0 first, or the header would keep both columns at a visible width.
    // They are hidden and not left out, because RecordFile reads the file name and folder from
    // their cells.
    lvPatients->header()->setMinimumSectionSize(0);
    lvPatients->setColumnWidth(colFileName, 0);
    lvPatients->setColumnWidth(colRelativePath, 0);
    // Called directly because setCurrentIndex sends no signal when the first page was already the
    // current one.
    PageChanged();
}

// A filter only takes rows out of the present list, so the choice of list mode has no meaning
// there and gives way to the explanation.
void TfOpenEPRRecord::PageChanged()
{
    const bool filter = pcSearch->currentWidget() && pcSearch->currentWidget()->property("filter").toBool();
    pfilter->setVisible(!filter);
    pfilterexplanation->setVisible(filter);
    UpdateActions();
}

// The modes are 1 to 4 in the order of the buttons, so the third button gives 3. Should no button
// be checked, the search starts a new list.
int TfOpenEPRRecord::GetListMode() const
{
    for (int m = 0; m < 4; ++m)
        if (rbListMode[m]->isChecked())
            return m + 1;
    return lmNew;
}

// A value out of range is moved to the nearest end: 0 checks the first button and 9 the last.
void TfOpenEPRRecord::SetListMode(int mode)
{
    rbListMode[std::clamp(mode, 1, 4) - 1]->setChecked(true);
}

// The one rule for whether a page may run, shared by the buttons and the Return key. Search pages
// other than pgOpinion need some input; filter pages need a setting and at least one listed row to
// work on.
bool TfOpenEPRRecord::IsGoEnabled(int page) const
{
    const bool listed = lvPatients->topLevelItemCount() > 0;
    auto hasLine = [](const QPlainTextEdit* m) { return !m->toPlainText().isEmpty(); };
    switch (page) {
    case pgPID:
        return !edtPID->text().isEmpty();
    case pgName:
        return !edtFirstName->text().isEmpty() || !edtFamilyName->text().isEmpty();
    case pgOpinion:
        return true;
    case pgSXF:
        return !edtSDF->text().isEmpty();
    case pgSXFList:
        return hasLine(msdflist);
    case pgCompany:
        return !edtCompany->text().isEmpty();
    case pgDate:
        return dtpFrom->date() > QDate(1899, 12, 30) && dtpTo->date() < QDate(3000, 1, 1);
    case pgPIDList:
        return hasLine(mpidlist);
    case pgDevSet:
        return !cbDevSet->currentText().isEmpty();
    case pgGolds:
        return !cbPositiveGoldStandard->currentText().isEmpty() ||
               !cbNegativeGoldStandard->currentText().isEmpty();
    case pgReadings: {
        bool ticked = clbReadingTypes->currentRow() >= 0;
        for (int i = 0; i < clbReadingTypes->count(); ++i)
            ticked = ticked || clbReadingTypes->item(i)->checkState() == Qt::Checked;
        return ticked && listed;
    }
    case pgNumReadings:
        return listed && neNumReadings->value() > 0;
    case pgShifts:
        return listed && std::any_of(neShift, neShift + 4, [](QSpinBox* s) { return s->value() > 0; });
    case pgWaking:
        return listed && std::any_of(cbWaking, cbWaking + 4, [](QCheckBox* c) { return c->isChecked(); });
    default:
        return false;
    }
}

// Works out the state afresh, so callers need not say what has changed. All pages are asked and
// not just the visible one, since a change in the list also affects filter pages that are out of
// view.
void TfOpenEPRRecord::UpdateActions()
{
    for (int p = 0; p < int(btnGo.size()); ++p)
        if (btnGo[p])
            btnGo[p]->setEnabled(IsGoEnabled(p));
    if (btnOpen)
        btnOpen->setEnabled(lvPatients && lvPatients->currentItem() != nullptr);
}

bool TfOpenEPRRecord::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            int page = -1;
            // Maps the control that received the key to the page whose search it belongs to; with
            // any other control the page stays -1 and the key goes on to the base class.
            if (watched == edtPID)
                page = pgPID;
            else if (watched == edtFirstName || watched == edtFamilyName)
                page = pgName;
            else if (watched == edtSDF)
                page = pgSXF;
            else if (watched == edtCompany)
                page = pgCompany;
            else if (watched == cbDevSet)
                page = pgDevSet;
            else if (watched == dtpFrom || watched == dtpTo)
                page = pgDate;
            else if (watched == neNumReadings)
                page = pgNumReadings;
            if (page >= 0) {
                if (IsGoEnabled(page))
                    Go(page);
                // The key is consumed even when the page cannot run yet. Otherwise the dialog
                // would take Return as a press of its default button.
                return true;
            }
        }
    }
    return TCachedForm::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------
// Searches

void TfOpenEPRRecord::Go(int page)
{
    // The conditions below use the alias m, which RunSearch gives to tblMain. What the user typed
    // goes in as bound values and does not become part of the SQL text.
    const QString names = QStringLiteral("m.surname, m.firstname");
    const int mode = GetListMode();
    switch (page) {
    case pgPID:
        // ContainsCondition and ContainsPattern belong together: one writes the test, the other
        // the value for it. The PID list page compares with "=" instead and wants the whole ID.
        RunSearch({}, ContainsCondition(QStringLiteral("m.pid")), {ContainsPattern(edtPID->text())},
                  QStringLiteral("m.pid"), mode, lvPatients);
        break;
    case pgName: {
        QStringList conditions;
        QVariantList values;
        // Only a field that is filled in adds a condition, and its value is added in the same
        // step, so that placeholders and values stay in the same order. IsGoEnabled has made sure
        // that at least one is filled.
        if (!edtFirstName->text().isEmpty()) {
            conditions << ContainsCondition(QStringLiteral("m.firstname"));
            values << ContainsPattern(edtFirstName->text());
        }
        if (!edtFamilyName->text().isEmpty()) {
            conditions << ContainsCondition(QStringLiteral("m.surname"));
            values << ContainsPattern(edtFamilyName->text());
        }
        RunSearch({}, conditions.join(QStringLiteral(" AND ")), values, names, mode, lvPatients);
        break;
    }
    case pgOpinion:
        RunSearch({}, QStringLiteral("m.hasopinion = 0"), {}, names, mode, lvPatients);
        break;
    case pgSXF:
        // Compares the whole name, without blanks at its ends. The rows found are then selected
        // and collected at once, so the files and record ids are there before Open is pressed;
        // OpenClick collects them anew.
        RunSearch({}, QStringLiteral("m.filename = ?"), {Trim(edtSDF->text())}, names, mode, lvPatients);
        lvPatients->selectAll();
        CollectSelected();
        break;
    case pgCompany:
        // The inner join drops records without a company, which could not match a company name in
        // any case.
        RunSearch(QStringLiteral("INNER JOIN tblCompanies c ON c.id = m.company"),
                  ContainsCondition(QStringLiteral("c.name")), {ContainsPattern(Trim(edtCompany->text()))},
                  names, mode, lvPatients);
        break;
    case pgDate: {
        const QDate from = dtpFrom->date();
        const QDate to = dtpTo->date();
        // Both comparisons are strict and both bounds are midnights. With 01/01/2020 as the from
        // date, a record whose start is stored as exactly that day is not found, while one of
        // 02/01/2020 is.
        RunSearch({}, QStringLiteral("m.startdate > ? AND m.enddate < ?"),
                  {DateTimeToVariant(EncodeDate(from.year(), from.month(), from.day())),
                   DateTimeToVariant(EncodeDate(to.year(), to.month(), to.day()))},
                  names, mode, lvPatients);
        break;
    }
    case pgSXFList:
        RunListSearch(msdflist, QStringLiteral("m.filename"));
        break;
    case pgPIDList:
        RunListSearch(mpidlist, QStringLiteral("m.pid"));
        break;
    case pgDevSet:
        // The name of a set is two steps away from the record: tblSets links record ids to set
        // ids, and tblSetsConstrain holds the names.
        RunSearch(QStringLiteral("INNER JOIN tblSets s ON s.recordid = m.recordid "
                                 "INNER JOIN tblSetsConstrain sc ON sc.id = s.setid"),
                  QStringLiteral("sc.name = ?"), {Trim(cbDevSet->currentText())}, names, mode, lvPatients);
        break;
    case pgGolds: {
        QStringList conditions;
        QVariantList values;
        if (!cbNegativeGoldStandard->currentText().isEmpty()) {
            conditions << QStringLiteral("n.name = ?");
            values << cbNegativeGoldStandard->currentText();
        }
        if (!cbPositiveGoldStandard->currentText().isEmpty()) {
            conditions << QStringLiteral("p.name = ?");
            values << cbPositiveGoldStandard->currentText();
        }
        RunSearch(
            QStringLiteral("INNER JOIN tblNegGS n ON n.id = m.neggs INNER JOIN tblPosGS p ON p.id = m.posgs"),
            conditions.join(QStringLiteral(" AND ")), values, names, mode, lvPatients);
        break;
    }
    case pgReadings: {
        FReadingMask.clear();
        for (int i = 0; i < clbReadingTypes->count(); ++i)
            if (clbReadingTypes->item(i)->checkState() == Qt::Checked)
                FReadingMask << i;
        // The test gets its own copy, so it does not depend on the member while the filter runs.
        const QList<int> mask = FReadingMask;
        // This test needs no more than the record, so the score is not calculated. The three
        // filter pages that follow do the opposite: they pass no record test and ask for the
        // score.
        RunFilter(
            [mask](const TSpirometryRecordReadOnly& r, bool) { return EPRRecordHasReadingTypes(r, mask); },
            false, {});
        break;
    }
    case pgNumReadings: {
        const int readings = neNumReadings->value();
        RunFilter({}, true, [readings](const TCalculateSerix2bScore& s) {
            return EPRScoreHasReadingsPerDay(s, readings);
        });
        break;
    }
    case pgShifts: {
        TEPRShiftCounts counts;
        for (int k = 0; k < 4; ++k) {
            counts.Count[k] = neShift[k]->value();
            counts.Consecutive[k] = cbConsecutive[k]->isChecked();
        }
        RunFilter({}, true,
                  [counts](const TCalculateSerix2bScore& s) { return EPRScoreHasShifts(s, counts); });
        break;
    }
    case pgWaking: {
        TEPRWakingLimits limits;
        for (int k = 0; k < 4; ++k) {
            limits.Use[k] = cbWaking[k]->isChecked();
            limits.Hours[k] = neWakingHours[k]->value();
        }
        RunFilter({}, true,
                  [limits](const TCalculateSerix2bScore& s) { return EPRScoreHasWakingTimes(s, limits); });
        break;
    }
    default:
        break;
    }
    // The search or filter may have changed the number of rows, on which the filter pages' buttons
    // depend.
    UpdateActions();
}

// Reads the matching rows into a memory data set, fills a temporary list from it and lets Combine
// apply the mode to the target. The join, condition and order are pieces of SQL written in this
// code, while values fill the placeholders from left to right. Records that are deleted or not
// plotted are left out of any search.
void TfOpenEPRRecord::RunSearch(const QString& join, const QString& condition, const QVariantList& values,
                                const QString& order, int mode, QTreeWidget* target)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Keeps clicks and keys away from the form until the result is in the list, so that no second
    // search can start meanwhile.
    setEnabled(false);
    TdmEPR* module = TdmEPR::GetCachedForm();
    TMemoryDataSet rows;
    // The order has to be that of AppendRow below and, after recordid, that of the columns in
    // MakeList.
    for (const char* field :
         {"recordid", "filename", "relativepath", "pid", "name", "startdate", "enddate", "quality"})
        rows.AddField(QLatin1String(field),
                      field == std::string_view("recordid") ? TFieldType::ftInteger : TFieldType::ftString);
    try {
        QString sql = QStringLiteral("SELECT m.recordid, m.filename, m.relativepath, m.pid, m.surname, "
                                     "m.firstname, m.startdate, m.enddate, m.quality FROM tblMain m ") +
                      join + QStringLiteral(" WHERE (m.deleted = 0 OR m.deleted IS NULL) AND m.plotted = 1");
        // The brackets keep an OR inside the condition from getting round the tests for deleted
        // and plotted.
        if (!condition.isEmpty())
            sql += QStringLiteral(" AND (") + condition + u')';
        if (!order.isEmpty())
            sql += QStringLiteral(" ORDER BY ") + order;
        QSqlQuery query = module->qTemp();
        ExecBound(query, sql, values);
        // A missing date becomes an empty cell. The time of day is cut off: 43831.75, six in the
        // evening of 1 January 2020, is shown as that day.
        auto date = [](const QVariant& v) {
            return v.isNull() || !v.isValid() ? QString() : DateToText(std::trunc(VariantToDateTime(v)));
        };
        while (query.next()) {
            rows.AppendRow({query.value(0).toInt(), query.value(1).toString(), query.value(2).toString(),
                            query.value(3).toString(),
                            query.value(4).toString() + QStringLiteral(", ") + query.value(5).toString(),
                            date(query.value(6)), date(query.value(7)), query.value(8).toString()});
        }
    } catch (const Exception&) {
        // The error goes into the data set instead of on to the caller, so the lines below still
        // run and the form is enabled and the cursor restored.
        rows.SetOpenError(QStringLiteral("Cannot connect to the database"));
    }
    TdmEPR::ReleaseCachedForm(module);
    // Lives only for this call. Combine clones or compares its rows and takes none of them, so
    // they can go when the list does.
    QTreeWidget scratch;
    FillListView(&scratch, rows, true, 0, -1, 0, true, false, 0);
    Combine(&scratch, mode, target);
    // NoUpdate takes away the current row without changing the selection. With no current row,
    // Open stays off until the user has picked one.
    target->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
    setEnabled(true);
    QApplication::restoreOverrideCursor();
}

// Treats both lists as sets of record ids and leaves the source as it is. With 1 and 2 in the
// target and 2 and 3 in the source, lmNew gives 2 and 3, lmAdd gives 1, 2 and 3,
// lmRemoveNonMatching leaves 2, and lmRemoveMatching leaves 1.
void TfOpenEPRRecord::Combine(QTreeWidget* source, int mode, QTreeWidget* target)
{
    std::set<qint32> found;
    for (int i = 0; i < source->topLevelItemCount(); ++i)
        found.insert(RecordIDOf(source->topLevelItem(i)));
    switch (mode) {
    case lmNew:
    case lmAdd: {
        if (mode == lmNew)
            target->clear();
        // Cloned because a tree item can belong to only one tree; clone also copies the data under
        // the key role, so the record id comes along.
        for (int i = 0; i < source->topLevelItemCount(); ++i)
            target->addTopLevelItem(source->topLevelItem(i)->clone());
        std::set<qint32> earlier;
        std::vector<int> duplicates;
        // Goes from the top, so the first row with an id stays and later ones are marked. A row
        // that was already listed therefore wins over its new copy, and a query that returns a
        // record twice is thinned as well.
        for (int i = 0; i < target->topLevelItemCount(); ++i)
            if (!earlier.insert(RecordIDOf(target->topLevelItem(i))).second)
                duplicates.push_back(i);
        // From the highest index down, so that the indexes still to come remain right.
        // takeTopLevelItem passes the ownership on, hence the delete.
        for (auto it = duplicates.rbegin(); it != duplicates.rend(); ++it)
            delete target->takeTopLevelItem(*it);
        break;
    }
    case lmRemoveNonMatching:
    case lmRemoveMatching:
        // Runs backwards because taking a row out moves up only the rows below it, which have been
        // looked at already.
        for (int i = target->topLevelItemCount() - 1; i >= 0; --i) {
            const bool matches = found.count(RecordIDOf(target->topLevelItem(i))) > 0;
            // One comparison serves both modes: a found row goes when matching ones are to be
            // removed, a row not found goes in the other mode.
            if (matches == (mode == lmRemoveMatching))
                delete target->takeTopLevelItem(i);
        }
        break;
    default:
        break;
    }
}

void TfOpenEPRRecord::RunListSearch(QPlainTextEdit* memo, const QString& column)
{
    // A run of blanks, commas, tabs and line breaks counts as one separator, so "12, 13" followed
    // by a line with "14" gives three words. The memo is then rewritten with one word on each
    // line.
    static const QRegularExpression separators(QStringLiteral("[ ,\\r\\n\\t]+"));
    const QStringList words = memo->toPlainText().split(separators, Qt::SkipEmptyParts);
    memo->setPlainText(words.join(u'\n'));
    lvNew->clear();
    // Gathered in lvNew and merged once, because the modes apply to the whole list of words: with
    // non-matching rows to be removed, a merge after each word would let the second word delete
    // what the first had kept. A word given twice does no harm, as lmAdd drops repeated record
    // ids.
    for (const QString& word : words)
        RunSearch({}, column + QStringLiteral(" = ?"), {word}, {}, lmAdd, lvNew);
    Combine(lvNew, GetListMode(), lvPatients);
    lvNew->clear();
    lvPatients->setCurrentItem(nullptr, 0, QItemSelectionModel::NoUpdate);
}

// ---------------------------------------------------------------------------------------------------
// Filters

QString TfOpenEPRRecord::RecordFile(const QTreeWidgetItem* item) const
{
    TdmEPR* module = TdmEPR::GetCachedForm();
    const QString root = module->RootFolder();
    TdmEPR::ReleaseCachedForm(module);
    const QString name = item->text(colFileName) + QStringLiteral(".SXF");
    // Raises for a folder that leads out of the root. CollectSelected then skips the row, and
    // RunFilter shows the message.
    const QString folder = EPRFolderInsideRoot(root, item->text(colRelativePath));
    const QString found = EPRFindFile(folder, name);
    // When nothing is found, the expected path is returned all the same, so that a failed load can
    // name the file it wanted.
    return found.isEmpty() ? folder + name : found;
}

// Opens the file of each listed row and deletes the row if a test fails. test sees the record
// alone; with analyse set, a score is calculated as well and scoreTest has to pass too. An empty
// function counts as passed.
void TfOpenEPRRecord::RunFilter(
    const std::function<bool(const TSpirometryRecordReadOnly&, bool loaded)>& test, bool analyse,
    const std::function<bool(const TCalculateSerix2bScore&)>& scoreTest)
{
    const int count = lvPatients->topLevelItemCount();
    pbProgress->setRange(0, count);
    pbProgress->setValue(0);
    pbProgress->show();
    auto noMessages = std::make_shared<TProcessMessageSupress>();
    // From the last row to the first, because rows are deleted on the way and those still to come
    // must keep their indexes.
    for (int i = count - 1; i >= 0; --i) {
        QTreeWidgetItem* item = lvPatients->topLevelItem(i);
        // Made anew for each row, so that nothing read from one file is still there for the next.
        TSpirometryRecordContainer container;
        bool loaded = true;
        // Starts as the bare name from the list, so the message has something to name even when
        // RecordFile itself raises.
        QString file = item->text(colFileName);
        try {
            file = RecordFile(item);
            container.GetRecord()->SetFileName(file);
            container.GetRecord()->LoadFromFile(*noMessages);
        } catch (const std::exception& e) {
            // Caught inside the loop, so one file that cannot be read does not end the run for the
            // other rows.
            loaded = false;
            ShowMessage(TOpenEPRTexts::CouldNotFilter(file, MessageOf(e)));
        }
        bool passes = true;
        const TSpirometryRecordReadOnly& record = *container.GetRecordReadOnly();
        if (test)
            passes = test(record, loaded);
        if (analyse) {
            TCalculateSerix2bScore score;
            score.GetInterpreter().SetInterpretation(*record.GetDemographic()->GetNoInterpretation(), record);
            TProcessMessageInPopup popup;
            score.CalculateForRecord(record, &popup);
            passes = passes && (!scoreTest || scoreTest(score));
        }
        if (!passes)
            delete lvPatients->takeTopLevelItem(i);
        // Counts up while i counts down: with 5 rows the first pass, i = 4, shows 1 and the last,
        // i = 0, shows 5.
        pbProgress->setValue(count - i);
    }
    pbProgress->hide();
}

// ---------------------------------------------------------------------------------------------------
// Sorting, choosing

void TfOpenEPRRecord::SortByColumn(int column)
{
    FSortColumn = column;
    // FormShow hides these two columns by giving them no width, so the rows are not put in order
    // by them.
    if (column == colFileName || column == colRelativePath)
        return;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<QTreeWidgetItem*> items;
    // The items are owned by no tree from here until they are added back below, so the comparison
    // must not raise; DigitsValue catches conversion errors for this reason.
    while (lvPatients->topLevelItemCount() > 0)
        items.push_back(lvPatients->takeTopLevelItem(0));
    auto less = [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const QString x = a->text(column), y = b->text(column);
        switch (column) {
        case colID:
            // Compared as numbers, so 9 comes before 10, which as text would stand the other way
            // round.
            return DigitsValue(x) < DigitsValue(y);
        case colStartDate:
        case colEndDate:
            return ShortDateValue(x) < ShortDateValue(y);
        default:
            // Name and quality follow the language's sorting rules, with capitals and small
            // letters counting as equal.
            return collator.compare(x, y) < 0;
        }
    };
    // Stable, so rows that are equal in this column keep their order: sorting by start date and
    // then by name leaves the records of one name in order of date.
    std::stable_sort(items.begin(), items.end(), less);
    for (QTreeWidgetItem* item : items)
        lvPatients->addTopLevelItem(item);
}

void TfOpenEPRRecord::CollectSelected()
{
    // Emptied first, because this runs for a file name search and again for Open, and the second
    // run must not add to the first.
    FFiles.clear();
    FRecordIDs.clear();
    TdmEPR* module = TdmEPR::GetCachedForm();
    const QString root = module->RootFolder();
    TdmEPR::ReleaseCachedForm(module);
    for (int i = 0; i < lvPatients->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = lvPatients->topLevelItem(i);
        if (!item->isSelected())
            continue;
        QString file;
        try {
            file = RecordFile(item);
        } catch (const Exception&) {
            // A folder outside the root is never handed on.
            continue;
        }
        // Both lists grow only once the path is known, so entry i of one always belongs to entry i
        // of the other. They follow the order of the rows as shown, not the order in which they
        // were selected.
        FRecordIDs << RecordIDOf(item);
        FFiles << file;
    }
}

// Does the file name search without the page's input field. The mode is fixed to lmNew, so neither
// the rows already listed nor the checked radio button has an influence on the result.
void TfOpenEPRRecord::SearchByFileName(const QString& fileName)
{
    RunSearch({}, QStringLiteral("m.filename = ?"), {Trim(fileName)},
              QStringLiteral("m.surname, m.firstname"), lmNew, lvPatients);
    lvPatients->selectAll();
    CollectSelected();
}

void TfOpenEPRRecord::OpenClick()
{
    if (!lvPatients->currentItem())
        return;
    // The rows are collected before the result is set, since ExecuteOpenEPRRecord reads both lists
    // as soon as exec has returned. What is handed on is the selection, which can be several rows,
    // not just the current one.
    CollectSelected();
    SetModalResult(mrOK);
}

bool ExecuteOpenEPRRecord(QWidget* /*owner*/, QStringList& files, QList<qint32>& recordIDs)
{
    // The cache owns the dialog, which opens centred on the screen.
    auto* dialog = GetCachedForm<TfOpenEPRRecord>();
    const bool ok = dialog->exec() == mrOK;
    // The caller's lists are replaced only after mrOK and stay as they were after a cancel. They
    // are copied before the dialog is released, as it belongs to the cache and may be used again.
    if (ok) {
        files = dialog->GetSelectedFiles();
        recordIDs = dialog->GetSelectedRecordIDs();
    }
    ReleaseCachedForm(dialog);
    return ok;
}
