#pragma once
// "Open Record from EPR": finds plotted records of the EPR by many criteria, builds a result list by
// combining searches, narrows it by filters that open and analyse each record file, and hands back the
// chosen records' files and EPR record ids.

#include "CachedForms.h"
#include "DeviceServices.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TCalculateSerix2bScore;
class TSpirometryRecordReadOnly;

struct TOpenEPRTexts {
    static QString Caption();
    static QString FilterExplanation1();
    static QString FilterExplanation2();
    static QString CouldNotFilter(const QString& file, const QString& message);
};

// The tests of the filters on a loaded record and its analysis.
struct TEPRShiftCounts {
    int Count[4] = {0, 0, 0, 0}; // rest, day shift, afternoon shift, night shift
    bool Consecutive[4] = {false, false, false, false};
};
struct TEPRWakingLimits {
    bool Use[4] = {false, false, false, false}; // work, day, afternoon, night
    int Hours[4] = {0, 0, 0, 0};
};
// Each reading type of the mask (indexes of TReadingType) has a non-zero value in some reading.
bool EPRRecordHasReadingTypes(const TSpirometryRecordReadOnly& record, const QList<int>& mask);
bool EPRScoreHasReadingsPerDay(const TCalculateSerix2bScore& score, int readings);
bool EPRScoreHasShifts(const TCalculateSerix2bScore& score, const TEPRShiftCounts& counts);
bool EPRScoreHasWakingTimes(const TCalculateSerix2bScore& score, const TEPRWakingLimits& limits);

class TfOpenEPRRecord : public TCachedForm
{
    Q_OBJECT
public:
    // The columns of the result lists.
    enum { colFileName, colRelativePath, colID, colName, colStartDate, colEndDate, colQuality, colCount };
    // The list modes: 1 start a new list, 2 add to it, 3 remove non-matching, 4 remove matching.
    enum { lmNew = 1, lmAdd, lmRemoveNonMatching, lmRemoveMatching };

    explicit TfOpenEPRRecord(QWidget* parent = nullptr);

    // Shows the dialog's first page with an empty list.
    void FormShow();

    // The file-name search with the trimmed name; every row found is selected and collected.
    void SearchByFileName(const QString& fileName);
    const QList<qint32>& GetSelectedRecordIDs() const { return FRecordIDs; }
    const QStringList& GetSelectedFiles() const { return FFiles; }
    void CollectSelected();

    int GetListMode() const;
    void SetListMode(int mode);

    // The page actions ("Go"), by page index.
    bool IsGoEnabled(int page) const;
    void Go(int page);
    // Sorts by a column as a click on its header does.
    void SortByColumn(int column);
    void UpdateActions();

    QTabWidget* pcSearch;
    QLineEdit* edtPID;
    QLineEdit* edtFirstName;
    QLineEdit* edtFamilyName;
    QLineEdit* edtSDF;
    QPlainTextEdit* msdflist;
    QLineEdit* edtCompany;
    QDateEdit* dtpFrom;
    QDateEdit* dtpTo;
    QPlainTextEdit* mpidlist;
    QComboBox* cbDevSet;
    QComboBox* cbPositiveGoldStandard;
    QComboBox* cbNegativeGoldStandard;
    QListWidget* clbReadingTypes;
    QSpinBox* neNumReadings;
    QSpinBox* neShift[4]; // neRest, neDay, neAfternoon, neNight
    QCheckBox* cbConsecutive[4];
    QCheckBox* cbWaking[4]; // Work, Day, Afternoon, Night
    QSpinBox* neWakingHours[4];
    QWidget* pfilter;
    QRadioButton* rbListMode[4];
    QWidget* pfilterexplanation;
    QProgressBar* pbProgress;
    QTreeWidget* lvPatients;
    QTreeWidget* lvNew;
    std::vector<QPushButton*> btnGo;
    QPushButton* btnOpen;
    QPushButton* btnCancel;

    enum TPage {
        pgPID,
        pgName,
        pgOpinion,
        pgSXF,
        pgSXFList,
        pgCompany,
        pgDate,
        pgPIDList,
        pgDevSet,
        pgGolds,
        pgReadings,
        pgNumReadings,
        pgShifts,
        pgWaking,
        pgCount
    };

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void FillCombos();
    void PageChanged();
    void RunSearch(const QString& join, const QString& condition, const QVariantList& values,
                   const QString& order, int mode, QTreeWidget* target);
    void RunListSearch(QPlainTextEdit* memo, const QString& column);
    void Combine(QTreeWidget* source, int mode, QTreeWidget* target);
    void RunFilter(const std::function<bool(const TSpirometryRecordReadOnly&, bool loaded)>& test,
                   bool analyse, const std::function<bool(const TCalculateSerix2bScore&)>& scoreTest);
    QString RecordFile(const QTreeWidgetItem* item) const;
    void OpenClick();

    QList<qint32> FRecordIDs;
    QStringList FFiles;
    int FSortColumn = colID;
    QList<int> FReadingMask;
};

// Puts the chosen records' files and ids into the lists; false when the user cancelled.
bool ExecuteOpenEPRRecord(QWidget* owner, QStringList& files, QList<qint32>& recordIDs);

class TOpenEPRRecordDialogs : public IfOpenEPRRecord
{
public:
    bool Execute(QWidget* owner, QStringList& files, QList<qint32>& recordIDs) override
    {
        return ExecuteOpenEPRRecord(owner, files, recordIDs);
    }
};
