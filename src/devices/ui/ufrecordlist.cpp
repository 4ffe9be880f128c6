/*
 * A pop-up list is filled anew at each showing and closes by a choice or by leaving. Click,
 * double-click and Enter lead to Choose, which stores the record and calls FOnChoose; lost focus,
 * lost activation and closing from outside lead to Leave, which calls nothing. Both finish with
 * mrOK, so the callback, not the result, tells that a record was chosen. Hiding the window can
 * itself cause focus and activation events, and FClosing keeps these from closing it a second
 * time.
 */
#include "ufrecordlist.h"

#include "FileController.h"
#include "VornListBox.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

Tfrecordlist::Tfrecordlist(QWidget* parent) : TVornForm(parent)
{
    setObjectName(QStringLiteral("frecordlist"));
    setWindowFlags(Qt::Popup | Qt::FramelessWindowHint);
    // A click outside only closes it; it does not reach what lies under the mouse.
    setAttribute(Qt::WA_NoMouseReplay);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Its height is the entries', however few.
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    patients = new TVornListBox(this);
    patients->setObjectName(QStringLiteral("patients"));
    patients->setUniformItemSizes(true);
    patients->setSelectionMode(QAbstractItemView::SingleSelection);
    patients->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(patients);

    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    btnCancel->hide();
    connect(btnCancel, &QPushButton::clicked, this, &Tfrecordlist::reject);

    patients->OnLeftItemMouseClick = [this](TVornListBox*, int) { Choose(true); };
    connect(patients, &QListWidget::itemDoubleClicked, this, [this] { Choose(true); });
    // Keys go to the focused list, so the form has to filter them there to see Enter and the loss
    // of focus.
    patients->installEventFilter(this);
}

int Tfrecordlist::ListHeight() const
{
    // Row 0 stands for all rows because item sizes are uniform. With rows of 18 pixels, 5 entries
    // give 94, 20 entries give 364 and are cut to 240, and an empty list gives 4.
    const int rowHeight = patients->count() > 0 ? patients->sizeHintForRow(0) : 0;
    return std::min(patients->count() * rowHeight + 4, MaxHeight);
}

void Tfrecordlist::FillList()
{
    patients->clear();
    TFileController* controller = FileController();
    const int count = controller ? std::max(0, controller->GetAllRecords()->GetCount()) : 0;
    int current = -1;
    for (int i = 0; i < count; ++i) {
        TSpirometryRecordContainer* record = controller->getAllRecord(i);
        auto* entry = new QListWidgetItem(ShownText(record->GetRecordReadOnly()->GetTitleWithDates()));
        // The entry holds a plain pointer and does not own the record, which must outlive the
        // entry. Choose reads it back as this same pointer type.
        entry->setData(Qt::UserRole, QVariant::fromValue(record));
        patients->addItem(entry);
        if (record == FRecord)
            current = i;
    }
    // If FRecord is null or no longer among the records, no row is made current here.
    if (current >= 0)
        patients->setCurrentRow(current);
}

void Tfrecordlist::showEvent(QShowEvent* event)
{
    // The height is computed from the entries, so the list must be filled before the resize.
    FillList();
    resize(width(), ListHeight());
    TVornForm::showEvent(event);
    if (QListWidgetItem* entry = patients->currentItem())
        patients->scrollToItem(entry, QAbstractItemView::PositionAtTop);
    patients->setFocus(Qt::PopupFocusReason);
}

void Tfrecordlist::done(int result)
{
    // The old flag is put back rather than cleared, so a nested call leaves its caller's guard in
    // place. Once the outermost call returns the flag is false again and the cached form can be
    // shown once more.
    const bool closing = std::exchange(FClosing, true);
    TVornForm::done(result);
    FClosing = closing;
}

void Tfrecordlist::Choose(bool hideFirst)
{
    // The second half of a double-click reaches a list already closed by its first click.
    if (FClosing || !isVisible())
        return;
    const QVariant selected = patients->GetSelectedObject();
    if (!selected.isValid())
        return;
    // Set before hide(), whose focus events would otherwise reach Leave and finish the form before
    // the callback has run.
    FClosing = true;
    if (hideFirst)
        hide();
    FRecord = selected.value<TSpirometryRecordContainer*>();
    if (FOnChoose)
        FOnChoose(FRecord);
    // Must be cleared before done, which restores the value it finds: left true, it would stay
    // true and block every later choice.
    FClosing = false;
    done(mrOK);
}

void Tfrecordlist::Leave()
{
    if (!FClosing && isVisible())
        done(mrOK);
}

void Tfrecordlist::closeEvent(QCloseEvent* event)
{
    // A pop-up is closed from outside when the user clicks elsewhere: that is leaving, not Cancel.
    Leave();
    // The base handler is not called, since a dialog's own one would turn the close into a reject.
    event->accept();
}

void Tfrecordlist::changeEvent(QEvent* event)
{
    TVornForm::changeEvent(event);
    // This event comes on gaining activation as well as on losing it; only the loss closes the
    // list.
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        Leave();
}

bool Tfrecordlist::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == patients) {
        if (event->type() == QEvent::FocusOut) {
            Leave();
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Choose(false);
                // Enter is consumed, so neither the list nor the form acts on it again.
                return true;
            }
        }
    }
    return TVornForm::eventFilter(watched, event);
}

IRecordList* TRecordListForms::Take()
{
    return Tfrecordlist::GetCachedInstance<Tfrecordlist>();
}

void TRecordListForms::Release(IRecordList* list)
{
    // The interface may be null or belong to another class; the cast then yields null and nothing
    // is released.
    if (auto* form = dynamic_cast<Tfrecordlist*>(list))
        ReleaseCachedForm(form);
}
