#pragma once
// The settings store and the program options. The store is an INI file standing for the registry of the
// current user: keys are groups below a base key ("SOFTWARE\SERIX\"), names match in any case, sub-keys
// and value names list sorted without regard to case. The settings are read once at start-up and
// written once at exit.

#include "sxexceptions.h"

#include <QSettings>
#include <QString>

#include <functional>
#include <memory>

class TSpecificComObject;
class TStringList;

SX_DECLARE_EXCEPTION(ERegistryException, Exception)

class TProgramInformation
{
public:
    static QString DefaultFileName();
    static const QString SerixBaseKey;   // "\SOFTWARE\SERIX\"
    static const QString SerixDBBaseKey; // "\SOFTWARE\SERIXDB\"

    explicit TProgramInformation(const QString& fileName = DefaultFileName());
    virtual ~TProgramInformation();
    TProgramInformation(const TProgramInformation&) = delete;
    TProgramInformation& operator=(const TProgramInformation&) = delete;

    const QString& GetBaseKey() const { return FBaseKey; }
    void SetBaseKey(const QString& baseKey) { FBaseKey = baseKey; }

    // Keys are separated by "\" and appended to the base key; an empty key is the base key itself.
    virtual bool WriteInteger(const QString& key, const QString& name, int value);
    virtual bool WriteString(const QString& key, const QString& name, const QString& value);
    virtual bool WriteBool(const QString& key, const QString& name, bool value);
    // The default when the value does not exist; a stored text that is not an integer raises
    // ERegistryException.
    virtual int ReadInteger(const QString& key, const QString& name, int defaultValue);
    virtual QString ReadString(const QString& key, const QString& name, const QString& defaultValue);
    virtual bool ReadBool(const QString& key, const QString& name, bool defaultValue);
    virtual void GetKeyNames(const QString& key, TStringList& list);
    virtual void GetValueNames(const QString& key, TStringList& list);
    // Deletes base+key with every sub-key; true when all of it went. An empty key raises.
    virtual bool DeletePath(const QString& key);

    // Writes the file out (owner-only); false when it could not be written.
    bool Flush();
    // Every key lives in this one object; the recently used file list shares it.
    QSettings& GetSettings() { return *FSettings; }

private:
    QString Group(const QString& key) const;
    QString ValuePath(const QString& key, const QString& name) const;
    QStringList Children(const QString& group, bool groups) const;

    std::unique_ptr<QSettings> FSettings;
    QString FBaseKey;
};

// The flags' texts: "Yes" or "No" exactly; any other text raises EConvertError.
QString YesNoToStr(bool value);
bool StrToYesNo(const QString& text);

// One guarded read of a loader: a value of another type or an unconvertible text keeps the field.
template <class F> void GuardedRead(F&& read)
{
    try {
        read();
    } catch (const Exception&) {
    }
}

// The built-in connection strings; the server names are settings of the deployment.
QString DefaultEPRConnectionString(const QString& server);
QString DefaultDemographicConnectionString(const QString& server);

class TProgramOptions
{
public:
    // Without a store the options keep their defaults and Save writes nothing.
    explicit TProgramOptions(TProgramInformation* store);
    ~TProgramOptions();
    TProgramOptions(const TProgramOptions&) = delete;
    TProgramOptions& operator=(const TProgramOptions&) = delete;

    void SetDefaults();
    void Load();
    void Save();

    // A new spreadsheet client for the configured version, the caller's to free. Without a spreadsheet
    // module its Start raises the start failure.
    std::unique_ptr<TSpecificComObject> GetExcelProgram();
    // The first free automatic file name, with the caller's extension.
    QString GetAutoFileName(const QString& extension) const;
    bool GetEPRMode() const { return FUse; }
    // Connects both EPR databases when the EPR switch is on and Use is set; failures are shown.
    void ConnectEPR();
    // The main window's hourglass and disabling around ConnectEPR.
    std::function<void(bool busy)> OnBusy;

    int GetExcelVersion() const { return FExcelVersion; }
    void SetExcelVersion(int value) { FExcelVersion = value; }
    const QString& GetDefaultDirectory() const { return FDefaultDirectory; }
    void SetDefaultDirectory(const QString& value) { FDefaultDirectory = value; }
    const QString& GetFilePrefix() const { return FFilePrefix; }
    void SetFilePrefix(const QString& value) { FFilePrefix = value; }
    bool GetRecordsDatabase() const { return FRecordsDatabase; }
    const QString& Getdbpath() const { return Fdbpath; }
    bool GetReversePrinting() const { return FReversePrinting; }
    void SetReversePrinting(bool value) { FReversePrinting = value; }
    bool GetPrintCompatibility() const { return FPrintCompatibility; }
    void SetPrintCompatibility(bool value) { FPrintCompatibility = value; }
    const QString& GetUserName() const { return FUserName; }
    void SetUserName(const QString& value) { FUserName = value; }
    const QString& GetUserEmail() const { return FUserEmail; }
    void SetUserEmail(const QString& value) { FUserEmail = value; }
    bool GetUse() const { return FUse; }
    void SetUse(bool value) { FUse = value; }
    bool GetEPRConnected() const { return FEPRConnected; }
    const QString& GetEPRConnectionString() const { return FEPRConnectionString; }
    void SetEPRConnectionString(const QString& value) { FEPRConnectionString = value; }
    const QString& GetDemographicConnectionString() const { return FDemographicConnectionString; }
    void SetDemographicConnectionString(const QString& value) { FDemographicConnectionString = value; }
    const QString& GetEPRRootPath() const { return FEPRRootPath; }
    const QString& Getpersonaldetailsfilename() const { return Fpersonaldetailsfilename; }
    void Setpersonaldetailsfilename(const QString& value) { Fpersonaldetailsfilename = value; }
    const QString& Getwebserviceurl() const { return Fwebserviceurl; }
    void Setwebserviceurl(const QString& value) { Fwebserviceurl = value; }
    const QString& Getnotificationregion() const { return Fnotificationregion; }
    // Settings of the deployment, read and never written.
    const QString& GetHelpSiteAddress() const { return FHelpSiteAddress; }
    // Where the user sends a crash report.
    const QString& GetBugReportAddress() const { return FBugReportAddress; }
    // The records site where users sign up; empty: the scheme, host and port of the server address.
    const QString& GetRecordsSiteAddress() const { return FRecordsSiteAddress; }
    // The public page the connection checker first tries; empty: the scheme, host and port of the server
    // address.
    const QString& GetInternetTestSiteAddress() const { return FInternetTestSiteAddress; }
    const QString& GetEPRServerName() const { return FEPRServerName; }
    const QString& GetDemographicServerName() const { return FDemographicServerName; }
    // The record report's paragraph on where help with it is found, followed by the clinic that takes
    // referrals (its name and postal address).
    const QString& GetReportHelpText() const { return FReportHelpText; }
    void SetReportHelpText(const QString& value) { FReportHelpText = value; }
    const QString& GetReferralClinic() const { return FReferralClinic; }
    void SetReferralClinic(const QString& value) { FReferralClinic = value; }
    // The help of "Cannot set as recommended"; unset, the record report's help page.
    QString GetSetAsRecommendedHelpLink() const;
    void SetSetAsRecommendedHelpLink(const QString& value) { FSetAsRecommendedHelpLink = value; }

    // Hands the patient-details file name and the help site to the units that use them.
    void Publish() const;

private:
    bool ConnectDatabase(bool epr);

    TProgramInformation* FStore;
    int FExcelVersion = 1;
    QString FDefaultDirectory;
    QString FFilePrefix;
    bool FRecordsDatabase = false;
    QString Fdbpath;
    bool FReversePrinting = false;
    bool FPrintCompatibility = true;
    QString FUserName;
    QString FUserEmail;
    bool FUse = false;
    bool FEPRConnected = false;
    QString FEPRConnectionString;
    QString FDemographicConnectionString;
    QString FEPRRootPath;
    QString Fpersonaldetailsfilename;
    QString Fwebserviceurl;
    QString Fnotificationregion;
    QString FHelpSiteAddress;
    QString FBugReportAddress;
    QString FRecordsSiteAddress;
    QString FInternetTestSiteAddress;
    QString FEPRServerName;
    QString FDemographicServerName;
    QString FReportHelpText;
    QString FReferralClinic;
    QString FSetAsRecommendedHelpLink;
};

// The EPR interface switch: on at start; the main window's hidden command toggles it.
bool& EPRSwitch();

// The program's store and options: StartProgramSettings loads them at start-up (the analysis options
// first, then the program options); EndProgramSettings saves them in reverse and writes the file.
// Before a start the options hold their defaults over no store.
void StartProgramSettings(const QString& fileName = TProgramInformation::DefaultFileName());
bool EndProgramSettings();
// The same steps one by one, for a start-up that places other objects between them. The store opened
// is the given one (a test's), or one over the file.
void OpenProgramStore(std::unique_ptr<TProgramInformation> store);
void LoadProgramOptions();
void LoadAnalysisOptions();
// Each writes into the store only; CloseProgramStore writes the file and answers whether it could.
void SaveAnalysisOptions();
void CloseProgramOptions();
bool CloseProgramStore();
TProgramInformation* ProgramInformation();
TProgramOptions& ProgramOptions();
