/*
 * Moves expert opinions between memory, XML and the older keyword text files, and compares,
 * copies, sorts and ranks them in lists. Writing, comparing and plain assignment sit on the
 * read-only opinion, while the editable one adds the two readers and an assignment inside an edit
 * bracket. The editable list holds each opinion in a container, which is filled before it is
 * added. Both Sort methods share one date comparison, so the two kinds of list come out in the
 * same order.
 */
#include "SerixOpinion.h"

#include "FileIO.h"
#include "sxstrings.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"

QString TSerixOpinionReadOnly::GetScoreText() const
{
    return ExpertScoreText(GetScore());
}

// The deleted flag takes no part, so an opinion equals a copy that differs only in being deleted.
// IsEqual passes this rule on to the lists.
bool TSerixOpinionReadOnly::EqualTo(const TSerixOpinionReadOnly& other) const
{
    return GetUsername() == other.GetUsername() && GetOpinion() == other.GetOpinion() &&
           GetScore() == other.GetScore() && GetDate() == other.GetDate();
}

void TSerixOpinionReadOnly::Assign(const TVornAccessListObject& source)
{
    const auto& from = VornCast<TSerixOpinionReadOnly>(&source);
    // Fields are written straight into FData, past the setters; AssignWithEdit puts the edit
    // bracket around this.
    FData->FOpinion = from.GetOpinion();
    FData->FUsername = from.GetUsername();
    FData->FDeleted = from.GetDeleted();
    FData->FDate = from.GetDate();
    FData->FScore = from.GetScore();
}

void TSerixOpinionReadOnly::WriteToXML(TXmlNode& parent) const
{
    TXmlNode* node = parent.NodeNew(QStringLiteral("opinion"));
    // Fields without a value are left out, and ReadFromXML leaves a field alone when its node is
    // absent. The two agree only when reading into a new opinion; the deleted flag is written
    // either way.
    if (GetDate() != 0)
        node->WriteDateTime(QStringLiteral("date"), GetDate());
    if (!GetUsername().isEmpty())
        node->WriteString(QStringLiteral("username"), GetUsername());
    if (GetScore() != esNoScoreEntered)
        node->WriteString(QStringLiteral("score"), GetScoreText());
    if (!GetOpinion().isEmpty())
        node->WriteString(QStringLiteral("opinion"), GetOpinion());
    node->WriteBool(QStringLiteral("deleted"), GetDeleted());
}

void TSerixOpinion::AssignWithEdit(const TSerixOpinionReadOnly& source)
{
    InEditBracket([&] { Assign(source); });
}

void TSerixOpinion::ReadFromXML(const TXmlNode& node)
{
    if (const TXmlNode* n = node.FindNode(QStringLiteral("date")))
        SetDate(n->GetValueAsDateTime());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("username")))
        SetUsername(n->GetValue());
    // The score travels as text, and a text not recognised becomes esNoScoreEntered instead of
    // stopping the load.
    if (const TXmlNode* n = node.FindNode(QStringLiteral("score")))
        SetScore(StringToExpertScore(n->GetValue()));
    if (const TXmlNode* n = node.FindNode(QStringLiteral("opinion")))
        SetOpinion(n->GetValue());
    if (const TXmlNode* n = node.FindNode(QStringLiteral("deleted")))
        SetDeleted(n->GetValueAsBool());
}

namespace
{

int CompareByDate(const TSerixOpinionReadOnly* x, const TSerixOpinionReadOnly* y)
{
    // The difference is reduced to its sign because it may not fit an int: 30 days are
    // 2,592,000,000 ms, above the limit of 2,147,483,647.
    const qint64 order = DateTimeToMSecs(x->GetDate()) - DateTimeToMSecs(y->GetDate());
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

TExpertScore ReadOlderScore(TTextFile& file)
{
    try {
        const qint32 number = ReadInteger(file);
        // Accepts 0 to 6; a 7 gives esNoScoreEntered without reaching the converter. A file
        // exception while reading the number ends the same way, so a bad score does not lose the
        // rest of the opinion.
        if (number >= 0 && number < ExpertScoreCount)
            return SDFCodeToExpertScore(number);
    } catch (const EVornFileException&) {
    }
    return esNoScoreEntered;
}

} // namespace

void TSerixOpinion::ReadFromText(TTextFile& file)
{
    // Keywords may come in any order, and a repeated one overwrites the earlier value. The end of
    // the file also ends the record, keeping what was read so far.
    while (!file.Eof()) {
        const QString keyword = Trim(ReadUpToColon(file, true));
        if (keyword == QLatin1String("ENDOPINIONREC:")) {
            SkipLine(file);
            return;
        }
        if (keyword == QLatin1String("DELETED:")) {
            SetDeleted(ReadKeywordChoice(file, QStringLiteral("Yes"), QStringLiteral("No")));
            SkipLine(file);
        } else if (keyword == QLatin1String("USERNAME:")) {
            SetUsername(Trim(ReadRestOfLine(file)));
        } else if (keyword == QLatin1String("EXPERTSCORE:")) {
            SetScore(ReadOlderScore(file));
            SkipLine(file);
        } else if (keyword == QLatin1String("DATE:")) {
            SetDate(ReadDateTimeField(file));
            SkipLine(file);
        } else if (keyword == QLatin1String("OPINION:")) {
            // The text may run over several lines up to its own marker, which is distinct from the
            // ENDOPINIONREC: that closes the whole record.
            FData->FOpinion = ReadLinesUntil(file, QStringLiteral("ENDOPINION:"));
        } else {
            // An unknown keyword costs only its own line, so records with further fields still
            // load.
            SkipLine(file);
        }
    }
}

bool TSerixOpinionListBaseReadOnly::IsEqual(const TVornAccessListObject* a,
                                            const TVornAccessListObject* b) const
{
    return VornCast<TSerixOpinionReadOnly>(a).EqualTo(VornCast<TSerixOpinionReadOnly>(b));
}

std::unique_ptr<TVornContainerListObject>
TSerixOpinionListBase::CreateCopy(const TVornAccessListObject* item) const
{
    // The copy gets a container of its own, and the caller owns it; the source item is only read.
    auto copy = std::make_unique<TSerixOpinionContainer>();
    copy->GetOpinion()->AssignWithEdit(VornCast<TSerixOpinionReadOnly>(item));
    return copy;
}

TSerixOpinionReadOnly* TSerixOpinionListReadOnly::GetItem(int index) const
{
    TVornAccessListObject* item = TVornSupportsReadOnlyObjectListReadOnly::GetItem(index);
    // A null entry is passed on as null, so callers test the result, as WriteToXML and
    // GetHighestScore do.
    if (!item)
        return nullptr;
    return const_cast<TSerixOpinionReadOnly*>(&VornCast<TSerixOpinionReadOnly>(item));
}

void TSerixOpinionListReadOnly::WriteToXML(TXmlNode& parent) const
{
    // An empty list leaves no "opinions" node at all, which ReadFromXML accepts as a null node.
    if (GetCount() <= 0)
        return;
    TXmlNode* node = parent.NodeNew(QStringLiteral("opinions"));
    for (int i = 0; i < GetCount(); ++i)
        if (const TSerixOpinionReadOnly* opinion = GetItem(i))
            opinion->WriteToXML(*node);
}

bool TSerixOpinionListReadOnly::SameAs(const TSerixOpinionListReadOnly& other) const
{
    return SameItems(other);
}

TExpertScore TSerixOpinionListReadOnly::GetHighestScore() const
{
    TExpertScore result = esNoScoreEntered;
    for (int i = 0; i < GetCount(); ++i) {
        const TSerixOpinionReadOnly* opinion = GetItem(i);
        if (!opinion || opinion->GetDeleted())
            continue;
        // Ranks are compared, not the enumeration values: esNoScoreEntered is the largest value,
        // 6, and would otherwise beat esDefinite at 5. It is also the result when the list is
        // empty or every opinion is deleted.
        if (ExpertScoreRank(opinion->GetScore()) > ExpertScoreRank(result))
            result = opinion->GetScore();
    }
    return result;
}

TSerixOpinionContainer* TSerixOpinionList::GetContainer(int index) const
{
    return CheckedCast<TSerixOpinionContainer>(TVornList::GetContainer(index));
}

void TSerixOpinionList::ReadFromXML(const TXmlNode* node, IProcessUserMessage* processor)
{
    // Without a node the list stays as it was. Reading does not clear it either, so opinions are
    // appended to those already there.
    if (!node)
        return;
    for (int i = 0; i < node->GetNodeCount(); ++i) {
        const TXmlNode* child = node->GetNode(i);
        if (child->GetName() != QLatin1String("opinion") && processor)
            processor->ProcessMessage(
                QString(),
                QStringLiteral("Invalid XML: TSerixOpinionList.ReadFromXML: Invalid node, "
                               "expecting \"opinion\", actual: ") +
                    child->GetName(),
                QString());
        // A new container for each node keeps values of one opinion from showing through where the
        // next lacks a field.
        auto opinion = std::make_unique<TSerixOpinionContainer>();
        opinion->GetOpinion()->ReadFromXML(*child);
        Add(std::move(opinion));
    }
}

void TSerixOpinionList::Sort()
{
    SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
        // The date belongs to the opinion, so each container is unwrapped first. The unchecked
        // casts rely on this list holding only opinion containers.
        return CompareByDate(static_cast<TSerixOpinionReadOnly*>(a->GetReadOnly()),
                             static_cast<TSerixOpinionReadOnly*>(b->GetReadOnly()));
    });
}

TSerixOpinionReadOnly* TSerixOpinionReadOnlyObjectList::GetItem(int index) const
{
    TVornAccessListObject* item = TVornReadOnlyObjectList::GetItem(index);
    if (!item)
        return nullptr;
    return const_cast<TSerixOpinionReadOnly*>(&VornCast<TSerixOpinionReadOnly>(item));
}

void TSerixOpinionReadOnlyObjectList::Sort()
{
    // The entries here are the opinions themselves, with no container to unwrap. Opinions of the
    // same millisecond count as equal, with no second key to order them.
    SortWith([](TVornAccessListObject* a, TVornAccessListObject* b) {
        return CompareByDate(&VornCast<TSerixOpinionReadOnly>(a), &VornCast<TSerixOpinionReadOnly>(b));
    });
}
