// The serial record: flags, batches and listeners, record operations, record lists.
#include "uspirometryrecord.h"

#include "Demographic.h"
#include "interpretation.h"
#include "recorders.h"
#include "sxexceptions.h"
#include "sxformat.h"
#include "sxmessagebox.h"
#include "workexposures.h"

#include <gtest/gtest.h>

namespace
{

// Every test date falls in March 2008, so a day number is enough to name one: At(3, 17, 30) is 3
// March 2008 at 17:30.
TDateTime At(int day, int hour, int minute = 0)
{
    return EncodeDate(2008, 3, day) + EncodeTime(hour, minute, 0, 0);
}

// Records the codes it hears; a shared log shows the order among several listeners.
struct TListener : ISpirometryRecordListener {
    QString Name;
    std::vector<int> Codes;
    QStringList* Log = nullptr;
    // Holds the container passed with the latest notice. It is only kept for comparison and never
    // owned.
    TSpirometryRecordContainer* Seen = nullptr;
    // When set, the listener unregisters itself while the destruction notice is being sent, so the
    // listener list shrinks during the walk over it.
    bool RemoveOnDestroy = false;
    // Each notice adds one entry to the log, made of the name and the numeric code: listener "b"
    // hearing code 3 writes "b3".
    void RecordNotification(TSpirometryRecordContainer* record, TRecordChangeCode code) override
    {
        Codes.push_back(code);
        Seen = record;
        if (Log)
            *Log << Name + QString::number(code);
        if (code == rcDestroyed && RemoveOnDestroy)
            record->GetRecordReadOnly()->RemoveListener(this);
    }
};

// Answers every message box and keeps what was asked.
struct TBoxes {
    // Read each time a box is shown, not when the presenter is installed, so a test may change it
    // after constructing TBoxes. The default confirms.
    int Answer = IDOK;
    QStringList Texts;
    // The presenter that was active before. The destructor puts it back, so boxes in later tests
    // don't end up in a destroyed object.
    TMessageBoxPresenter Previous;
    TBoxes()
    {
        // The lambda captures this, so the object has to stay at one address for as long as its
        // presenter is installed. Use it as a plain local and don't copy or move it.
        Previous = SetMessageBoxPresenter([this](const QString&, const QString& text, unsigned) {
            Texts << text;
            return Answer;
        });
    }
    ~TBoxes() { SetMessageBoxPresenter(std::move(Previous)); }
};

void SetPatient(TSpirometryRecord* record, const QString& first, const QString& family, const QString& id)
{
    record->GetDemographic()->SetFirstName(first);
    record->GetDemographic()->SetFamilyName(family);
    record->GetDemographic()->SetPatientID(id);
}

// Returns the exposure index of each start-of-work item in timeline order. GetStartWork takes the
// position in the whole timeline, not a count of start-of-work items, which is why the kind is
// checked first.
std::vector<int> StartWorkIndexes(const TSpirometryRecordReadOnly& record)
{
    std::vector<int> indexes;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i)
        if (timeline->GetTimelineItem(i)->GetKind() == etStartWork)
            indexes.push_back(timeline->GetStartWork(i)->GetWorkExposureIndex());
    return indexes;
}

// Gives each timeline item as element name and time, such as "wakeup@07:00". The date is left out,
// so compare only records that lie within one day. In the format string "nn" stands for minutes.
QStringList Kinds(const TSpirometryRecordReadOnly& record)
{
    QStringList kinds;
    const TSpirometryListReadOnly* timeline = record.GetTimeline();
    for (int i = 0; i < timeline->GetCount(); ++i) {
        const TSpirometryItemReadOnly* item = timeline->GetTimelineItem(i);
        kinds << item->GetElementName() + "@" + FormatDateTime("hh:nn", item->GetDateTime());
    }
    return kinds;
}

} // namespace

TEST(SpirometryRecord, NewRecordFlagsAndViews)
{
    TSpirometryRecordContainer container;
    const TSpirometryRecordReadOnly* record = container.GetRecordReadOnly();
    EXPECT_FALSE(record->GetNeedsSaving());
    EXPECT_FALSE(record->GetIsReadOnly());
    EXPECT_TRUE(record->GetCanBeSaved());
    EXPECT_TRUE(record->GetAddToRecentFiles());
    EXPECT_FALSE(record->GetFileNameChanged());
    EXPECT_TRUE(record->IsSaveable());
    EXPECT_EQ(record->GetContainer(), &container);
    // The writable, saveable and read-only views all lead to one data object, so a change through
    // one is seen through the others.
    EXPECT_EQ(container.GetRecord()->GetData(), record->GetData());
    EXPECT_EQ(container.GetSaveable()->GetData(), record->GetData());
    // A new record already holds one work exposure at index 0. The exposure tests further down
    // rely on this when they count entries and expect renumbered indexes.
    EXPECT_EQ(record->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount(), 1);

    // Writable access is fetched while it is still allowed. From here on both GetRecord and
    // GetSaveable throw, each with its own message.
    container.GetRecord()->SetReadOnly(true);
    try {
        container.GetRecord();
        // FAIL returns from the test function instead of throwing, so the catch below can't
        // swallow the failure.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "This record is read only.");
    }
    try {
        container.GetSaveable();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "This record cannot be saved.");
    }
    EXPECT_NO_THROW(container.GetEditable()); // the framework's own access stays open
}

// Bit 1 makes the record read only and bit 4 keeps it out of the recent files; 2 changes neither.
// The read-only flag is only ever raised, while the recent-files flag is written both ways.
TEST(SpirometryRecord, LoadingOptionsSetRecentFilesAndOnlyEverSetReadOnly)
{
    struct Case {
        int options;
        bool readOnlyBefore;
        bool readOnly;
        bool recent;
    };
    // Options 5 combine 1 and 4, giving read only and not recent. In Case{0, true, true, true} the
    // record was read only beforehand and stays so, although bit 1 is clear.
    for (const Case& c :
         {Case{0, false, false, true}, Case{1, false, true, true}, Case{4, false, false, false},
          Case{5, false, true, false}, Case{0, true, true, true}, Case{2, false, false, true}}) {
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = container.GetEditable();
        record->SetReadOnly(c.readOnlyBefore);
        // Starts from the opposite of the expected value, so the check passes only if
        // SetLoadingOptions really writes the flag.
        record->SetAddToRecentFiles(!c.recent);
        record->SetLoadingOptions(c.options);
        EXPECT_EQ(record->GetIsReadOnly(), c.readOnly) << c.options;
        EXPECT_EQ(record->GetAddToRecentFiles(), c.recent) << c.options;
    }
}

TEST(SpirometryRecord, FileNameChangeSendsCodeZeroOnce)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    TListener listener;
    record->AddListener(&listener);
    // Registering is itself answered with one rcGeneral notice. Each expected list of codes
    // therefore starts with it, unless the log is cleared first.
    ASSERT_EQ(listener.Codes, std::vector<int>{rcGeneral});
    EXPECT_EQ(listener.Seen, &container);

    record->SetFileName("/a/b.sxf");
    // Clears the flag raised by the first name, so the repeated call below can show that setting
    // an equal name neither raises it again nor sends a notice.
    record->SetFileNameChanged(false);
    record->SetFileName("/a/b.sxf");
    EXPECT_FALSE(record->GetFileNameChanged());
    EXPECT_EQ(listener.Codes, (std::vector<int>{rcGeneral, rcHeader}));
    // Names are compared with case, so changing "b" to "B" counts as a new name and sends the
    // third notice.
    record->SetFileName("/a/B.sxf");
    EXPECT_TRUE(record->GetFileNameChanged());
    EXPECT_EQ(listener.Codes.size(), 3u);
    EXPECT_FALSE(record->GetNeedsSaving()); // a new name alone is nothing to save
    // The listener is declared after the container and is destroyed before it. Without this call
    // the container would send its destruction notice to a listener that no longer exists.
    record->RemoveListener(&listener);
}

TEST(SpirometryRecord, ListenersAreToldLastToFirstAndABatchSendsOneCode)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    QStringList log;
    TListener a, b;
    a.Name = "a";
    b.Name = "b";
    a.Log = b.Log = &log;
    record->AddListener(&a);
    record->AddListener(&b);
    // Drops the notices that registration sent, so the log holds only what AddEvent causes.
    log.clear();

    record->AddEvent(etWakeUp, At(3, 7));
    // The timeline's changes, then the addition; each time from the last registered to the first.
    ASSERT_GE(log.size(), 4);
    EXPECT_EQ(log.mid(log.size() - 2), QStringList({"b3", "a3"}));
    // Entries come in pairs, one per listener, for the same notice. mid(1) strips the listener's
    // name, so "a1" must be preceded by "b1".
    for (int i = 0; i + 1 < log.size(); i += 2) {
        EXPECT_EQ(log[i], "b" + log[i + 1].mid(1));
        EXPECT_EQ(log[i + 1][0], 'a');
    }
    // Apart from the closing pair with code 3, every pair carries code 1. A log of six entries has
    // two such pairs, so "b1" occurs (6 - 2) / 2 = 2 times.
    EXPECT_EQ(log.count("b1"), (log.size() - 2) / 2);
    EXPECT_TRUE(record->GetNeedsSaving());

    log.clear();
    record->SetNeedsSaving(false);
    // Batches nest by counting. The first EndUpdate below only closes the inner one and must stay
    // silent; the notice goes out when the outer one closes.
    record->BeginUpdate();
    record->BeginUpdate();
    for (int i = 0; i < 12; ++i)
        record->AddReading(At(4, 8, i), {0}, {Single(400 + i)});
    record->GetDemographic()->SetWorkplace("Bakery");
    record->AddComment("u", "c", false, At(4, 0), At(5, 0));
    record->EndUpdate();
    EXPECT_TRUE(log.isEmpty());
    record->EndUpdate();
    // Readings, workplace and comment together give one notice with code 3 for each listener, not
    // one per change or per kind of change.
    EXPECT_EQ(log, QStringList({"b3", "a3"}));
    EXPECT_TRUE(record->GetNeedsSaving()); // the batch changed things
    // The wake-up from before the batch plus twelve readings makes 13. The comment is kept outside
    // the timeline and isn't counted.
    EXPECT_EQ(record->GetTimeline()->GetCount(), 13);

    // Refused items tell nothing.
    log.clear();
    EXPECT_THROW(record->AddEvent(etWakeUp, EncodeDate(1899, 12, 31)), Exception);
    auto early = TSpirometryContainer::FactoryCreate(etGoToBed);
    // The date is written straight into the item's data, so it is AddItem that has to refuse it.
    early->GetData()->FDateTime = EncodeDate(1850, 1, 1);
    EXPECT_THROW(record->AddItem(std::move(early)), Exception);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(record->GetTimeline()->GetCount(), 13);
    record->RemoveListener(&a);
    record->RemoveListener(&b);
}

TEST(SpirometryRecord, DestroyingInsideABatchStillTellsEveryListener)
{
    TListener a, b;
    // As the last registered, b is told first and removes itself during the walk. The walk must
    // still reach a.
    b.RemoveOnDestroy = true;
    {
        auto container = std::make_unique<TSpirometryRecordContainer>();
        container->GetRecordReadOnly()->AddListener(&a);
        container->GetRecordReadOnly()->AddListener(&b);
        // The batch is left open on purpose: the container is destroyed with an update pending and
        // the block has no EndUpdate.
        container->GetRecord()->BeginUpdate();
        container->GetRecord()->AddEvent(etWakeUp, At(3, 7));
    }
    // The event added inside the batch never gets a notice of its own. Destruction isn't held back
    // by the batch and follows directly on the registration notice.
    EXPECT_EQ(a.Codes, (std::vector<int>{rcGeneral, rcDestroyed}));
    EXPECT_EQ(b.Codes, (std::vector<int>{rcGeneral, rcDestroyed}));
}

TEST(SpirometryRecord, CommentsAndOpinionsKeepActiveListsAndTellCodeTwo)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    TListener listener;
    record->AddListener(&listener);
    record->AddComment("ann", "first", true, At(3, 0), At(4, 0));
    record->AddComment("bob", "second", false, At(5, 0), At(6, 0));
    EXPECT_EQ(listener.Codes.back(), rcComments);
    EXPECT_TRUE(record->GetNeedsSaving());
    // Deleting only marks the comment. It stays in the full list, which still counts 2, and drops
    // out of the active list, where "second" moves to index 0.
    record->GetComments()->GetComment(0)->SetDeleted(true);
    ASSERT_EQ(record->GetCommentsReadOnlyObjectList()->GetCount(), 1);
    EXPECT_EQ(record->GetCommentsReadOnlyObjectList()->GetItem(0)->GetComment(), "second");
    EXPECT_EQ(record->GetComments()->GetCount(), 2);

    record->AddOpinion("ann", "Occupational asthma", At(7, 0), esNoScoreEntered);
    record->AddOpinion("", "Line one\r\nline two", 0, esNoScoreEntered);
    record->AddOpinion("carl", "gone", At(7, 0), esNoScoreEntered);
    // The third opinion is marked deleted before the text is built, so "gone" must not appear in
    // it.
    record->GetOpinions()->GetOpinion(2)->SetDeleted(true);
    EXPECT_GT(record->GetOpinions()->GetOpinion(1)->GetDate(), EncodeDate(2020, 1, 1)); // 0 became now
    const TStringList& text = record->GetOpinionsText();
    // Two active opinions give three lines, because the line break inside the second one splits
    // it. The author follows in brackets where one was given.
    ASSERT_EQ(text.GetCount(), 3);
    EXPECT_EQ(text.GetString(0), "Occupational asthma (ann)");
    EXPECT_EQ(text.GetString(1), "Line one");
    EXPECT_EQ(text.GetString(2), "line two");
    record->RemoveListener(&listener);
}

TEST(SpirometryRecord, MissingEndEventsCloseBothEnds)
{
    {
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = container.GetRecord();
        // Waking and work have no end here. The last item is at 17:30, so the end of work is
        // placed an hour later at 18:30 and going to bed an hour after that at 19:30.
        record->AddEvent(etWakeUp, At(3, 7));
        record->AddEvent(etStartWork, At(3, 17));
        record->AddReading(At(3, 17, 30), {0}, {400});
        record->AddMissingEndEvents();
        EXPECT_EQ(Kinds(*record), QStringList({"wakeup@07:00", "startwork@17:00", "reading@17:30",
                                               "endwork@18:30", "gotobed@19:30"}));
    }
    {
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = container.GetRecord();
        // The mirrored case: the first item is at 06:00, so work starts an hour earlier at 05:00
        // and waking comes at 04:00. The existing end events keep their times and aren't doubled.
        record->AddReading(At(3, 6), {0}, {400});
        record->AddEvent(etEndWork, At(3, 9));
        record->AddEvent(etGoToBed, At(3, 22));
        record->AddMissingEndEvents();
        EXPECT_EQ(Kinds(*record), QStringList({"wakeup@04:00", "startwork@05:00", "reading@06:00",
                                               "endwork@09:00", "gotobed@22:00"}));
        // The start of work that was filled in points to exposure 0, which exists in a new record.
        EXPECT_EQ(StartWorkIndexes(*record), std::vector<int>{0});
    }
    {
        // Readings alone: no event, nothing added.
        TSpirometryRecordContainer container;
        container.GetRecord()->AddReading(At(3, 6), {0}, {400});
        container.GetRecord()->AddMissingEndEvents();
        EXPECT_EQ(container.GetRecordReadOnly()->GetTimeline()->GetCount(), 1);
    }
}

TEST(SpirometryRecord, DeletingAWorkExposureAsksAndRenumbersStartWork)
{
    // Builds three exposures, the one a new record has at 0, Welding at 1 and Office at 2, and
    // four work periods using 0, 1, 2 and 1. The growing timeline count puts them on 3 to 6 March.
    auto make = [](TSpirometryRecordContainer& container) {
        TSpirometryRecord* record = container.GetRecord();
        record->GetDemographic()->AddWorkExposure("Welding", true, 0);
        record->GetDemographic()->AddWorkExposure("Office", true, 0);
        for (int index : {0, 1, 2, 1}) {
            TSpirometryContainer* item =
                record->AddEvent(etStartWork, At(3 + record->GetTimeline()->GetCount(), 8));
            item->GetStartWork()->SetWorkExposureIndex(index);
        }
        return record;
    };
    {
        TBoxes boxes;
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = make(container);
        record->DeleteWorkExposure(0);
        EXPECT_EQ(
            boxes.Texts,
            QStringList({"If you delete \"Unknown Exposure\" then any work periods using it will be reset "
                         "to \"Welding\""}));
        // Periods that used the deleted exposure 0 go to Welding, which itself moves down to 0,
        // and higher indexes drop by one. So 0, 1, 2, 1 becomes 0, 0, 1, 0.
        EXPECT_EQ(StartWorkIndexes(*record), (std::vector<int>{0, 0, 1, 0}));
        EXPECT_EQ(record->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount(), 2);
    }
    {
        TBoxes boxes;
        boxes.Answer = IDCANCEL;
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = make(container);
        // For an exposure other than the first, the box offers index 0 as the replacement. Since
        // the answer is cancel, both the list and the indexes must stay untouched.
        record->DeleteWorkExposure(2);
        EXPECT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].endsWith("reset to \"Unknown Exposure\""));
        EXPECT_EQ(StartWorkIndexes(*record), (std::vector<int>{0, 1, 2, 1}));
        EXPECT_EQ(record->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount(), 3);
    }
    {
        TBoxes boxes;
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = make(container);
        // With three exposures, 3 is the first index past the end. The range is checked before the
        // question, so no box may appear.
        for (int index : {-1, 3}) {
            try {
                record->DeleteWorkExposure(index);
                FAIL();
            } catch (const EListError& e) {
                EXPECT_EQ(e.Message(), "Index " + QString::number(index) + " out of bounds");
            }
        }
        EXPECT_TRUE(boxes.Texts.isEmpty());
    }
    {
        // The only exposure is refused with a message, not deleted.
        TBoxes boxes;
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = container.GetRecord();
        record->AddEvent(etStartWork, At(3, 8));
        record->DeleteWorkExposure(0);
        ASSERT_EQ(boxes.Texts.size(), 1);
        EXPECT_TRUE(boxes.Texts[0].contains("only work exposure"));
        EXPECT_EQ(record->GetDemographic()->GetInterpretation()->GetWorkExposures()->GetCount(), 1);
        EXPECT_EQ(StartWorkIndexes(*record), std::vector<int>{0});
    }
}

TEST(SpirometryRecord, ValidateWorkExposuresResetsIndexesOutsideTheList)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    // Only index 0 is valid, as the record has a single exposure. The day is 3 + index + 1, so -1
    // lands on 3 March, 0 on 4 March and 1 on 5 March.
    for (int index : {0, 1, -1}) {
        TSpirometryContainer* item = record->AddEvent(etStartWork, At(3 + index + 1, 8));
        item->GetStartWork()->SetWorkExposureIndex(index);
    }
    TRecordingProcessor processor;
    record->ValidateWorkExposures(processor);
    // Messages follow the timeline, not the order of adding: the period with -1 was added last but
    // is reported first. The valid one on 4 March gives no message.
    EXPECT_EQ(processor.Texts,
              QStringList({"Invalid work exposure found in file for work period starting at 03/03/2008. Work "
                           "Exposure reset to Unknown Exposure.",
                           "Invalid work exposure found in file for work period starting at 05/03/2008. Work "
                           "Exposure reset to Unknown Exposure."}));
    EXPECT_EQ(StartWorkIndexes(*record), (std::vector<int>{0, 0, 0}));
}

TEST(SpirometryRecord, AgeAndExcludedDays)
{
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    record->AddReading(At(3, 9), {0}, {400});
    // The fortieth birthday falls one day after the reading, so the age is 39. It is worked out
    // for the time of the record, not for today.
    record->GetDemographic()->SetDOB(EncodeDate(1968, 3, 4));
    record->UpdateAgeFromDOB();
    EXPECT_EQ(record->GetDemographic()->GetAge(), 39);

    // The numbers are day offsets from the first day of the record: 0 is 3 March and 2 is 5 March.
    // Each becomes a comment covering that whole day, with its readings excluded.
    record->AddCommentsForExcludedDays({0, 2});
    const TSerixCommentListReadOnly* comments = container.GetRecordReadOnly()->GetComments();
    ASSERT_EQ(comments->GetCount(), 2);
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", comments->GetItem(1)->GetStartDate()),
              "05/03/2008 00:00:00");
    EXPECT_EQ(FormatDateTime("dd/mm/yyyy hh:nn:ss", comments->GetItem(1)->GetEndDate()),
              "05/03/2008 23:59:59");
    EXPECT_TRUE(comments->GetItem(0)->GetExcludeReadings());
}

TEST(SpirometryRecord, DisplayNamesAndIdentifiers)
{
    struct Case {
        QString first, family, id, display;
    };
    // The display name joins the patient's name, the ID and the file name without folder and
    // extension, leaving out parts that aren't set. Only when name and ID are both missing does
    // the fixed text take their place.
    for (const Case& c :
         {Case{"", "", "", "No name or hospital number, abc"}, Case{"Ann", "Smith", "", "Ann Smith, abc"},
          Case{"", "", "H12", "H12, abc"}, Case{"Ann", "Smith", "H12", "Ann Smith, H12, abc"}}) {
        TSpirometryRecordContainer container;
        TSpirometryRecord* record = container.GetRecord();
        SetPatient(record, c.first, c.family, c.id);
        record->SetFileName("/some/folder/abc.sxf");
        EXPECT_EQ(record->GetDisplayName(), c.display);
        // chopped(3) cuts the trailing "abc" off the expected name, so the full path can be put in
        // its place.
        EXPECT_EQ(record->GetDisplayNameWithFile(), c.display.chopped(3) + "/some/folder/abc.sxf");
    }
    TSpirometryRecordContainer container;
    TSpirometryRecord* record = container.GetRecord();
    // No patient has been set yet, so the same sentence that is refused further down passes here.
    EXPECT_TRUE(record->TextHasNoIdentifiers("seen by smith today"));
    SetPatient(record, "Ann", "Smith", "H12");
    record->SetFileName("/x/abc.sxf");
    record->AddReading(At(3, 9), {0}, {400});
    record->AddReading(At(5, 9), {0}, {400});
    EXPECT_EQ(record->GetTitleWithDates(), "Ann Smith, H12, abc: 03/03/2008 - 05/03/2008");
    EXPECT_FALSE(record->TextHasNoIdentifiers("seen by smith today"));
    EXPECT_FALSE(record->TextHasNoIdentifiers("ref h12"));
    EXPECT_TRUE(record->TextHasNoIdentifiers("seen by Dr Jones"));
    // Case is ignored beyond ASCII too: "Zoë" has to be found in "ZOË".
    record->GetDemographic()->SetMiddleNames(QString::fromUtf8("Zoë"));
    EXPECT_FALSE(record->TextHasNoIdentifiers(QString::fromUtf8("asked ZOË")));
    // Takes the middle name away again, so the free-text checks below depend on first name, family
    // name and ID only.
    record->GetDemographic()->SetMiddleNames(QString());

    EXPECT_TRUE(record->FreeTextsHaveNoIdentifiers());
    // Reading comments and opinions are both searched. Each is given an identifier in turn and
    // then put right, so every failure has one cause.
    record->GetTimeline()->GetReading(1)->SetComment(rsCheckedAndGood, "", "call ann");
    EXPECT_FALSE(record->FreeTextsHaveNoIdentifiers());
    record->GetTimeline()->GetReading(1)->SetComment(rsCheckedAndGood, "", "fine");
    record->AddOpinion("x", "Smith's job", At(6, 0), esNoScoreEntered);
    EXPECT_FALSE(record->FreeTextsHaveNoIdentifiers());
    record->GetOpinions()->GetOpinion(0)->SetDeleted(true); // only active texts count
    EXPECT_TRUE(record->FreeTextsHaveNoIdentifiers());

    TSpirometryRecordContainer other;
    // Patients are compared without regard to case. Changing the ID alone, with both names still
    // matching, is enough to make them different.
    SetPatient(other.GetRecord(), "ANN", "smith", "h12");
    EXPECT_TRUE(record->SamePatient(*other.GetRecordReadOnly()));
    other.GetRecord()->GetDemographic()->SetPatientID("H13");
    EXPECT_FALSE(record->SamePatient(*other.GetRecordReadOnly()));
}

TEST(SpirometryRecord, AssignRecordCopiesEverythingInOneBatch)
{
    TSpirometryRecordContainer source;
    TSpirometryRecord* from = source.GetRecord();
    SetPatient(from, "Ann", "Smith", "H12");
    from->SetFileName("/x/a.sxf");
    from->AddReading(At(3, 9), {0, 1}, {400, 3.25f});
    from->AddEvent(etWakeUp, At(3, 7));
    from->AddComment("u", "c", true, At(3, 0), At(4, 0));
    from->AddOpinion("u", "o", At(3, 0), esNoScoreEntered);
    from->GetCorvaneHeader()->SetSourceFile("db");
    // Set last, so the copy can show that the flag travels with the record. AssignRecord needs
    // only the read-only view of its source.
    from->SetReadOnly(true);

    TSpirometryRecordContainer target;
    TListener listener;
    target.GetRecordReadOnly()->AddListener(&listener);
    target.GetEditable()->AssignRecord(*source.GetRecordReadOnly(), false);
    // One notice comes from registering and one from the whole assignment, however many parts are
    // copied.
    EXPECT_EQ(listener.Codes, (std::vector<int>{rcGeneral, rcGeneral}));
    const TSpirometryRecordReadOnly* copy = target.GetRecordReadOnly();
    EXPECT_TRUE(copy->SameRecord(*source.GetRecordReadOnly()));
    EXPECT_TRUE(copy->GetIsReadOnly());
    EXPECT_TRUE(copy->GetNeedsSaving());
    EXPECT_EQ(copy->GetCommentsReadOnlyObjectList()->GetCount(), 1);
    EXPECT_EQ(copy->GetCorvaneHeader()->GetSourceFile(), "db");
    // With true the copy is made writable. GetEditable is required here because the first
    // assignment left the target read only, and the GetRecord call below works only once that flag
    // is cleared.
    target.GetEditable()->AssignRecord(*source.GetRecordReadOnly(), true);
    EXPECT_FALSE(copy->GetIsReadOnly());

    target.GetRecord()->AddEvent(etGoToBed, At(3, 22));
    EXPECT_FALSE(copy->SameRecord(*source.GetRecordReadOnly()));
    target.GetRecordReadOnly()->RemoveListener(&listener);
}

TEST(SpirometryRecordList, SearchesByFileNamePatientAndServerPatient)
{
    TSpirometryRecordListContainer list;
    struct Entry {
        QString file, id;
        int serverPatient;
    };
    for (const Entry& e :
         {Entry{"/one/ABC.sxf", "H1", 7}, Entry{"/two/abc.sxf", "H2", 8}, Entry{"/three/abc.sdf", "H1", 7}}) {
        auto record = std::make_unique<TSpirometryRecordContainer>();
        record->GetRecord()->SetFileName(e.file);
        record->GetRecord()->GetDemographic()->SetPatientID(e.id);
        record->GetRecord()->GetDemographic()->SetInternetPatientID(e.serverPatient);
        list.GetList()->Add(std::move(record));
    }
    const TSpirometryRecordListReadOnly* view = list.GetListReadOnly();
    // Folder and extension are ignored but case is not, so "abc" skips ABC.sxf at index 0 and
    // finds index 1.
    EXPECT_EQ(view->IndexOfFileName("abc"), 1);
    // The second argument is the index where the search starts, and that entry is included.
    // Calling again from the last hit plus one therefore walks through all matches.
    EXPECT_EQ(view->IndexOfFileName("abc", 2), 2);
    // The whole name has to match; a leading part such as "ab" finds nothing and gives -1.
    EXPECT_EQ(view->IndexOfFileName("ab"), -1);
    EXPECT_EQ(view->IndexOfPatientID("H1", 1), 2);
    // Patient IDs are matched with case here, unlike in SamePatient, which accepts "h12" for
    // "H12".
    EXPECT_EQ(view->IndexOfPatientID("h1"), -1);
    EXPECT_EQ(view->IndexOfInternetPatientID(8), 1);
    EXPECT_EQ(list.GetList()->IndexOfInternetPatientID(7, 1), 2);
    EXPECT_EQ(view->GetRecord(2)->GetFileName(), "/three/abc.sdf");

    // The list's writable GetRecord follows the flag of the single record: entry 0 now throws
    // while entry 1 stays available.
    list.GetList()->GetContainer(0)->GetRecord()->SetReadOnly(true);
    EXPECT_THROW(list.GetList()->GetRecord(0), Exception);
    EXPECT_NO_THROW(list.GetList()->GetRecord(1));

    TSpirometryRecordReadOnlyObjectListContainer references;
    references.GetList()->AddList(*view);
    EXPECT_EQ(references.GetList()->IndexOfPatientID("H2"), 1);
    // The reference list hands out the very same record objects, not copies, so their owner has to
    // outlive any use of them.
    EXPECT_EQ(references.GetRecord(0), view->GetRecord(0));
}

TEST(SpirometryRecordList, SortOrders)
{
    struct Entry {
        QString first, id, family;
        int day;
    };
    // Each record has its own day, which serves as its label in the expected orders. The two
    // "anne" entries differ in nothing else, so they show how an order settles ties.
    const std::vector<Entry> entries = {
        {"Bob", "1", "A", 3}, {"anne", "2", "B", 9}, {"anne", "2", "B", 4}, {"Anne", "1", "Z", 20}};
    // Builds fresh records on every call, because adding one hands its ownership to the list.
    auto fill = [&](auto addOne) {
        for (const Entry& e : entries) {
            auto record = std::make_unique<TSpirometryRecordContainer>();
            SetPatient(record->GetRecord(), e.first, e.family, e.id);
            record->GetRecord()->AddReading(At(e.day, 9), {0}, {400});
            addOne(std::move(record));
        }
    };
    // Turns the first date of each record back into its day of the month: 9 March less 1 March is
    // 8, plus 1 gives 9.
    auto days = [](auto* view) {
        std::vector<int> result;
        for (int i = 0; i < view->GetCount(); ++i)
            result.push_back(
                int(view->GetRecordReadOnly(i)->GetTimeline()->GetFirstDate() - EncodeDate(2008, 3, 1)) + 1);
        return result;
    };
    struct Case {
        int sortType;
        std::vector<int> days;
    };
    // Days 9 and 4 tell order 0 from order 1: the first puts 4 ahead, the second 9. Type 9 leaves
    // the records as they were added, and 128 gives the same result as 0.
    const std::vector<Case> cases = {{0, {20, 4, 9, 3}}, {1, {20, 9, 4, 3}}, {2, {3, 4, 9, 20}},
                                     {3, {20, 9, 4, 3}}, {9, {3, 9, 4, 20}}, {128, {20, 4, 9, 3}}};
    for (const Case& c : cases) {
        TSpirometryRecordListContainer list;
        fill([&](std::unique_ptr<TSpirometryRecordContainer> r) { list.GetList()->Add(std::move(r)); });
        list.GetList()->SortBy(TRecordSortType(c.sortType));
        EXPECT_EQ(days(list.GetList()), c.days) << c.sortType;

        TSpirometryRecordReadOnlyObjectListContainer references;
        // Holds the records that the reference list points to. Sorting the references must give
        // the same order as sorting an owning list.
        TSpirometryRecordListContainer owner;
        fill([&](std::unique_ptr<TSpirometryRecordContainer> r) { owner.GetList()->Add(std::move(r)); });
        references.GetList()->AddList(*owner.GetListReadOnly());
        references.GetList()->SortBy(TRecordSortType(c.sortType));
        EXPECT_EQ(days(references.GetList()), c.days) << c.sortType;
    }
}

TEST(SpirometryRecordList, CopiesAreSameRecords)
{
    TSpirometryRecordListContainer list;
    auto record = std::make_unique<TSpirometryRecordContainer>();
    SetPatient(record->GetRecord(), "Ann", "Smith", "H12");
    record->GetRecord()->AddReading(At(3, 9), {0}, {400});
    // Fetched before the record is moved into the list, after which the local pointer is empty.
    const TSpirometryRecordReadOnly* original = record->GetRecordReadOnly();
    std::unique_ptr<TVornContainerListObject> copy = list.GetList()->GetEditableBase()->CreateCopy(original);
    EXPECT_TRUE(VornCast<TSpirometryRecordReadOnly>(copy->GetReadOnly()).SameRecord(*original));
    list.GetList()->Add(std::move(record));
    // Both settings are needed: the first makes the list refuse equal records, the second makes
    // Add drop them quietly instead of throwing. They are set before the copy is added, so the
    // refusal shows only in the count.
    list.GetList()->setDuplicates(false);
    list.GetList()->SetExceptionOnDuplicate(false);
    list.GetList()->Add(std::move(copy));
    EXPECT_EQ(list.GetCount(), 1); // the same record is refused as a duplicate
}
