/*
 * Offers two dialogs for passphrase-protected backups of the patient details: one takes the
 * description and passphrase of a backup, the other lists the backups and restores one to a file.
 * Both can also be reached through the service registry. The restore dialog fills its list by one
 * server call, reads id, date and description back from the chosen row, asks for the passphrase
 * and runs a second call, whose AfterSuccess asks for a file name and writes the document. The
 * dialogs are cached and shown again, so passphrases and rows are cleared around a showing.
 */
#include "upersonaldetailsbackups.h"

#include "ucachedmodal.h"

#include "SerixFileDialogs.h"
#include "ServerClientServices.h"
#include "ServiceRegistry.h"
#include "Strings.h"
#include "personaldetailsfile.h"
#include "processmessageinpopup.h"
#include "sxformat.h"
#include "sxinputquery.h"
#include "sxmessagebox.h"
#include "sxsafefile.h"
#include "xmldocument.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
// Help pages linked from the restore dialog and from the messages about a target file that cannot
// be written.
constexpr int RestoreHelpPage = 4492;
constexpr int CannotOpenHelpPage = 4705;

QLabel* WrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    return label;
}

QLineEdit* MaskedEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

class TEncryptDetails : public Ifencryptdetails
{
public:
    int Execute(QWidget* owner, const QString&, QString& description, QString& passPhrase) override
    {
        Tfencryptdetails* dialog = GetEncryptDetailsDialog();
        return ExecuteAndRelease(*dialog, owner, {}, [&](int result) {
            // The two output texts are written only on OK; after a cancel they keep what the
            // caller put in them.
            if (result == mrOK) {
                description = dialog->GetBackupDescription();
                passPhrase = dialog->GetBackupPassphrase();
            }
        });
    }
};

class TRestorePersonalDetails : public Ifrestorepersonaldetails
{
public:
    int Execute(QWidget* owner) override { return RestorePersonalDetails(owner); }
};
} // namespace

// Returns the text of the first rule broken, or an empty string when the passphrase will do. The
// confirmation is compared last, so the user first hears of a passphrase that would be refused
// anyway.
QString PassPhraseProblem(const QString& description, const QString& passPhrase, const QString& confirmation,
                          int minimumLength, bool capitalRequired, bool numberRequired)
{
    if (passPhrase.isEmpty())
        return QStringLiteral("Please enter a passphrase");
    const int longer = std::max(description.size(), passPhrase.size());
    // The difference must reach a fifth of the longer text, rounded up. A description of 12
    // characters and a passphrase of 8 give 0.2 * 12 = 2.4, so a difference of 3 is enough and 2
    // is refused. With an empty description the passphrase's own length counts.
    if (CharacterDifference(passPhrase, description) < int(std::ceil(0.2 * longer)))
        return QStringLiteral(
            "The passphrase and the description are too similar, please provide a more cryptic passphrase.");
    if (passPhrase.size() < minimumLength)
        return QStringLiteral("The passphrase must be at least ") + QString::number(minimumLength) +
               QStringLiteral(" characters long.");
    // Lower-casing leaves a text without capitals unchanged, so equality means there is none. This
    // also recognises capitals outside A to Z, such as accented ones.
    if (capitalRequired && passPhrase.toLower() == passPhrase)
        return QStringLiteral("The passphrase must contain at least one capital letter.");
    // Only the digits 0 to 9 count here, not the digits of other scripts.
    if (numberRequired &&
        std::none_of(passPhrase.begin(), passPhrase.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return QStringLiteral("The passphrase must contain at least one number.");
    if (confirmation != passPhrase)
        return QStringLiteral("The confirmation passphrase does not match, please check");
    return QString();
}

QString SuggestedBackupFileName(const QString& shownDate, const QString& description)
{
    QString name = QString(shownDate).replace(QLatin1Char('/'), QLatin1Char('-')) + QStringLiteral(" - ") +
                   description + QStringLiteral(".spd");
    // The description is free text, and a slash in it would be taken for a folder. "Ward A/B"
    // becomes "Ward A-B"; backslashes and control characters such as tabs are replaced in the same
    // way.
    for (QChar& c : name)
        if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control)
            c = u'-';
    return name;
}

// ---- Tfencryptdetails ----

Tfencryptdetails::Tfencryptdetails()
{
    setWindowTitle(QStringLiteral("Encryption Details"));
    lDescription = new QLabel(QStringLiteral("Description (for you to remember)"), this);
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    lPassphrase = new QLabel(QStringLiteral("Pass phrase to encrypt"), this);
    edtPassphrase = MaskedEdit(this);
    edtPassphrase->setObjectName(QStringLiteral("edtPassphrase"));
    lConfirmPassphrase = new QLabel(QStringLiteral("Confirm the Pass phrase to encrypt"), this);
    edtConfirmPassphrase = MaskedEdit(this);
    edtConfirmPassphrase->setObjectName(QStringLiteral("edtConfirmPassphrase"));
    lRemember = WrappedLabel(
        QStringLiteral("You will need to remember the pass phrase to decrypt this data later. Without it "
                       "there is no way to decrypt the data."),
        this);
    lDescriptionUse = WrappedLabel(
        QStringLiteral(
            "The description can be used to remind yourself what is being backed up and can be useful when "
            "restoring. The passphrase and the description must be significantly different and you should "
            "avoid leaving clues to the pass phrase in the description for reasons of data protection."),
        this);
    // This text is fixed and does not follow SetRules, so it has to be changed together with the
    // values passed in GetEncryptDetailsDialog.
    lRules = WrappedLabel(QStringLiteral("The passphrase must be at least 6 characters long and contain a "
                                         "captial letter and a number."),
                          this);
    bok = new QPushButton(QStringLiteral("&OK"), this);
    bok->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bhelp = CreateHelpButton(this);
    connect(bok, &QPushButton::clicked, this, &Tfencryptdetails::OKClick);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lRemember);
    layout->addWidget(lDescriptionUse);
    layout->addWidget(lRules);
    auto* grid = new QGridLayout;
    grid->addWidget(lDescription, 0, 0);
    grid->addWidget(edtDescription, 0, 1);
    grid->addWidget(lPassphrase, 1, 0);
    grid->addWidget(edtPassphrase, 1, 1);
    grid->addWidget(lConfirmPassphrase, 2, 0);
    grid->addWidget(edtConfirmPassphrase, 2, 1);
    layout->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(bok);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(440, 300);
}

void Tfencryptdetails::SetRules(int minimumLength, bool capitalRequired, bool numberRequired)
{
    FMinimumLength = minimumLength;
    FCapitalRequired = capitalRequired;
    FNumberRequired = numberRequired;
}

QString Tfencryptdetails::GetBackupDescription() const
{
    return edtDescription->text();
}

QString Tfencryptdetails::GetBackupPassphrase() const
{
    return edtPassphrase->text();
}

void Tfencryptdetails::showEvent(QShowEvent* event)
{
    // The cached dialog would otherwise show the passphrase typed last time. The description is
    // left in place.
    edtPassphrase->clear();
    edtConfirmPassphrase->clear();
    TVornForm::showEvent(event);
}

void Tfencryptdetails::OKClick()
{
    const QString problem =
        PassPhraseProblem(edtDescription->text(), edtPassphrase->text(), edtConfirmPassphrase->text(),
                          FMinimumLength, FCapitalRequired, FNumberRequired);
    if (!problem.isEmpty()) {
        // The dialog stays open with its entries, so the user can correct them and press OK again.
        ShowMessage(problem);
        return;
    }
    SetModalResult(mrOK);
}

Tfencryptdetails* GetEncryptDetailsDialog()
{
    auto* dialog = TVornForm::GetCachedInstance<Tfencryptdetails>();
    // Set on each fetch, so the rules hold whatever an earlier user of the cached dialog had set:
    // 6 characters, a capital and a number.
    dialog->SetRules(6, true, true);
    return dialog;
}

// ---- The calls ----

bool TListPersonalDetailsBackupsInListView::AfterSuccess(IProcessUserMessage&)
{
    // The old rows go first, so listing again does not double them. Without a result the list
    // simply stays empty.
    FList.clear();
    const tserixpersonaldetailsfilebackups* backups = GetBackups();
    for (int i = 0; backups && i < backups->Count(); ++i) {
        const auto& backup = backups->GetItems(i);
        // RestoreExecute reads these cells back by position: 0 is the id, 1 the date and 2 the
        // description. A change of the column order must be made there too. The list owns the new
        // row.
        new QTreeWidgetItem(&FList, {QString::number(backup.backupid),
                                     FormatDateTime(QStringLiteral("dd/mm/yyyy"), backup.backupdate),
                                     backup.backupdescription});
    }
    return true;
}

TCallRestorePersonalDetailsAndSave::TCallRestorePersonalDetailsAndSave(qint32 backupID,
                                                                       const QString& passPhrase,
                                                                       const QString& suggestedFileName)
    : TCallRestorePersonalDetails(backupID, passPhrase), FSuggestedFileName(suggestedFileName)
{
}

// Returns false only when the base step fails. Choosing no file, declining to overwrite or failing
// to write all return true, as the server call itself has succeeded; FSavedFileName is set only
// when the file was really written.
bool TCallRestorePersonalDetailsAndSave::AfterSuccess(IProcessUserMessage& processor)
{
    if (!TCallRestorePersonalDetails::AfterSuccess(processor))
        return false;
    QFileDialog& dialog = PatientDetailsSaveDialog();
    // The dialog's own overwrite question is turned off because this method asks later, after
    // ruling out the file in use. The dialog is held by reference and outlives this call, so the
    // option is put back straight after exec.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setDirectory(QFileInfo(PersonalDetailsFileName()).absolutePath());
    dialog.selectFile(FSuggestedFileName);
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (!chosen)
        return true;
    const QString fileName = dialog.selectedFiles().first();
    const QString title = QStringLiteral("Cannot restore the patient details");
    const QString text = QStringLiteral("Cannot restore the patient details as the patient details file you "
                                        "chose could not be opened, message returned: ");
    // Comes before the overwrite question, so the user is not asked to confirm replacing a file
    // that is then refused.
    if (IsPersonalDetailsFileInUse(fileName)) {
        processor.ProcessMessage(title, text + QStringLiteral("it is the patient details file in use"),
                                 HelpPageLink(CannotOpenHelpPage));
        return true;
    }
    // Asked only for an existing file; any answer other than OK leaves that file as it is.
    if (QFileInfo::exists(fileName) &&
        MessageBoxWithAppTitle(QLatin1Char('"') + fileName +
                                   QStringLiteral("\" already exists, do you want "
                                                  "to overwrite it?"),
                               MB_OKCANCEL) != IDOK)
        return true;
    // Commit follows the complete save, so an exception while writing skips it. The error is shown
    // to the user and goes no further.
    try {
        TSafeFileReplace output(fileName);
        GetDocument()->SaveToDevice(output.Device(), TXmlLayout::Readable);
        output.Commit();
    } catch (const std::exception& e) {
        processor.ProcessMessage(title, text + QString::fromUtf8(e.what()), HelpPageLink(CannotOpenHelpPage));
        return true;
    }
    FSavedFileName = fileName;
    return true;
}

// ---- Tfrestorepersonaldetails ----

Tfrestorepersonaldetails::Tfrestorepersonaldetails()
{
    setWindowTitle(QStringLiteral("Restore Personal Details file"));
    SetHelpUrl(HelpPageLink(RestoreHelpPage));
    lbackups = new QLabel(QStringLiteral("Your backups:"), this);
    lvbackups = new QTreeWidget(this);
    lvbackups->setObjectName(QStringLiteral("lvbackups"));
    lvbackups->setHeaderLabels({QStringLiteral("id"), QStringLiteral("Date"), QStringLiteral("Description")});
    lvbackups->setRootIsDecorated(false);
    lvbackups->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvbackups->setSelectionMode(QAbstractItemView::SingleSelection);
    lvbackups->header()->setSectionsClickable(false);
    // The id is of no use to the reader but stays in the row, as RestoreExecute needs it for the
    // server call.
    lvbackups->setColumnHidden(0, true);
    // At least wide enough for a date in the dialog's font.
    lvbackups->setColumnWidth(
        1, std::max(75, fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12));
    lvbackups->setColumnWidth(2, 325);
    actnRestore = new QAction(QStringLiteral("Restore"), this);
    actnRestore->setObjectName(QStringLiteral("actnRestore"));
    brestore = new QPushButton(actnRestore->text(), this);
    brestore->setDefault(true);
    bcancel = new QPushButton(QStringLiteral("&Cancel"), this);
    bhelp = CreateHelpButton(this);
    connect(brestore, &QPushButton::clicked, actnRestore, &QAction::trigger);
    // The button is not bound to the action by itself: its click triggers the action, and this
    // connection copies the enabled state back. It must exist before the UpdateActions call at the
    // end, which greys out the button while the list is empty.
    connect(actnRestore, &QAction::changed, brestore,
            [this] { brestore->setEnabled(actnRestore->isEnabled()); });
    connect(actnRestore, &QAction::triggered, this, &Tfrestorepersonaldetails::RestoreExecute);
    connect(bcancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
    connect(lvbackups, &QTreeWidget::itemSelectionChanged, this, &Tfrestorepersonaldetails::UpdateActions);
    // Only a double-click on a row restores; one on empty space below the rows does not reach here.
    connect(lvbackups, &QTreeWidget::itemDoubleClicked, this, [this] { RestoreExecute(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbackups);
    layout->addWidget(lvbackups);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(brestore);
    buttons->addWidget(bcancel);
    buttons->addWidget(bhelp);
    layout->addLayout(buttons);
    resize(440, 320);
    UpdateActions();
}

void Tfrestorepersonaldetails::UpdateActions()
{
    actnRestore->setEnabled(!lvbackups->selectedItems().isEmpty());
}

void Tfrestorepersonaldetails::showEvent(QShowEvent* event)
{
    TVornForm::showEvent(event);
    // Rows of an earlier showing are dropped at once, so they cannot be chosen while the new list
    // is being fetched.
    lvbackups->clear();
    UpdateActions();
    // The wait window needs this dialog on the screen.
    QTimer::singleShot(0, this, [this] {
        // The timer fires once control is back in the event loop, and by then the dialog may have
        // been hidden again; in that case no server call is made.
        if (isVisible())
            ListBackups();
    });
}

void Tfrestorepersonaldetails::hideEvent(QHideEvent* event)
{
    lvbackups->clear();
    TVornForm::hideEvent(event);
}

void Tfrestorepersonaldetails::ListBackups()
{
    // The call writes its rows straight into this dialog's list, so the list has to exist for as
    // long as the call runs.
    auto call = std::make_shared<TListPersonalDetailsBackupsInListView>(*lvbackups);
    RunSerixServerCall(
        std::make_shared<TProcessMessageInPopup>(), [&](ISerixServerCalls&) { return call; }, this);
    UpdateActions();
}

void Tfrestorepersonaldetails::RestoreExecute()
{
    const QList<QTreeWidgetItem*> selected = lvbackups->selectedItems();
    // The double-click handler calls this method directly and so bypasses the enabled state of the
    // action; the selection is therefore checked here as well.
    if (selected.isEmpty()) {
        ShowMessage(QStringLiteral("Please choose a backup to restore"));
        return;
    }
    const QTreeWidgetItem* row = selected.first();
    const qint32 backupID = row->text(0).toInt();
    // Uses the date as displayed, so the suggested name matches the row the user picked.
    const QString suggested = SuggestedBackupFileName(row->text(1), row->text(2));
    QString passPhrase;
    // Cancelling this question ends the restore before anything is sent to the server, and the
    // dialog stays open.
    if (!MaskedInputQuery(QStringLiteral("Please enter the passphrase for this backup"),
                          QStringLiteral("Passphrase"), passPhrase))
        return;
    auto call = std::make_shared<TCallRestorePersonalDetailsAndSave>(backupID, passPhrase, suggested);
    const TSerixServerCallOutcome outcome = RunSerixServerCall(
        std::make_shared<TProcessMessageInPopup>(), [&](ISerixServerCalls&) { return call; }, this);
    // After a failed call, the dialog stays open with its list, so the user can try again or pick
    // another backup.
    if (outcome.Succeeded)
        SetModalResult(mrOK);
}

int RestorePersonalDetails(QWidget* owner)
{
    return ExecuteCachedModal<Tfrestorepersonaldetails>(owner);
}

// Makes both dialogs available to code that knows only their interfaces. The registered objects
// hold no state; each Execute fetches its dialog when called.
void RegisterPersonalDetailsBackupWindows()
{
    Services().Register<Ifencryptdetails>(std::make_shared<TEncryptDetails>());
    Services().Register<Ifrestorepersonaldetails>(std::make_shared<TRestorePersonalDetails>());
}

void UnregisterPersonalDetailsBackupWindows()
{
    // Undoes the registration in reverse order.
    Services().Unregister<Ifrestorepersonaldetails>();
    Services().Unregister<Ifencryptdetails>();
}
