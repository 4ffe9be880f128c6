// Comments and opinions of a record.
#include "SerixComment.h"
#include "SerixOpinion.h"

#include "FileIO.h"
#include "sxformat.h"
#include "uiusermessageprocessor.h"
#include "xmldocument.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace
{

struct Messages : TProcessUserMessage {
    QStringList texts;
    void ProcessMessage(const QString&, const QString& text, const QString&) override { texts << text; }
};

// A date counts whole days and a time is a fraction of a day, so the two can be added: At(5, 12)
// is 5 March plus 0.5. All moments lie in March 2008, which keeps day numbers comparable across
// the tests.
TDateTime At(int day, int hour, int minute = 0)
{
    return EncodeDate(2008, 3, day) + EncodeTime(hour, minute, 0, 0);
}

std::unique_ptr<TSerixCommentContainer> Comment(TDateTime start, TDateTime end, bool exclude,
                                                bool deleted = false, const QString& text = QString())
{
    // The constructor takes deleted before exclude, the helper the other way round. Both are bool,
    // so the compiler would accept a swap without a word.
    return std::make_unique<TSerixCommentContainer>(start, end, "user", text, deleted, exclude);
}

std::unique_ptr<TSerixOpinionContainer> Opinion(TExpertScore score, bool deleted = false)
{
    auto opinion = std::make_unique<TSerixOpinionContainer>();
    opinion->GetOpinion()->SetScore(score);
    opinion->GetOpinion()->SetDeleted(deleted);
    return opinion;
}

std::unique_ptr<TXmlNode> Parse(const QString& xml)
{
    TXmlDocument doc;
    doc.LoadFromString(xml);
    return doc.GetRoot()->Clone();
}

// The declaration is 38 characters long and the compact layout puts no line break after it, so the
// rest starts at the root element. The node is cloned because the document takes over the root it
// is given.
QString Compact(const TXmlNode& node)
{
    TXmlDocument doc;
    doc.SetRoot(node.Clone());
    return doc.WriteToString(TXmlLayout::Compact).mid(38); // without the declaration
}

// A day file's text opened for reading, positioned after the block's opening line.
class DayFile
{
public:
    explicit DayFile(const QByteArray& text)
    {
        const QString name = FDir.filePath("day.dif");
        QFile out(name);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text);
        // Closing writes out what QFile still buffers; the reader opens the same file by name
        // right after and would otherwise find it short or empty.
        out.close();
        FFile.OpenForReading(name);
    }
    TTextFile& File() { return FFile; }

private:
    // Members are destroyed in reverse order, so the reader goes before the directory is removed.
    // Keep FDir above FFile.
    QTemporaryDir FDir;
    TTextFile FFile;
};

} // namespace

TEST(SerixOpinion, WritesOnlyWhatIsSet)
{
    TXmlNode parent("demographic");
    // Neither date nor score is set, and both elements are left out, while the deleted flag is
    // written even when false. The text goes into an opinion element inside the element of the
    // same name.
    auto bare = std::make_unique<TSerixOpinionContainer>();
    bare->GetOpinion()->SetUsername("dr b");
    bare->GetOpinion()->SetOpinion("unclear");
    bare->GetOpinionReadOnly()->WriteToXML(parent);
    EXPECT_EQ(Compact(parent), "<demographic><opinion><username>dr b</username><opinion>unclear</opinion>"
                               "<deleted>false</deleted></opinion></demographic>");

    TSerixOpinionListContainer list;
    TXmlNode empty("demographic");
    list.GetListReadOnly()->WriteToXML(empty);
    EXPECT_EQ(empty.GetNodeCount(), 0);

    auto full = Opinion(esProbable, true);
    // The time is written as it stands, with no shift for a time zone: 10:30 becomes
    // T10:30:00.000Z.
    full->GetOpinion()->SetDate(At(5, 10, 30));
    full->GetOpinion()->SetUsername("u");
    // An XML parser turns a plain CR LF into LF, so the CR has to be written as &#13; for the text
    // to come back unchanged.
    full->GetOpinion()->SetOpinion("line 1\r\nline 2");
    list.GetList()->Add(std::move(full));
    TXmlNode written("demographic");
    list.GetListReadOnly()->WriteToXML(written);
    EXPECT_EQ(Compact(written), "<demographic><opinions><opinion><date>2008-03-05T10:30:00.000Z</date>"
                                "<username>u</username><score>Probable occupational asthma</score>"
                                "<opinion>line 1&#13;\nline 2</opinion><deleted>true</deleted></opinion>"
                                "</opinions></demographic>");

    // Through a document and back, the CR LF of the text included.
    TXmlDocument doc;
    doc.SetRoot(written.Clone());
    TXmlDocument reread;
    // The readable layout is used here, so the round trip also shows that its layout leaves the
    // texts as they were.
    reread.LoadFromBytes(doc.WriteToBytes(TXmlLayout::Readable));
    TSerixOpinionListContainer read;
    Messages messages;
    read.GetList()->ReadFromXML(reread.GetRoot()->FindNode("opinions"), &messages);
    EXPECT_TRUE(messages.texts.isEmpty());
    ASSERT_TRUE(read.GetListReadOnly()->SameAs(*list.GetListReadOnly()));
    // Checked by itself because the comparison of opinions leaves the deleted flag out and would
    // not notice its loss.
    EXPECT_TRUE(read.GetListReadOnly()->GetItem(0)->GetDeleted());
}

TEST(SerixOpinion, ReadsScoreTextsOfEitherTable)
{
    // Two different texts lead to esNoEvidence, and the lower-case "probable" shows that case does
    // not matter. An unknown text raises nothing and gives esNoScoreEntered.
    const struct {
        QString text;
        TExpertScore score;
    } cases[] = {
        {"Occupational asthma unlikely", esNoEvidence},
        {"No evidence of occupational asthma on this record", esNoEvidence},
        {"probable occupational asthma", esProbable},
        {"Occupational asthma not definite but record inadequate to exclude it", esUnlikely},
        {"Quite likely", esNoScoreEntered},
    };
    for (const auto& c : cases) {
        TSerixOpinionContainer opinion;
        // Starts from a score that no case expects, so a read that left the field alone would
        // fail, for the unknown text too.
        opinion.GetOpinion()->SetScore(esDefinite);
        opinion.GetOpinion()->ReadFromXML(*Parse("<opinion><SCORE>" + c.text + "</SCORE></opinion>"));
        EXPECT_EQ(opinion.GetOpinionReadOnly()->GetScore(), c.score) << c.text.toStdString();
    }

    // Absent children leave the fields as they are.
    TSerixOpinionContainer kept;
    kept.GetOpinion()->SetUsername("u");
    kept.GetOpinion()->SetDate(At(1, 9));
    // A bare "Y" counts as true here.
    kept.GetOpinion()->ReadFromXML(*Parse("<opinion><deleted>Y</deleted></opinion>"));
    EXPECT_EQ(kept.GetOpinionReadOnly()->GetUsername(), "u");
    EXPECT_EQ(kept.GetOpinionReadOnly()->GetDate(), At(1, 9));
    EXPECT_TRUE(kept.GetOpinionReadOnly()->GetDeleted());
}

TEST(SerixOpinion, HighestScoreByRankLeavingOutDeleted)
{
    // A deleted opinion takes no part: esDefinite deleted beside esUnlikely gives esUnlikely. A
    // list with nothing but deleted opinions answers like an empty one, esNoScoreEntered. That
    // value ranks below esInadequate, so an opinion without a score never hides one that has it.
    const struct {
        std::vector<std::pair<TExpertScore, bool>> opinions; // score, deleted
        TExpertScore highest;
    } cases[] = {
        {{{esFiftyPercent, false}, {esInadequate, false}, {esNoScoreEntered, false}}, esFiftyPercent},
        {{{esInadequate, false}, {esNoScoreEntered, false}}, esInadequate},
        {{}, esNoScoreEntered},
        {{{esDefinite, true}, {esUnlikely, false}}, esUnlikely},
        {{{esDefinite, true}}, esNoScoreEntered},
        {{{esProbable, false}, {esFiftyPercent, false}, {esDefinite, false}}, esDefinite},
    };
    for (const auto& c : cases) {
        TSerixOpinionListContainer list;
        for (const auto& [score, deleted] : c.opinions)
            list.GetList()->Add(Opinion(score, deleted));
        EXPECT_EQ(list.GetListReadOnly()->GetHighestScore(), c.highest) << c.opinions.size();
    }
}

TEST(SerixOpinion, EqualityLeavesOutTheDeletedFlag)
{
    auto a = Opinion(esDefinite);
    auto b = Opinion(esDefinite, true);
    EXPECT_TRUE(a->GetOpinionReadOnly()->EqualTo(*b->GetOpinionReadOnly()));
    // With the deleted flags still different, the date alone now makes the two unequal.
    b->GetOpinion()->SetDate(1);
    EXPECT_FALSE(a->GetOpinionReadOnly()->EqualTo(*b->GetOpinionReadOnly()));

    // The list's copy of an item keeps every field, the deleted flag too.
    TSerixOpinionListContainer source, target;
    // The list takes b over, so b is empty from here on and the checks go through the lists.
    source.GetList()->Add(std::move(b));
    target.GetList()->Assign(*source.GetListReadOnly());
    ASSERT_EQ(target.GetCount(), 1);
    EXPECT_TRUE(target.GetListReadOnly()->GetItem(0)->GetDeleted());
    EXPECT_EQ(target.GetListReadOnly()->GetItem(0)->GetDate(), 1);
}

TEST(SerixOpinion, ReadsOlderFileBlocks)
{
    // Just the first word after the key counts, so "5 ignored" is 5. A number outside the table,
    // such as 9 or -1, and a word that is no number all give esNoScoreEntered instead of an error.
    const struct {
        const char* score;
        TExpertScore expected;
    } scores[] = {{"5", esFiftyPercent},   {"3", esProbable},       {"0", esInadequate},
                  {"9", esNoScoreEntered}, {"x", esNoScoreEntered}, {"-1", esNoScoreEntered}};
    for (const auto& s : scores) {
        DayFile day(QByteArray("EXPERTSCORE: ") + s.score + " ignored\r\nENDOPINIONREC:\r\n");
        TSerixOpinionContainer opinion;
        opinion.GetOpinion()->ReadFromText(day.File());
        EXPECT_EQ(opinion.GetOpinionReadOnly()->GetScore(), s.expected) << s.score;
    }

    // Keys come in no fixed order and the unknown SOMETHING line is skipped. The flag and the date
    // ignore words after their value, while the username takes the whole line, trimmed. The
    // opinion runs over several lines up to ENDOPINION:, which may end a line of text; the blank
    // line and the indent are dropped, leaving "first line" and "second line" joined by CR LF.
    DayFile day("DELETED: yes rest\r\n"
                "USERNAME:   Dr Who  \r\n"
                "SOMETHING: else\r\n"
                "DATE: 05/03/2008 10:30:00 x\r\n"
                "OPINION: first line\r\n"
                "\r\n"
                "  second line ENDOPINION:\r\n"
                "ENDOPINIONREC:\r\n"
                "NEXT:\r\n");
    TSerixOpinionContainer opinion;
    opinion.GetOpinion()->ReadFromText(day.File());
    const TSerixOpinionReadOnly* o = opinion.GetOpinionReadOnly();
    EXPECT_TRUE(o->GetDeleted());
    EXPECT_EQ(o->GetUsername(), "Dr Who");
    EXPECT_EQ(o->GetDate(), At(5, 10, 30));
    EXPECT_EQ(o->GetOpinion(), "first line\r\nsecond line");
    EXPECT_EQ(o->GetScore(), esNoScoreEntered);
    // The reader must stop right behind ENDOPINIONREC:, because the next block in a day file
    // starts on the following line.
    EXPECT_EQ(ReadRestOfLine(day.File()), "NEXT:") << "the block ends with its end line";
}

TEST(SerixComment, WritesAndReadsTheElement)
{
    TSerixCommentListContainer list;
    // A comment with nothing set writes neither dates, username nor text, but both flags are
    // written even when false.
    list.GetList()->Add(std::make_unique<TSerixCommentContainer>());
    list.GetList()->Add(
        std::make_unique<TSerixCommentContainer>(At(5, 10), At(6, 12, 15), "u", "a\r\nb", true, true));
    TXmlNode parent("demographic");
    list.GetListReadOnly()->WriteToXML(parent);
    EXPECT_EQ(Compact(parent),
              "<demographic><comments>"
              "<comment><deleted>false</deleted><excludereadings>false</excludereadings></comment>"
              "<comment><startdate>2008-03-05T10:00:00.000Z</startdate>"
              "<enddate>2008-03-06T12:15:00.000Z</enddate><username>u</username>"
              "<comment>a&#13;\nb</comment><deleted>true</deleted>"
              "<excludereadings>true</excludereadings></comment></comments></demographic>");

    TXmlDocument doc;
    doc.SetRoot(parent.Clone());
    TXmlDocument reread;
    reread.LoadFromBytes(doc.WriteToBytes(TXmlLayout::Readable));
    TSerixCommentListContainer read;
    read.GetList()->ReadFromXML(reread.GetRoot()->FindNode("comments"), nullptr);
    EXPECT_TRUE(read.GetListReadOnly()->SameAs(*list.GetListReadOnly()));

    // The deleted flag counts in the comparison.
    read.GetList()->GetComment(1)->SetDeleted(false);
    EXPECT_FALSE(read.GetListReadOnly()->SameAs(*list.GetListReadOnly()));
}

TEST(SerixComment, ReadingAListReportsAndKeepsWrongChildren)
{
    TSerixCommentListContainer list;
    Messages messages;
    // A null node, as when a record has no comments element, is accepted: the list stays empty and
    // no message is added, which the exact list of messages below confirms.
    list.GetList()->ReadFromXML(nullptr, &messages);
    EXPECT_EQ(list.GetCount(), 0);

    // Unlike the list of agents, this one reports the wrong child and still reads it as a comment,
    // so note yields an item with username x and the count is 2.
    list.GetList()->ReadFromXML(
        Parse(
            "<comments><note><username>x</username></note><comment><comment>c</comment></comment></comments>")
            .get(),
        &messages);
    EXPECT_EQ(
        messages.texts,
        QStringList{
            "Invalid XML: TSerixCommentList.ReadFromXML: Invalid node, expecting \"comment\", actual: note"});
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.GetListReadOnly()->GetItem(0)->GetUsername(), "x");
    EXPECT_EQ(list.GetListReadOnly()->GetItem(1)->GetComment(), "c");

    TSerixOpinionListContainer opinions;
    opinions.GetList()->ReadFromXML(Parse("<opinions><comment/></opinions>").get(), &messages);
    // The receiver still holds the message about note, so the newest one is looked at.
    EXPECT_EQ(
        messages.texts.last(),
        "Invalid XML: TSerixOpinionList.ReadFromXML: Invalid node, expecting \"opinion\", actual: comment");
    EXPECT_EQ(opinions.GetCount(), 1);
}

TEST(SerixComment, ExcludedRangeWithOneComment)
{
    TSerixCommentListContainer list;
    list.GetList()->Add(Comment(At(5, 10), At(5, 12), true));
    const TSerixCommentListReadOnly* view = list.GetListReadOnly();
    // Both ends of the range belong to it: 10:00 and 12:00 are excluded. A time past the end,
    // 12:01, moves the cursor to 1, and from there even 11:00 is no longer found. One cursor
    // therefore serves times in ascending order; going back needs a new one set to 0.
    const struct {
        TDateTime t;
        int cursorBefore;
        bool excluded;
        int cursorAfter;
    } cases[] = {
        {At(5, 10), 0, true, 0},     {At(5, 12), 0, true, 0}, {At(5, 12, 1), 0, false, 1},
        {At(5, 9, 59), 0, false, 0}, {At(5, 11), 0, true, 0}, {At(5, 11), 1, false, 1},
    };
    for (const auto& c : cases) {
        int cursor = c.cursorBefore;
        EXPECT_EQ(view->IsInExcludedRange(cursor, c.t), c.excluded)
            << FormatDateTime("hh:nn", c.t).toStdString();
        EXPECT_EQ(cursor, c.cursorAfter);
    }
}

TEST(SerixComment, ExcludedRangesInAnyOrderOfTheList)
{
    // One pass in time order over readings every six hours, as the interpreter asks.
    const auto excludedHours = [](const TSerixCommentListReadOnly& comments) {
        QStringList excluded;
        // One cursor lasts through all 80 calls, so whatever a call steps over is lost to the
        // later ones. This is what makes the order of the comments matter in the cases below.
        int cursor = 0;
        for (int day = 1; day <= 20; ++day)
            for (int hour = 0; hour < 24; hour += 6)
                if (comments.IsInExcludedRange(cursor, At(day, hour)))
                    excluded << QString("%1/%2").arg(day).arg(hour);
        return excluded;
    };
    // Both ends count, so the range from 2/0 to 3/0 covers five readings at six-hour steps, and
    // 15/12 to 16/0 covers three.
    const QStringList week1 = {"2/0", "2/6", "2/12", "2/18", "3/0"};
    const QStringList week3 = {"15/12", "15/18", "16/0"};

    const struct {
        const char* name;
        std::function<void(TSerixCommentList&)> fill;
        QStringList expected;
    } cases[] = {
        {"in order",
         [](TSerixCommentList& l) {
             l.Add(Comment(At(2, 0), At(3, 0), true));
             l.Add(Comment(At(15, 12), At(16, 0), true));
         },
         week1 + week3},
        {"added out of order",
         [](TSerixCommentList& l) {
             // The later range stands first in the list. Going by list order, the cursor would
             // have to pass it before reaching the range of day 2; the result must be the same as
             // in order.
             l.Add(Comment(At(15, 12), At(16, 0), true));
             l.Add(Comment(At(2, 0), At(3, 0), true));
         },
         week1 + week3},
        {"non-excluding comments stepped over",
         [](TSerixCommentList& l) {
             // This comment spans nearly the whole period and starts first, but it does not
             // exclude, so it must neither exclude readings nor hold up the two ranges behind it.
             l.Add(Comment(At(1, 0), At(20, 0), false));
             l.Add(Comment(At(15, 12), At(16, 0), true));
             l.Add(Comment(At(2, 0), At(3, 0), true));
         },
         week1 + week3},
        {"deleted comments exclude nothing",
         [](TSerixCommentList& l) {
             l.Add(Comment(At(1, 0), At(20, 0), true, true));
             l.Add(Comment(At(15, 12), At(16, 0), true));
         },
         week3},
        {"overlapping ranges",
         [](TSerixCommentList& l) {
             // A range of a single moment lies inside a longer one. Once 2/6 is past, the longer
             // range must still exclude 2/12, 2/18 and 3/0.
             l.Add(Comment(At(2, 6), At(2, 6), true));
             l.Add(Comment(At(2, 0), At(3, 0), true));
         },
         week1},
        {"none", [](TSerixCommentList&) {}, {}},
    };
    for (const auto& c : cases) {
        TSerixCommentListContainer list;
        c.fill(*list.GetList());
        EXPECT_EQ(excludedHours(*list.GetListReadOnly()), c.expected) << c.name;
    }
}

TEST(SerixComment, TextsAndExclusionLeaveOutDeletedComments)
{
    // A deleted comment leaves no trace in the text, so a and c are joined by one CR LF. An empty
    // comment that is not deleted keeps its line, which gives two in a row. A deleted excluding
    // comment does not count as excluding either.
    const struct {
        std::vector<std::tuple<bool, bool, const char*>> comments; // exclude, deleted, text
        bool hasExcluding;
        QString text;
    } cases[] = {
        {{}, false, ""},
        {{{false, false, "a"}, {true, true, "b"}, {false, false, "c"}}, false, "a\r\nc"},
        {{{false, false, "a"}, {true, false, ""}, {false, false, "c"}}, true, "a\r\n\r\nc"},
        {{{true, true, "gone"}}, false, ""},
    };
    for (const auto& c : cases) {
        TSerixCommentListContainer list;
        for (const auto& [exclude, deleted, text] : c.comments)
            list.GetList()->Add(Comment(1, 2, exclude, deleted, text));
        EXPECT_EQ(list.GetListReadOnly()->HasExcludingComments(), c.hasExcluding);
        EXPECT_EQ(list.GetListReadOnly()->GetCommentsText(), c.text);
    }
}

TEST(SerixComment, ReadsOlderFileBlocks)
{
    // Flags are read in any case and the word after the start date is ignored. As with opinions,
    // the closing key of the text may share its line with the last words.
    DayFile day("STARTDATE: 05/03/2008 10:00:00 rest\r\n"
                "ENDDATE: 06/03/2008 12:15:30\r\n"
                "DELETED: No\r\n"
                "EXCLUDED: YES\r\n"
                "UNKNOWN: skipped line\r\n"
                "USERNAME: nurse \r\n"
                "COMMENT: off sick\r\n"
                "with flu ENDCOMMENT:\r\n"
                "ENDCOMMENTREC:\r\n"
                "OPINIONREC:\r\n");
    TSerixCommentContainer comment;
    comment.GetComment()->ReadFromText(day.File());
    const TSerixCommentReadOnly* c = comment.GetCommentReadOnly();
    EXPECT_EQ(c->GetStartDate(), At(5, 10));
    // At goes down to minutes, so the 30 seconds are added as a further fraction of a day.
    EXPECT_EQ(c->GetEndDate(), At(6, 12, 15) + EncodeTime(0, 0, 30, 0));
    EXPECT_FALSE(c->GetDeleted());
    EXPECT_TRUE(c->GetExcludeReadings());
    EXPECT_EQ(c->GetUsername(), "nurse");
    EXPECT_EQ(c->GetComment(), "off sick\r\nwith flu");
    EXPECT_EQ(ReadRestOfLine(day.File()), "OPINIONREC:");

    // A block cut short by the end of the file keeps what it read.
    DayFile cut("USERNAME: u\r\nCOMMENT: text");
    TSerixCommentContainer partial;
    partial.GetComment()->ReadFromText(cut.File());
    EXPECT_EQ(partial.GetCommentReadOnly()->GetUsername(), "u");
    EXPECT_EQ(partial.GetCommentReadOnly()->GetComment(), "text");

    // Unknown keys are skipped, but a known flag with a value that is neither yes nor no raises.
    DayFile bad("EXCLUDED: Maybe\r\nENDCOMMENTREC:\r\n");
    TSerixCommentContainer refused;
    EXPECT_THROW(refused.GetComment()->ReadFromText(bad.File()), EVornFileException);
}

TEST(SerixComment, ReferenceListsHoldViewsOfItemsOwnedElsewhere)
{
    // The owner is declared outside the inner block, so it outlives the reference list, which
    // holds bare pointers to its items.
    TSerixCommentListContainer owner;
    owner.GetList()->Add(Comment(At(9, 0), At(10, 0), true, false, "late"));
    owner.GetList()->Add(Comment(At(1, 0), At(20, 0), true, true, "deleted"));
    owner.GetList()->Add(Comment(At(2, 0), At(3, 0), true, false, "early"));
    const TSerixCommentListReadOnly* all = owner.GetListReadOnly();
    {
        TSerixCommentReadOnlyObjectListContainer active;
        for (int i = 0; i < all->GetCount(); ++i)
            if (!all->GetItem(i)->GetDeleted())
                active.GetList()->Add(all->GetItem(i));
        const TSerixCommentReadOnlyObjectListReadOnly* view = active.GetReadOnly();
        EXPECT_EQ(view->GetCommentsText(), "late\r\nearly");
        int cursor = 0;
        EXPECT_TRUE(view->IsInExcludedRange(cursor, At(2, 12)));
        // The same cursor goes on from day 2 to day 9 although the late comment comes first in
        // this list, so reference lists also search by time and not by position.
        EXPECT_TRUE(view->IsInExcludedRange(cursor, At(9, 12)));

        // Sorting goes by start date, day 2 before day 9, and reorders the references alone: the
        // owner still has "early" at index 2 afterwards.
        active.GetList()->Sort();
        EXPECT_EQ(view->GetItem(0)->GetComment(), "early");
        EXPECT_EQ(active.GetList()->GetItem(1)->GetComment(), "late");

        // The two earlier references are replaced, not added to, so the count is 3 and not 5. The
        // deleted comment is now among them, because no filter is applied.
        active.GetList()->AssignItems(*all);
        EXPECT_EQ(active.GetCount(), 3);
        EXPECT_TRUE(view->SameAs(*all));

        TSerixOpinionContainer stranger;
        // Through the base class the list accepts an object of another kind. The type is checked
        // when the item is fetched, so the exception comes from GetItem(3) and not from Add.
        static_cast<TVornReadOnlyObjectList*>(active.GetList())->Add(stranger.GetOpinionReadOnly());
        EXPECT_THROW(view->GetItem(3), EInvalidCast);
    }
    EXPECT_EQ(all->GetCount(), 3) << "the references free nothing";
    EXPECT_EQ(all->GetItem(2)->GetComment(), "early");

    TSerixOpinionListContainer opinions;
    opinions.GetList()->Add(Opinion(esDefinite));
    // The opinion added first gets the later date, so sorting has to swap the two. The highest
    // score does not depend on the order and stays esDefinite.
    opinions.GetList()->GetOpinion(0)->SetDate(2);
    opinions.GetList()->Add(Opinion(esUnlikely));
    opinions.GetList()->GetOpinion(1)->SetDate(1);
    TSerixOpinionReadOnlyObjectListContainer references;
    references.GetList()->AssignItems(*opinions.GetListReadOnly());
    references.GetList()->Sort();
    EXPECT_EQ(references.GetReadOnly()->GetItem(0)->GetScore(), esUnlikely);
    EXPECT_EQ(references.GetReadOnly()->GetHighestScore(), esDefinite);
}
