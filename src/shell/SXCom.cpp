/*
 * Keeps program settings in an INI file addressed like a registry, turns them into typed option
 * fields, and uses those fields to open databases, spreadsheet clients and new file names. One
 * function-local object owns the store and the options; the options hold only a raw pointer to the
 * store, so they are dropped first. At start the store is opened, options are loaded from it and
 * some values are published to other units. At exit the options are written into the store, and
 * only the final flush reports whether the file was written.
 */
#include "SXCom.h"

#include "FileIO.h"
#include "HelpPages.h"
#include "SerixConstants.h"
#include "SerixConstantsSaveRegistry.h"
#include "WindowsAPI.h"
#include "personaldetailsfile.h"
#include "services/DeviceServices.h"
#include "services/ServiceRegistry.h"
#include "sxmessagebox.h"
#include "sxsettings.h"
#include "sxstringlist.h"
#include "sxstrings.h"

#include <QDir>
#include <QSet>

#include <algorithm>

namespace
{

// Value and key names may hold what QSettings takes for separators; "%" is escaped so that the escape
// reads back exactly.
QString EscapeName(const QString& name)
{
    // Only four ASCII characters are replaced, so two hex digits are enough: "a/b" becomes "a%2Fb"
    // and "50%" becomes "50%25". Without escaping "%" itself, a name that really contains "%2F"
    // would read back as "/".
    QString out;
    out.reserve(name.size());
    for (QChar c : name) {
        if (c == u'%' || c == u'/' || c == u'\\' || c == u'=')
            out += QStringLiteral("%%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
        else
            out += c;
    }
    return out;
}

// Names from the file pass through here before they are compared or listed, so callers see the
// plain spelling and never the escaped one.
QString UnescapeName(const QString& name)
{
    if (!name.contains(u'%'))
        return name;
    return QString::fromUtf8(QByteArray::fromPercentEncoding(name.toUtf8()));
}

// Empty parts are skipped, so leading, trailing and doubled backslashes do not matter:
// "\SOFTWARE\SERIX\" gives the two segments SOFTWARE and SERIX.
QStringList KeySegments(const QString& key)
{
    return key.split(u'\\', Qt::SkipEmptyParts);
}

// Returns the spelling already in the file when one matches, otherwise the escaped name as given.
// A write to "username" therefore lands on an existing "UserName" instead of adding a second
// entry. The first match wins if the file holds several spellings.
QString FindIgnoringCase(const QStringList& existing, const QString& escaped)
{
    const QString wanted = UnescapeName(escaped);
    for (const QString& name : existing) {
        if (UnescapeName(name).compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    }
    return escaped;
}

// Sorting happens after unescaping, because the order has to follow the names the caller sees. The
// stable sort keeps names that differ only in case in the order they came in. Whatever the list
// held before is cleared.
void FillSorted(const QStringList& names, TStringList& list)
{
    QStringList plain;
    for (const QString& name : names)
        plain << UnescapeName(name);
    std::stable_sort(plain.begin(), plain.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    list.Clear();
    for (const QString& name : plain)
        list.Add(name);
}

// Builds the exception for the caller to throw; it does not throw by itself.
ERegistryException InvalidType(const QString& name)
{
    return ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

// These keys are relative to the store's current base key, so they resolve correctly only while
// that is the main one.
const QString KeyVersions = QStringLiteral("Options\\Versions");
const QString KeyFiles = QStringLiteral("Options\\Files");
const QString KeyPrinting = QStringLiteral("Options\\Printing");
const QString KeyOptions = QStringLiteral("Options");
const QString KeyEPR = QStringLiteral("Options\\EPR");
const QString KeyInternet = QStringLiteral("Options\\Internet");

const QString NoEPRModule = QStringLiteral("This build of Serix has no EPR database module.");
// Both failure texts end in a space because the reason is appended directly to them.
const QString EPRFailure = QStringLiteral("Cannot connect to the EPR, please check the connection string. ");
const QString DemographicFailure =
    QStringLiteral("Cannot connect to the Demographic database, please check the connection string. ");

// The client handed out when no spreadsheet module is in this build: starting it fails as a program
// that is not installed does.
class TNoSpreadsheetProgram : public TSpecificComObject
{
public:
    // Raises the same exception as the cell calls below, so a caller needs just one handler for a
    // client that did not start.
    void Start() override { throw EVornComInvalidProgram(StartFailure); }
    void Quit() override {}
    bool GetVisible() const override { return false; }
    void SetVisible(bool) override { NotStarted(); }
    // The calls that open a workbook or template answer false, while those that need a running
    // program raise.
    bool OpenWorkbook(const QString&) override { return false; }
    void NewWorkbookWithSheets(const QStringList&) override { NotStarted(); }
    QVariant RunMacro(const QString&, const QStringList&, int) override { NotStarted(); }
    void SetCellString(int, int, const QString&) override { NotStarted(); }
    void SetCellDate(int, int, TDateTime) override { NotStarted(); }
    void SetCellFloat(int, int, double) override { NotStarted(); }
    QString GetCellString(int, int) override { NotStarted(); }
    TDateTime GetCellDate(int, int) override { NotStarted(); }
    double GetCellFloat(int, int) override { NotStarted(); }
    bool OpenReportTemplate() override { return false; }
    bool OpenMainDataTemplate() override { return false; }
    bool OpenMainDataIndexTemplate() override { return false; }

private:
    // Being noreturn lets the overrides with a result call it without a return statement of their
    // own.
    [[noreturn]] static void NotStarted() { throw EVornComInvalidProgram(StartFailure); }
};

} // namespace

// Initialised at load time like any namespace-scope object, so a store must not be constructed by
// another unit's static initialiser: the base key could still be empty then.
const QString TProgramInformation::SerixBaseKey = QStringLiteral("\\SOFTWARE\\SERIX\\");
const QString TProgramInformation::SerixDBBaseKey = QStringLiteral("\\SOFTWARE\\SERIXDB\\");

QString TProgramInformation::DefaultFileName()
{
    return SettingsFileName();
}

TProgramInformation::TProgramInformation(const QString& fileName)
    : FSettings(std::make_unique<QSettings>(fileName, QSettings::IniFormat)), FBaseKey(SerixBaseKey)
{
}

TProgramInformation::~TProgramInformation() = default;

// Lists the direct sub-groups or the direct values of one group, still escaped. The group is
// entered only for the query and left again, because the other methods pass full paths from the
// root and an open group would be prefixed to them.
QStringList TProgramInformation::Children(const QString& group, bool groups) const
{
    if (!group.isEmpty())
        FSettings->beginGroup(group);
    QStringList names = groups ? FSettings->childGroups() : FSettings->childKeys();
    if (!group.isEmpty())
        FSettings->endGroup();
    return names;
}

// Walks from the root one segment at a time, since each level must be matched against the names
// that exist there. With the main base key, "options\epr" becomes "SOFTWARE/SERIX/Options/EPR" if
// those spellings are in the file. Levels that do not exist keep the caller's spelling, so the
// result also serves for creating them.
QString TProgramInformation::Group(const QString& key) const
{
    QString group;
    for (const QString& segment : KeySegments(FBaseKey) + KeySegments(key)) {
        const QString name = FindIgnoringCase(Children(group, true), EscapeName(segment));
        group = group.isEmpty() ? name : group + u'/' + name;
    }
    return group;
}

// Reads and writes both resolve their path here, which is what makes a value written in one case
// readable in another.
QString TProgramInformation::ValuePath(const QString& key, const QString& name) const
{
    const QString group = Group(key);
    const QString value = FindIgnoringCase(Children(group, false), EscapeName(name));
    return group.isEmpty() ? value : group + u'/' + value;
}

// True only means that the value was handed to the settings object; whether the file could be
// written is known from Flush.
bool TProgramInformation::WriteInteger(const QString& key, const QString& name, int value)
{
    FSettings->setValue(ValuePath(key, name), value);
    return true;
}

bool TProgramInformation::WriteString(const QString& key, const QString& name, const QString& value)
{
    FSettings->setValue(ValuePath(key, name), value);
    return true;
}

// Stored as the integer 1 or 0, not as the Yes/No text that some options use, so it has to be read
// back with ReadBool or ReadInteger.
bool TProgramInformation::WriteBool(const QString& key, const QString& name, bool value)
{
    return WriteInteger(key, name, value ? 1 : 0);
}

int TProgramInformation::ReadInteger(const QString& key, const QString& name, int defaultValue)
{
    const QVariant stored = FSettings->value(ValuePath(key, name));
    if (!stored.isValid())
        return defaultValue;
    // An unquoted text with commas comes back as a list, which can never be one integer.
    if (stored.typeId() == QMetaType::QStringList)
        throw InvalidType(name);
    // Going through text covers both cases: a value set in this run is still an integer, while one
    // read from the file is a string.
    qint32 value = 0;
    if (!TryStrToInt(stored.toString(), value))
        throw InvalidType(name);
    return value;
}

QString TProgramInformation::ReadString(const QString& key, const QString& name, const QString& defaultValue)
{
    const QVariant stored = FSettings->value(ValuePath(key, name));
    if (!stored.isValid())
        return defaultValue;
    // A hand-written text with commas reads back as a list.
    if (stored.typeId() == QMetaType::QStringList)
        return stored.toStringList().join(u',');
    return stored.toString();
}

// Any integer other than 0 counts as true, and a stored text that is no integer raises as in
// ReadInteger.
bool TProgramInformation::ReadBool(const QString& key, const QString& name, bool defaultValue)
{
    return ReadInteger(key, name, defaultValue ? 1 : 0) != 0;
}

void TProgramInformation::GetKeyNames(const QString& key, TStringList& list)
{
    FillSorted(Children(Group(key), true), list);
}

void TProgramInformation::GetValueNames(const QString& key, TStringList& list)
{
    FillSorted(Children(Group(key), false), list);
}

bool TProgramInformation::DeletePath(const QString& key)
{
    // An empty key would resolve to the base key itself, and the whole tree below it would go.
    if (key.isEmpty())
        throw Exception(
            QStringLiteral("TProgramInformation.DeletePath: Not allowed to delete the root node"));
    // A group exists only through what it contains, so one with neither sub-groups nor values
    // counts as missing and gives false.
    const QString group = Group(key);
    if (Children(group, true).isEmpty() && Children(group, false).isEmpty())
        return false;
    TStringList subKeys;
    GetKeyNames(key, subKeys);
    // Sub-keys go first, depth first. The names were copied into the list beforehand, so deleting
    // does not disturb the loop. A failure stops here with the key itself kept, but sub-keys
    // already removed stay removed.
    for (int i = 0; i < subKeys.GetCount(); ++i) {
        if (!DeletePath(key + u'\\' + subKeys.GetString(i)))
            return false;
    }
    FSettings->remove(group);
    return true;
}

bool TProgramInformation::Flush()
{
    return SyncSettingsOwnerOnly(*FSettings);
}

QString DefaultEPRConnectionString(const QString& server)
{
    return QStringLiteral("Persist Security Info=True;Initial Catalog=peakflow;Data Source=") + server;
}

QString DefaultDemographicConnectionString(const QString& server)
{
    return QStringLiteral("Persist Security Info=True;Initial Catalog=Demographics;Data Source=") + server;
}

// The order matters: Load passes the current fields as the defaults of most reads, so they must be
// filled before it runs.
TProgramOptions::TProgramOptions(TProgramInformation* store) : FStore(store)
{
    SetDefaults();
    Load();
}

TProgramOptions::~TProgramOptions() = default;

void TProgramOptions::SetDefaults()
{
    const QString documents = GetMyDocumentsFolder();
    FExcelVersion = 1;
    FDefaultDirectory = documents;
    FFilePrefix = QStringLiteral("A");
    FReversePrinting = false;
    FPrintCompatibility = true;
    FUserName.clear();
    FUserEmail.clear();
    FEPRConnectionString.clear();
    FDemographicConnectionString.clear();
    FUse = false;
    Fpersonaldetailsfilename = documents + QStringLiteral("/serixpatientdetails.spd");
    Fwebserviceurl = QStringLiteral("http://127.0.0.1:8099/cgi-bin/serixserver.exe/BIN");
    Fnotificationregion.clear();
    FEPRRootPath.clear();
    Fdbpath.clear();
    FRecordsDatabase = false;
    FHelpSiteAddress = QStringLiteral("https://serix.invalid");
    FBugReportAddress = QStringLiteral("support@serix.invalid");
    FRecordsSiteAddress.clear();
    FInternetTestSiteAddress.clear();
    FEPRServerName = QStringLiteral("localhost");
    FDemographicServerName = QStringLiteral("localhost");
    FReportHelpText = QStringLiteral(
        "The Serix website can help you to interpret this report: click \"Help - Serix Website\" on the "
        "main menu to go there. Referrals with the patient's recorded data are welcome at");
    FReferralClinic =
        QStringLiteral("Example Occupational Lung Disease Clinic, 1 Example Road, Example Town.");
    FSetAsRecommendedHelpLink.clear();
}

// Each read is guarded separately, so one bad value leaves its own field as it was and the rest
// still load.
void TProgramOptions::Load()
{
    // Even without a store the directory gets the same treatment as a loaded one, because
    // GetAutoFileName appends the file name directly to it.
    if (!FStore) {
        FDefaultDirectory = IncludeTrailingBackslashTrimmed(FDefaultDirectory);
        return;
    }
    TProgramInformation& s = *FStore;
    GuardedRead([&] {
        // The current version is turned into its text to serve as the default: a missing value
        // keeps 1 as "Excel 97". Any other stored text, including the "Unknown" that Save can
        // write, gives 0.
        const QString current = FExcelVersion == 1 ? QStringLiteral("Excel 97") : QStringLiteral("None");
        FExcelVersion = s.ReadString(KeyVersions, QStringLiteral("Excel"), current) == "Excel 97" ? 1 : 0;
    });
    GuardedRead([&] {
        FDefaultDirectory = s.ReadString(KeyFiles, QStringLiteral("DefaultDirectory"), FDefaultDirectory);
    });
    // Done outside the guard so that it also applies to the default directory when the read
    // failed.
    FDefaultDirectory = IncludeTrailingBackslashTrimmed(FDefaultDirectory);
    GuardedRead([&] { FFilePrefix = s.ReadString(KeyFiles, QStringLiteral("FilePrefix"), FFilePrefix); });
    GuardedRead([&] {
        // The default is the text "No" because StrToYesNo accepts only the two exact words.
        FReversePrinting = StrToYesNo(s.ReadString(KeyPrinting, QStringLiteral("ReversePrinting"), "No"));
    });
    GuardedRead([&] {
        FPrintCompatibility =
            StrToYesNo(s.ReadString(KeyPrinting, QStringLiteral("PrintCompatibility"), "No"));
    });
    GuardedRead([&] { FUserName = s.ReadString(KeyOptions, QStringLiteral("UserName"), FUserName); });
    GuardedRead([&] { FUserEmail = s.ReadString(KeyOptions, QStringLiteral("UserEmail"), FUserEmail); });
    GuardedRead([&] {
        FEPRConnectionString =
            s.ReadString(KeyEPR, QStringLiteral("EPRConnectionString"), FEPRConnectionString);
    });
    GuardedRead([&] {
        FDemographicConnectionString =
            s.ReadString(KeyEPR, QStringLiteral("DemographicConnectionString"), FDemographicConnectionString);
    });
    GuardedRead([&] { FUse = s.ReadBool(KeyEPR, QStringLiteral("Use"), FUse); });
    GuardedRead([&] {
        Fpersonaldetailsfilename =
            s.ReadString(KeyInternet, QStringLiteral("personaldetailsfilename"), Fpersonaldetailsfilename);
    });
    GuardedRead(
        [&] { Fwebserviceurl = s.ReadString(KeyInternet, QStringLiteral("webserviceurl"), Fwebserviceurl); });
    GuardedRead([&] {
        Fnotificationregion =
            s.ReadString(KeyInternet, QStringLiteral("notificationregion"), Fnotificationregion);
    });
    // Settings of the deployment: read, never written.
    GuardedRead([&] {
        FHelpSiteAddress = s.ReadString(KeyInternet, QStringLiteral("helpsiteaddress"), FHelpSiteAddress);
    });
    GuardedRead([&] {
        FBugReportAddress = s.ReadString(KeyInternet, QStringLiteral("bugreportaddress"), FBugReportAddress);
    });
    GuardedRead([&] {
        FRecordsSiteAddress =
            s.ReadString(KeyInternet, QStringLiteral("recordssiteaddress"), FRecordsSiteAddress);
    });
    GuardedRead([&] {
        FReportHelpText = s.ReadString(KeyOptions, QStringLiteral("reporthelptext"), FReportHelpText);
    });
    GuardedRead([&] {
        FReferralClinic = s.ReadString(KeyOptions, QStringLiteral("referralclinic"), FReferralClinic);
    });
    GuardedRead([&] {
        FSetAsRecommendedHelpLink =
            s.ReadString(KeyOptions, QStringLiteral("setasrecommendedhelplink"), FSetAsRecommendedHelpLink);
    });
    GuardedRead([&] {
        FInternetTestSiteAddress =
            s.ReadString(KeyInternet, QStringLiteral("internettestsiteaddress"), FInternetTestSiteAddress);
    });
    GuardedRead([&] { FEPRServerName = s.ReadString(KeyEPR, QStringLiteral("EPRServer"), FEPRServerName); });
    GuardedRead([&] {
        FDemographicServerName =
            s.ReadString(KeyEPR, QStringLiteral("DemographicServer"), FDemographicServerName);
    });

    // This one value lives under the other base key, directly in it, hence the empty key. The base
    // key is shared state of the store, so it must be put back or every later read and write would
    // go to the wrong tree. The guard keeps a failed read from skipping that.
    const QString base = s.GetBaseKey();
    s.SetBaseKey(TProgramInformation::SerixDBBaseKey);
    GuardedRead([&] { Fdbpath = s.ReadString(QString(), QStringLiteral("dbpath"), QString()); });
    s.SetBaseKey(base);
    // Not a setting of its own: it follows from whether a database path was found, and
    // GetAutoFileName relies on that path when it is true.
    FRecordsDatabase = !Fdbpath.isEmpty();
}

// Writes only what the program itself may change. Site addresses, server names, report texts and
// the database path are left out, so a new option needs a decision whether it belongs here as well
// as in Load.
void TProgramOptions::Save()
{
    if (!FStore)
        return;
    TProgramInformation& s = *FStore;
    const QString excel = FExcelVersion == 0   ? QStringLiteral("None")
                          : FExcelVersion == 1 ? QStringLiteral("Excel 97")
                                               : QStringLiteral("Unknown");
    s.WriteString(KeyVersions, QStringLiteral("Excel"), excel);
    s.WriteString(KeyFiles, QStringLiteral("DefaultDirectory"), FDefaultDirectory);
    s.WriteString(KeyFiles, QStringLiteral("FilePrefix"), FFilePrefix);
    s.WriteString(KeyPrinting, QStringLiteral("ReversePrinting"), YesNoToStr(FReversePrinting));
    s.WriteString(KeyPrinting, QStringLiteral("PrintCompatibility"), YesNoToStr(FPrintCompatibility));
    s.WriteString(KeyOptions, QStringLiteral("UserName"), FUserName);
    s.WriteString(KeyOptions, QStringLiteral("UserEmail"), FUserEmail);
    // ConnectDatabase may have filled an empty connection string with the built-in one. Once that
    // is saved, later runs find it non-empty and the server name setting no longer affects it.
    s.WriteString(KeyEPR, QStringLiteral("EPRConnectionString"), FEPRConnectionString);
    s.WriteString(KeyEPR, QStringLiteral("DemographicConnectionString"), FDemographicConnectionString);
    s.WriteString(KeyInternet, QStringLiteral("personaldetailsfilename"), Fpersonaldetailsfilename);
    s.WriteString(KeyInternet, QStringLiteral("webserviceurl"), Fwebserviceurl);
    s.WriteString(KeyInternet, QStringLiteral("notificationregion"), Fnotificationregion);
    s.WriteBool(KeyEPR, QStringLiteral("Use"), FUse);
}

// The fallback is worked out on each call and not stored, so the field stays empty while nothing
// is configured.
QString TProgramOptions::GetSetAsRecommendedHelpLink() const
{
    return FSetAsRecommendedHelpLink.isEmpty() ? HelpPageLink(HelpPages::RecordReport)
                                               : FSetAsRecommendedHelpLink;
}

// The setters change only the fields here, so after changing the patient-details file name this
// has to be called again to pass it on.
void TProgramOptions::Publish() const
{
    SetPersonalDetailsFileName(Fpersonaldetailsfilename);
    SetHelpSiteAddress(FHelpSiteAddress);
}

// Version 1 is the only one supported. A wrong version raises at once, whereas a build without the
// module still returns an object, whose failure shows when it is started.
std::unique_ptr<TSpecificComObject> TProgramOptions::GetExcelProgram()
{
    if (FExcelVersion != 1)
        throw Exception(
            QStringLiteral("Unknown Excel Version, use \"Tools - Options\" to choose the correct version"));
    if (auto* programs = GetService<ISpreadsheetPrograms>())
        return programs->CreateSXExcel97ComProgram();
    return std::make_unique<TNoSpreadsheetProgram>();
}

// The number is not reserved: until the caller creates the file, another call gives the same name.
QString TProgramOptions::GetAutoFileName(const QString& extension) const
{
    // A name is taken by a file of that name in either case, as on the original's file system.
    QStringList folders{IncludeTrailingBackslashTrimmed(FDefaultDirectory)};
    // With a records database its file folder is checked too, so a new name clashes with neither
    // place.
    if (FRecordsDatabase)
        folders << IncludeTrailingBackslashTrimmed(Fdbpath) + QStringLiteral("Serix Files/");
    // Each folder is listed once and the candidates are then tested in memory. Only the file name
    // is lowered, while the folder part is the same string on both sides of the comparison.
    QSet<QString> taken;
    for (const QString& folder : folders) {
        for (const QString& entry : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System))
            taken.insert(folder + entry.toLower());
    }
    for (int n = 1;; ++n) {
        const QString stem = FFilePrefix + QString::number(n);
        const bool free = std::none_of(folders.begin(), folders.end(), [&](const QString& folder) {
            // All three extensions are tested whatever the caller asked for, so related files
            // never share a stem. With prefix "A" and the files a1.SXF and A2.sdf present, the
            // result is A3.
            for (const char* ext : {".sdf", ".sd1", ".sxf"}) {
                if (taken.contains(folder + (stem + QLatin1String(ext)).toLower()))
                    return true;
            }
            return false;
        });
        // The directory is used here exactly as stored, so a value given to SetDefaultDirectory
        // must already end in its separator.
        if (free)
            return FDefaultDirectory + stem + extension;
    }
}

// True does not mean connected. False is returned only when use is switched on but there is no
// module, which tells ConnectEPR not to repeat the message for the second database. A failed
// connection is shown and still gives true, so the other database is tried.
bool TProgramOptions::ConnectDatabase(bool epr)
{
    IdmEPR* module = GetService<IdmEPR>();
    if (epr) {
        if (!FEPRConnectionString.isEmpty()) {
            if (module)
                module->SetEPRConnectionString(FEPRConnectionString);
        } else {
            FEPRConnectionString = DefaultEPRConnectionString(FEPRServerName);
        }
    } else {
        if (!FDemographicConnectionString.isEmpty()) {
            if (module)
                module->SetDemographicConnectionString(FDemographicConnectionString);
        } else {
            FDemographicConnectionString = DefaultDemographicConnectionString(FDemographicServerName);
        }
    }
    // With use switched off, only the connection string has been prepared and nothing is opened.
    if (!FUse)
        return true;
    const QString& failure = epr ? EPRFailure : DemographicFailure;
    if (!module) {
        FEPRConnected = false;
        ShowMessage(failure + NoEPRModule);
        return false;
    }
    try {
        if (epr) {
            module->ConnectEPRDatabase();
            FEPRRootPath = module->GetSetting(QStringLiteral("rootpath"));
            FEPRConnected = true;
            // The database states the lowest program version it accepts, and this program counts
            // as 2: "2" passes, while "3" or a text that is no number clears the connected flag
            // again.
            qint32 minVersion = 0;
            if (!TryStrToInt(module->GetSetting(QStringLiteral("minversion")), minVersion)) {
                FEPRConnected = false;
                ShowMessage(QStringLiteral(
                    "The database does not contain a valid version. Please get Vorn to sort it out."));
            } else if (minVersion > 2) {
                FEPRConnected = false;
                ShowMessage(QStringLiteral("The database has been changed. Please upgrade to the latest "
                                           "version of Serix to access the EPR."));
            }
        } else {
            module->ConnectDemographicDatabase();
        }
    } catch (const std::exception& error) {
        // The program's own exceptions carry their text as a QString; for others the bytes of
        // what() are taken as UTF-8.
        const auto* own = dynamic_cast<const Exception*>(&error);
        ShowMessage(failure + (own ? own->Message() : QString::fromUtf8(error.what())));
        // Runs for either database, so a demographic failure also clears the flag that the EPR
        // step had set.
        FEPRConnected = false;
    }
    return true;
}

// The switch and the Use option must both be on; otherwise not even the busy callback fires.
void TProgramOptions::ConnectEPR()
{
    if (!EPRSwitch() || !FUse)
        return;
    if (OnBusy)
        OnBusy(true);
    // ConnectDatabase handles standard exceptions itself. This catch is for whatever else gets
    // out, so that the main window does not stay busy, and the exception is then passed on.
    try {
        // Without the module the one message says so; the demographic database is not tried.
        if (ConnectDatabase(true))
            ConnectDatabase(false);
    } catch (...) {
        if (OnBusy)
            OnBusy(false);
        throw;
    }
    if (OnBusy)
        OnBusy(false);
}

QString YesNoToStr(bool value)
{
    return value ? QStringLiteral("Yes") : QStringLiteral("No");
}

// The comparison is exact, so "yes" or "1" raises. Within Load the guard absorbs that and the
// field keeps its value.
bool StrToYesNo(const QString& text)
{
    if (text == QLatin1String("Yes"))
        return true;
    if (text == QLatin1String("No"))
        return false;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

// Returns a reference so that callers can both read and set it. The state lasts for this run only,
// as Save does not write it.
bool& EPRSwitch()
{
    static bool on = true;
    return on;
}

namespace
{
// The member order matters: members are destroyed in reverse, so the options go before the store
// they point to.
struct TProgramSettings {
    std::unique_ptr<TProgramInformation> store;
    std::unique_ptr<TProgramOptions> options;
};

TProgramSettings& Settings()
{
    static TProgramSettings settings;
    return settings;
}
} // namespace

void OpenProgramStore(std::unique_ptr<TProgramInformation> store)
{
    TProgramSettings& s = Settings();
    // The old options point into the old store and must be gone before it is replaced. References
    // obtained earlier from ProgramOptions are invalid from here on.
    s.options.reset();
    s.store = std::move(store);
}

// Also works with no store open, in which case the defaults are published. It replaces the options
// object, so earlier references to it become invalid.
void LoadProgramOptions()
{
    TProgramSettings& s = Settings();
    s.options = std::make_unique<TProgramOptions>(s.store.get());
    s.options->Publish();
}

// Fills the shared analysis options in place; with no store they are left as they are.
void LoadAnalysisOptions()
{
    if (TProgramInformation* store = Settings().store.get())
        LoadSerixOptions(*store, SerixOptions());
}

void SaveAnalysisOptions()
{
    if (TProgramInformation* store = Settings().store.get())
        SaveSerixOptions(*store, SerixOptions());
}

void CloseProgramOptions()
{
    TProgramSettings& s = Settings();
    // Options that ProgramOptions created before a load have no store of their own, so their Save
    // writes nothing and the defaults cannot overwrite stored settings.
    if (s.options && s.store)
        s.options->Save();
    s.options.reset();
}

// Options still present are dropped without being saved, so CloseProgramOptions has to come first
// if their changes matter.
bool CloseProgramStore()
{
    TProgramSettings& s = Settings();
    if (!s.store)
        return true;
    // Flushed while the store still exists, because the result is the caller's only sign of a
    // failed write. The store is released either way, so there is no second try.
    const bool written = s.store->Flush();
    s.options.reset();
    s.store.reset();
    return written;
}

void StartProgramSettings(const QString& fileName)
{
    OpenProgramStore(std::make_unique<TProgramInformation>(fileName));
    LoadAnalysisOptions();
    LoadProgramOptions();
}

bool EndProgramSettings()
{
    // With no store there is nothing to write, and that counts as success.
    if (!Settings().store)
        return true;
    // Both saves write into the store, so they must come before CloseProgramStore flushes and
    // releases it.
    SaveAnalysisOptions();
    CloseProgramOptions();
    return CloseProgramStore();
}

// Null until a store is opened and again after it is closed; the pointer stays owned here.
TProgramInformation* ProgramInformation()
{
    return Settings().store.get();
}

// Never fails for lack of a start: it creates options over no store on first use. Those do not
// attach to a store opened later; LoadProgramOptions replaces them. The reference should not be
// kept across a load or close.
TProgramOptions& ProgramOptions()
{
    TProgramSettings& s = Settings();
    if (!s.options)
        s.options = std::make_unique<TProgramOptions>(nullptr);
    return *s.options;
}
