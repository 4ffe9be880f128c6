/*
 * Reads the XML answers of the meter program and acts on the name of the root element. Both
 * readers load through LoadMwdExchangeFile, which reports a failure itself. Readings go into the
 * record, while results and messages leave through the callbacks in the state, which also carries
 * EarliestTime. That time is not reset here, so it runs on over several files read with the same
 * state.
 */
#include "mwdexchange.h"

#include "SerixConstants.h"
#include "miniwrightdigitalfiles.h"
#include "sxexceptions.h"
#include "sxstrings.h"
#include "uspirometryrecord.h"
#include "uspirometrytimeline.h"
#include "xmldocument.h"

QString TMwdTexts::CannotRead()
{
    return QStringLiteral("Cannot communiate with Mini Wright Digital: Unable to read file ");
}
QString TMwdTexts::NoValues()
{
    return QStringLiteral("No values found, cannot not import reading");
}
QString TMwdTexts::InvalidDateTime()
{
    return QStringLiteral("Invalid date time found, cannot import reading: ");
}
QString TMwdTexts::Loaded()
{
    return QStringLiteral("Loaded Spirometry Reading: ");
}
QString TMwdTexts::Converted()
{
    return QStringLiteral(" records converted out of ");
}

namespace
{
// The element's number; 0 when it is missing or no number.
float ValueOf(const TXmlNode& reading, const char* name)
{
    const TXmlNode* node = reading.FindNode(name);
    float value = 0;
    // Zero stands for "no value", so a reading with only one of its two measures can still be
    // used.
    if (!node || !TryReadMeterValue(node->GetValue(), value))
        return 0;
    return value;
}

void Show(TMwdReadState& state, const QString& text)
{
    // The callback is optional; calling an empty std::function would throw.
    if (state.ShowMessage)
        state.ShowMessage(text);
}

void AddResult(TMwdReadState& state, const QString& text)
{
    if (state.AddResult)
        state.AddResult(text);
}
} // namespace

bool LoadMwdExchangeFile(const QString& fileName, TXmlDocument& document, TMwdReadState& state)
{
    try {
        document.LoadFromFile(fileName);
        return true;
    } catch (const Exception&) {
        document.Clear();
        Show(state, TMwdTexts::CannotRead() + QLatin1Char('"') + fileName + QLatin1Char('"'));
        return false;
    }
}

void ReadMeterProgramReadings(const QString& fileName, TSpirometryRecord& record, TMwdReadState& state)
{
    TXmlDocument document;
    // The answer is not needed here: without a root the loop is skipped, and the closing message
    // gives 0 out of 0.
    LoadMwdExchangeFile(fileName, document, state);
    const TXmlNode* root = document.GetRoot();
    if (root && root->GetName() == QLatin1String("Error")) {
        Show(state, root->GetValue());
        return;
    }
    int count = 0;
    int loaded = 0;
    for (int i = 0; root && i < root->GetNodeCount(); ++i) {
        const TXmlNode& reading = *root->GetNode(i);
        if (reading.GetName() != QLatin1String("Reading"))
            continue;
        // Counts from 1 and includes readings that are rejected below, so the number shown is the
        // position among the file's "Reading" elements.
        const int n = ++count;
        const float pef = ValueOf(reading, "pef");
        const float fev1 = ValueOf(reading, "fev1");
        // A single zero is accepted and stored as 0; only a reading without both values is passed
        // over.
        if (pef == 0 && fev1 == 0) {
            AddResult(state, TMwdTexts::NoValues());
            continue;
        }
        const TXmlNode* dateAndTime = reading.FindNode("dateandtime");
        const QString text = dateAndTime ? dateAndTime->GetValue() : QString();
        TDateTime time;
        if (!TryReadDateAndTime(text, time)) {
            AddResult(state, TMwdTexts::InvalidDateTime() + text);
            continue;
        }
        if (record.GetTimeline()->IndexOfDateTime(time) < 0) {
            record.AddReading(time, {rtPEF, rtFEV1}, {pef, fev1});
            ++loaded;
            AddResult(state, TMwdTexts::Loaded() + IntToStr(n));
        } else {
            AddResult(state, QStringLiteral("Reading ") + IntToStr(n) +
                                 QStringLiteral(" already exists at ") + DateTimeToText(time) +
                                 QStringLiteral(", skipping this reading."));
        }
        // Rejected readings have already left the loop. The 0 means "not set yet", so the first
        // usable time replaces it.
        if (state.EarliestTime == 0 || state.EarliestTime > time)
            state.EarliestTime = time;
    }
    Show(state, IntToStr(loaded) + TMwdTexts::Converted() + IntToStr(count));
}

void ReadMeterProgramMessages(const QString& fileName, TMwdReadState& state)
{
    TXmlDocument document;
    if (!LoadMwdExchangeFile(fileName, document, state))
        return;
    const TXmlNode* root = document.GetRoot();
    // A root of another name, or none, ends without a message.
    if (root && (root->GetName() == QLatin1String("Error") || root->GetName() == QLatin1String("Message")))
        Show(state, root->GetValue());
}
