#pragma once
// "Supplemental Information": one name and value, offering the pick lists; a restricted pick list
// allows only its values.

#include "CachedForms.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QPushButton;
class TKeyNameValuesList;

struct TSupplementalInfoTexts {
    static QString Caption();
    static QString NoName();
    static QString NamePresent();
};

class TfSupplementalInfo : public TCachedForm
{
    Q_OBJECT
public:
    explicit TfSupplementalInfo(QWidget* parent = nullptr);

    // The caller's pick lists (borrowed until the dialog closes) and the names already present.
    void SetPickLists(const TKeyNameValuesList* pickLists) { FPickLists = pickLists; }
    void SetPresentNames(const QStringList& names) { FPresentNames = names; }
    void SetName(const QString& name);
    void SetValue(const QString& value);
    QString GetName() const;
    QString GetValue() const;

    // The showing step: the names of every pick list, then the name change.
    void FormShow();
    void NameChanged();
    // OK: refused with a message for an empty name or another name already present.
    void OKClick();
    bool IsValueRestricted() const;

    void reject() override;

    QComboBox* cbName;
    QComboBox* cbValue;
    QPushButton* btnOK;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void MakeValueFree();

    const TKeyNameValuesList* FPickLists = nullptr;
    QStringList FPresentNames;
    QString FOpenedName;
    bool FRestricted = false;
    bool FFilling = false;
};
