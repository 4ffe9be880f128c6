#pragma once
// Work exposures: the named kinds of work against which work periods are analysed, each with its
// included flag and its colour, and the list of them that the interpretation settings own.

#include "sxcolor.h"
#include "vornlists.h"

#include <QString>

class IProcessUserMessage;
class TXmlNode;

class TWorkExposureBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TWorkExposureBase)
public:
    QString FName;
    bool FIncluded = false;
    TColor FColour = 0;
};

class TWorkExposureReadOnly : public TVornAccessListObjectOf<TWorkExposureBase>
{
    SX_VORN_CLASS(TWorkExposureReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;

    QString GetName() const { return FData->FName; }
    bool GetIncluded() const { return FData->FIncluded; }
    TColor GetColour() const { return FData->FColour; }
    // Mode 0: names equal ignoring case; mode 1: also included and colour equal. Another mode raises
    // ESDFException.
    bool EqualTo(const TWorkExposureReadOnly& other, quint8 mode) const;
    void Assign(const TVornAccessListObject& source) override;
};

class TWorkExposure : public TWorkExposureReadOnly
{
    SX_VORN_CLASS(TWorkExposure)
public:
    using TWorkExposureReadOnly::TWorkExposureReadOnly;

    // Each brackets the store even when the value is unchanged.
    void SetName(const QString& value);
    void SetIncluded(bool value);
    void SetColour(TColor value);
};

class TWorkExposureContainer
    : public TVornContainerListObjectOf<TWorkExposureBase, TWorkExposureReadOnly, TWorkExposure>
{
    SX_VORN_CLASS(TWorkExposureContainer)
public:
    TWorkExposureContainer();
    TWorkExposureContainer(const QString& name, TColor colour, bool included);
    explicit TWorkExposureContainer(const TWorkExposureReadOnly& source);
};

class TWorkExposureListBaseReadOnly : public TVornListBaseReadOnly
{
    SX_VORN_CLASS(TWorkExposureListBaseReadOnly)
public:
    using TVornListBaseReadOnly::TVornListBaseReadOnly;

    bool IsEqual(const TVornAccessListObject* a, const TVornAccessListObject* b) const override;
    quint8 GetComparisonMode() const { return FComparisonMode; }
    void SetComparisonMode(quint8 mode) { FComparisonMode = mode; }

private:
    quint8 FComparisonMode = 0;
};

class TWorkExposureListBase : public TVornListBaseCopying<TWorkExposureContainer, TWorkExposureReadOnly>
{
    SX_VORN_CLASS(TWorkExposureListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TWorkExposureListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TWorkExposureListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;

    TWorkExposureReadOnly* GetItem(int index) const override;
    quint8 GetComparisonMode() const;
    void SetComparisonMode(quint8 mode) const;
    using TVornListReadOnly::IndexOf;
    // The first index from `start` whose exposure equals the given one in the current mode; -1 if none.
    int IndexOf(const TWorkExposureReadOnly& exposure, int start = 0) const;
    // As IndexOf in mode 0 (names ignoring case), whatever the current mode.
    int IndexOfName(const QString& name, int start = 0) const;
    // Appends "workexposures" with one "workexposure" per exposure; nothing for an empty list.
    void WriteToXML(TXmlNode& parent) const;
};

class TWorkExposureList : public TVornList
{
    SX_VORN_CLASS(TWorkExposureList)
public:
    using TVornList::TVornList;

    // The editable exposure at an index.
    TWorkExposure* GetItem(int index) const override;
    TWorkExposureListReadOnly* GetListReadOnly() const
    {
        return static_cast<TWorkExposureListReadOnly*>(GetReadOnlyList());
    }
    int IndexOfName(const QString& name, int start = 0) const
    {
        return GetListReadOnly()->IndexOfName(name, start);
    }
    // Appends through the framework's Add (its duplicate rule applies); a list that does not own its
    // items refuses with ESDFException.
    void AddWorkExposure(const QString& name, bool included, TColor colour);
    // By name, ignoring case.
    void Sort() override;
    // Reads the children of a "workexposures" element. With `merge` (pasting) only exposures whose
    // names the list lacks are added, with the cycle colour instead of the one read.
    void ReadFromXML(const TXmlNode& node, bool merge, IProcessUserMessage& processor);
};

class TWorkExposureListContainer
    : public TVornListContainerOf<TWorkExposureListBaseReadOnly, TWorkExposureListBase,
                                  TWorkExposureListReadOnly, TWorkExposureList>
{
    SX_VORN_CLASS(TWorkExposureListContainer)
public:
    TWorkExposureListReadOnly* GetListReadOnly() const { return GetReadOnly(); }
    TWorkExposureList* GetList() const { return GetEditable(); }
};
