/*
 * Copies the analysis options between TSerixOptions and the settings store. Loading starts from
 * the defaults and lays each stored value over them through ReadYesNo, ReadNumber or a guarded
 * read of its own, so one bad value affects only itself. Saving writes the same value names under
 * the same keys, as text that the loader converts back, so a name or format changed in one
 * function must change in the other. The pick lists are stored as one subkey per list instead of
 * fixed names.
 */
#include "SerixConstantsSaveRegistry.h"

#include "SXCom.h"
#include "SerixConstants.h"
#include "sxstringlist.h"
#include "sxstrings.h"

namespace
{

const QString KeyAnalysis = QStringLiteral("Options\\Analysis");
const QString KeyOptions = QStringLiteral("Options");
const QString KeyPickLists = QStringLiteral("Options\\KeyNameValues");

// The assignment is the last step, so a read or conversion that raises leaves the field at the
// value the caller put there.
void ReadYesNo(TProgramInformation& store, const QString& name, bool& field)
{
    GuardedRead([&] { field = StrToYesNo(store.ReadString(KeyAnalysis, name, QString())); });
}

// T picks the conversion: a floating-point type is parsed as long double and narrowed to T,
// anything else is parsed as qint32. The setter is called only after the text has converted, so an
// absent or malformed number never reaches the options.
template <class T, class Set> void ReadNumber(TProgramInformation& store, const QString& name, Set&& set)
{
    GuardedRead([&] {
        const QString text = store.ReadString(KeyAnalysis, name, QString());
        if constexpr (std::is_floating_point_v<T>) {
            long double value = 0;
            if (TryStrToFloat(text, value))
                set(static_cast<T>(value));
        } else {
            qint32 value = 0;
            if (TryStrToInt(text, value))
                set(value);
        }
    });
}

} // namespace

void LoadSerixOptions(TProgramInformation& store, TSerixOptions& options)
{
    // This has to come before the reads; run later, it would replace the stored values with the
    // defaults.
    options.SetDefaults();
    // The flag is seeded with the current option because the setter below runs whether or not the
    // read succeeded; after a failed read it simply puts the default back.
    bool flag = options.GetHideComplexScores();
    ReadYesNo(store, QStringLiteral("HideComplexScores"), flag);
    options.SetHideComplexScores(flag);
    flag = options.GetHideHourlyErrorBars();
    ReadYesNo(store, QStringLiteral("HideHourlyErrorBars"), flag);
    options.SetHideHourlyErrorBars(flag);
    // No seed is needed for the numbers, since the setter is not called at all when there is
    // nothing usable to set.
    ReadNumber<Single>(store, QStringLiteral("SerialPlotCentimetresPerDay"),
                       [&](Single v) { options.SetSerialPlotCentimetresPerDay(v); });
    ReadNumber<Single>(store, QStringLiteral("SerialPlotCentimetresPerReadingInterval"),
                       [&](Single v) { options.SetSerialPlotCentimetresPerReadingInterval(v); });
    ReadNumber<qint32>(store, QStringLiteral("SerialPlotDaysPerScreen"),
                       [&](qint32 v) { options.SetSerialPlotDaysPerScreen(v); });
    ReadNumber<qint32>(store, QStringLiteral("SerialPlotDaysPerPage"),
                       [&](qint32 v) { options.SetSerialPlotDaysPerPage(v); });
    ReadNumber<qint32>(store, QStringLiteral("SerialPlotGraphsPerPage"),
                       [&](qint32 v) { options.SetSerialPlotGraphsPerPage(v); });
    flag = options.GetSerialPlotUsePageScaling();
    ReadYesNo(store, QStringLiteral("SerialPlotUsePageScaling"), flag);
    options.SetSerialPlotUsePageScaling(flag);
    // The mode lies directly under the Options key, not under Analysis with the rest. Empty text
    // is skipped so that an absent entry leaves the default mode instead of being converted.
    GuardedRead([&] {
        const QString mode = store.ReadString(KeyOptions, QStringLiteral("UIMode"), QString());
        if (!mode.isEmpty())
            options.SetUIMode(StringToUserInterfaceMode(mode));
    });

    TStringList names;
    GuardedRead([&] { store.GetKeyNames(KeyPickLists, names); });
    // Each subkey name is the name of one pick list. A list named Site is read from
    // Options\KeyNameValues\Site, which holds its restrict entry and a further subkey with its
    // values. When no names were found, no list is added.
    for (int i = 0; i < names.GetCount(); ++i) {
        auto list = std::make_unique<TKeyNameValues>();
        const QString key = KeyPickLists + u'\\' + names.GetString(i);
        list->SetName(names.GetString(i));
        GuardedRead([&] { list->SetRestrict(store.ReadBool(key, QStringLiteral("restrict"), false)); });
        TStringList values;
        // The list's values are the names of the entries under this subkey; the data of those
        // entries is not read.
        GuardedRead([&] { store.GetValueNames(key + QStringLiteral("\\values"), values); });
        list->SetValues(values);
        // The options own the list from here on, and the local pointer is null afterwards.
        options.GetKeyNameValues().Add(std::move(list));
    }
}

void SaveSerixOptions(TProgramInformation& store, TSerixOptions& options)
{
    store.WriteString(KeyAnalysis, QStringLiteral("HideComplexScores"),
                      YesNoToStr(options.GetHideComplexScores()));
    store.WriteString(KeyAnalysis, QStringLiteral("HideHourlyErrorBars"),
                      YesNoToStr(options.GetHideHourlyErrorBars()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotCentimetresPerDay"),
                      FloatToStr(options.GetSerialPlotCentimetresPerDay()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotCentimetresPerReadingInterval"),
                      FloatToStr(options.GetSerialPlotCentimetresPerReadingInterval()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotDaysPerScreen"),
                      QString::number(options.GetSerialPlotDaysPerScreen()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotDaysPerPage"),
                      QString::number(options.GetSerialPlotDaysPerPage()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotGraphsPerPage"),
                      QString::number(options.GetSerialPlotGraphsPerPage()));
    store.WriteString(KeyAnalysis, QStringLiteral("SerialPlotUsePageScaling"),
                      YesNoToStr(options.GetSerialPlotUsePageScaling()));
    // The stored mode takes effect, so it is saved as it is.
    store.WriteString(KeyOptions, QStringLiteral("UIMode"), UserInterfaceModeToString(options.GetUIMode()));

    // This must run before the loop, as it removes the whole branch that the loop then fills.
    store.DeletePath(KeyPickLists);
    const TKeyNameValuesList& lists = options.GetKeyNameValues();
    for (int i = 0; i < lists.GetCount(); ++i) {
        const TKeyNameValues* list = lists.GetItem(i);
        const QString key = KeyPickLists + u'\\' + list->GetName();
        // Written for a list without values as well, so that an empty list still has a key for the
        // next load to find.
        store.WriteBool(key, QStringLiteral("restrict"), list->GetRestrict());
        // The value goes in as the entry's name with empty data, the form in which
        // LoadSerixOptions collects it through GetValueNames.
        for (int v = 0; v < list->GetValueCount(); ++v)
            store.WriteString(key + QStringLiteral("\\values"), list->GetValue(v), QString());
    }
}
