#pragma once
// The dialog of the interpretation settings of a record or of a window that keeps its own.

#include "interpretation.h"
#include "uvornform.h"

#include <QList>

#include <functional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

class TfInterpretationMode : public TVornForm
{
    Q_OBJECT
public:
    explicit TfInterpretationMode(QWidget* parent = nullptr);

    static TfInterpretationMode* GetCachedForm() { return GetCachedInstance<TfInterpretationMode>(); }

    // Copies the settings into the working copy and fills the controls.
    void ShowSettings(const TInterpretationReadOnly& settings);
    // Fills the working copy from the controls and copies it into the settings.
    void StoreSettings(TInterpretation& settings);

    QTabWidget* pcPages;
    QWidget* tsInterpretation;
    QWidget* tsResearch;
    QWidget* tsResearch2;
    QWidget* tsMeasures;
    QWidget* padvancedmode;
    QWidget* pbasicmode;
    QWidget* pbasicmode2;
    QWidget* padvancedmode2;
    QComboBox* cbReadingTypes;
    QCheckBox* cbLinear;
    QCheckBox* cbExcludeReadings;
    QCheckBox* cbDay;
    QCheckBox* cbExcludeRanges;
    QListWidget* clbWorkExposures;
    QCheckBox* cb252;
    QCheckBox* cbWakeBed;
    QSpinBox* neLongOffLength;
    QCheckBox* cbrandomerrorabsolute;
    QDoubleSpinBox* nerandomerrorabsolutelowerrange;
    QDoubleSpinBox* nerandomerrorabsoluteupperrange;
    QDoubleSpinBox* nerandomerrorabsolutesteps;
    QListWidget* clbMeasures;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QPushButton* btnHelp;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A switch with its number and the settings they stand for.
    struct TSwitch {
        QCheckBox* Box;
        QSpinBox* Number;
        std::function<bool(const TInterpretationReadOnly&)> Get;
        std::function<qint32(const TInterpretationReadOnly&)> GetAt;
        std::function<void(TInterpretation&, bool)> Set;
        std::function<void(TInterpretation&, qint32)> SetAt;
    };
    QSpinBox* AddSwitch(QWidget* page, const char* boxName, const QString& caption, const char* numberName,
                        const QString& numberCaption, TSwitch entry);

    TInterpretationContainer FWorking;
    QList<TSwitch> FSwitches;
};
