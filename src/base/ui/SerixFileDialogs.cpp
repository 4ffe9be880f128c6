/*
 * Describes four file dialogs as setup records and builds a QFileDialog from each one when it is
 * first asked for. An accessor passes its setup to SharedDialog, which looks for a dialog under
 * the setup's address and otherwise makes one and configures it with ApplyFileDialogSetup. Later
 * calls return the same object, with whatever state the last use left in it.
 */
#include "SerixFileDialogs.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QRegularExpression>

#include <map>
#include <memory>

QStringList QtNameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    // The parts come in pairs, description and then patterns; a last part without a partner is
    // dropped. "Serix Files (*.SXF)|*.SXF" ends up as "Serix Files (*.SXF *.sxf)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i].trimmed();
        QStringList patterns;
        for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString pattern = p.trimmed();
            // The pattern as given comes first, and variants equal to one already listed are left
            // out: "*.SXF" yields two patterns, "*.Sxf" would yield three.
            for (const QString& variant : {pattern, pattern.toUpper(), pattern.toLower()})
                if (!patterns.contains(variant))
                    patterns.append(variant);
        }
        // Drops a bracketed pattern list at the end of the description, which would otherwise
        // stand beside the one appended below.
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        result.append(description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')'));
    }
    return result;
}

const TFileDialogSetup& OldRecordSaveDialogSetup()
{
    // A static, so that its address stays the same for the whole run: SharedDialog uses that
    // address as the key of the dialog.
    static const TFileDialogSetup setup{QStringLiteral("Old format Serix Files (*.SDF)|*.SDF"),
                                        QStringLiteral(".SDF"), QStringLiteral("Please enter a filename ..."),
                                        true};
    return setup;
}

const TFileDialogSetup& RecordSaveDialogSetup()
{
    static const TFileDialogSetup setup{QStringLiteral("Serix Files (*.SXF)|*.SXF"), QStringLiteral(".SXF"),
                                        QStringLiteral("Please enter a filename ..."), true};
    return setup;
}

const TFileDialogSetup& PatientDetailsOpenDialogSetup()
{
    static const TFileDialogSetup setup{QStringLiteral("Serix Patient Details File|*.SPD"),
                                        QStringLiteral(".SPD"),
                                        QStringLiteral("Please choose a patient details file"), false};
    return setup;
}

const TFileDialogSetup& PatientDetailsSaveDialogSetup()
{
    // Differs from the open setup only in the Save flag, but as an object of its own it gets a
    // dialog of its own.
    static const TFileDialogSetup setup{QStringLiteral("Serix Patient Details File|*.SPD"),
                                        QStringLiteral(".SPD"),
                                        QStringLiteral("Please choose a patient details file"), true};
    return setup;
}

void ApplyFileDialogSetup(QFileDialog& dialog, const TFileDialogSetup& setup)
{
    dialog.setWindowTitle(setup.Title);
    dialog.setNameFilters(QtNameFilters(setup.Filter));
    const QString suffix = setup.DefaultExtension.startsWith(QLatin1Char('.')) ? setup.DefaultExtension.mid(1)
                                                                               : setup.DefaultExtension;
    dialog.setDefaultSuffix(suffix);
    dialog.setAcceptMode(setup.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user name a file that does not exist yet; ExistingFile accepts just one
    // that is there.
    dialog.setFileMode(setup.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
}

namespace
{
std::map<const TFileDialogSetup*, std::unique_ptr<QFileDialog>>& Dialogs()
{
    static std::map<const TFileDialogSetup*, std::unique_ptr<QFileDialog>> dialogs;
    return dialogs;
}

// Widgets have to be destroyed while the application object still exists. Left to the destruction
// of statics, the map could outlive it.
void FreeDialogs()
{
    Dialogs().clear();
}

QFileDialog& SharedDialog(const TFileDialogSetup& setup)
{
    auto& dialogs = Dialogs();
    auto it = dialogs.find(&setup);
    if (it != dialogs.end())
        return *it->second;
    // An empty map means this is the first dialog, so the clean-up is registered once and not
    // again for each further dialog.
    if (dialogs.empty())
        qAddPostRoutine(FreeDialogs);
    auto dialog = std::make_unique<QFileDialog>();
    ApplyFileDialogSetup(*dialog, setup);
    // Taken before the move, which leaves the local pointer empty; the dialog itself stays where
    // it is on the heap.
    QFileDialog& result = *dialog;
    dialogs.emplace(&setup, std::move(dialog));
    return result;
}
} // namespace

QFileDialog& OldRecordSaveDialog()
{
    return SharedDialog(OldRecordSaveDialogSetup());
}
QFileDialog& RecordSaveDialog()
{
    return SharedDialog(RecordSaveDialogSetup());
}
QFileDialog& PatientDetailsOpenDialog()
{
    return SharedDialog(PatientDetailsOpenDialogSetup());
}
QFileDialog& PatientDetailsSaveDialog()
{
    return SharedDialog(PatientDetailsSaveDialogSetup());
}
