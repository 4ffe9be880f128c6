/*
 * Checks the list classes for ownership, sorting, change notifications and error texts. Items that
 * count their living instances show what a list frees, and a recorder collects the codes sent to a
 * registered client: in these tests 0 follows an added value, 3 a removed one, 4 a change of the
 * whole list, and 5 comes at the end of the list's life. Containers own the data and hand out a
 * read-only and an editable access object, so a change made through one is seen through the other.
 * Reference lists only point to items that another list owns.
 */
#include "listtestsupport.h"
#include "sxstringlist.h"
#include "vornlists.h"
#include "vorntypedlists.h"

#include <gtest/gtest.h>

namespace
{

using ListTestSupport::MessageOf;
using ListTestSupport::TRecorder;

// An object that counts how many of its kind are alive.
class TCounted : public TVornObject
{
    SX_VORN_CLASS(TCounted)
public:
    // The counter belongs to the test and has to outlive each object that points to it, because
    // the destructor still writes to it.
    explicit TCounted(int value, int* alive) : FValue(value), FAlive(alive) { ++*FAlive; }
    ~TCounted() override { --*FAlive; }
    int FValue;
    int* FAlive;
};

// Supplies the two things the base list cannot know: how to copy an item and how to order the
// items. The casts are unchecked, so nothing but TCounted may be put in.
class TCountedList : public TVerySimpleListWithCopy
{
    SX_VORN_CLASS(TCountedList)
public:
    // The copy reports to the same counter as its source, so originals and copies are counted
    // together.
    std::unique_ptr<TVornObject> CopyItem(const TVornObject* item) const override
    {
        const auto* c = static_cast<const TCounted*>(item);
        return std::make_unique<TCounted>(c->FValue, c->FAlive);
    }
    void Sort() override
    {
        // Items of equal value keep their order.
        std::stable_sort(FList->begin(), FList->end(), [](TVornObject* a, TVornObject* b) {
            return static_cast<TCounted*>(a)->FValue < static_cast<TCounted*>(b)->FValue;
        });
    }
    int Value(int i) const { return static_cast<TCounted*>(GetItem(i))->FValue; }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// TVerySimpleList

TEST(VerySimpleList, GetItemOutOfRange)
{
    int alive = 0;
    // The upper bound in the message is the count minus one, which is why an empty list reports "0
    // to -1". The class named is the actual one, not the base class that does the check.
    TCountedList list;
    EXPECT_EQ(MessageOf<EVornListException>([&] { list.GetItem(0); }),
              "EVornListException: TCountedList item 0 is not available, possible range is 0 to -1");
    for (int v : {1, 2, 3})
        list.Add(std::make_unique<TCounted>(v, &alive));
    EXPECT_EQ(MessageOf<EVornListException>([&] { list.GetItem(3); }),
              "EVornListException: TCountedList item 3 is not available, possible range is 0 to 2");
    EXPECT_EQ(MessageOf<EVornListException>([&] { list.GetItem(-1); }),
              "EVornListException: TCountedList item -1 is not available, possible range is 0 to 2");
}

TEST(VerySimpleList, AssignSharesAndStopsOwning)
{
    int alive = 0;
    // Held by pointer so that the list can be destroyed while the counter is still there to be
    // read.
    auto source = std::make_unique<TCountedList>();
    for (int v : {3, 1, 2})
        source->Add(std::make_unique<TCounted>(v, &alive));
    source->SetSorted(true);
    {
        TVerySimpleList target;
        target.Add(std::make_unique<TCounted>(9, &alive));
        // Four objects are alive before this call. The target frees its own 9 and then points to
        // the three items of the source, which goes on owning them.
        target.Assign(*source);
        EXPECT_EQ(alive, 3); // its own item was freed
        EXPECT_FALSE(target.GetOwnsObjects());
        EXPECT_TRUE(target.GetSorted());
        EXPECT_EQ(target.GetItem(0), source->GetItem(0));
        target.Delete(0); // not owning: frees nothing
        target.Clear();
        EXPECT_EQ(alive, 3);
    }
    EXPECT_EQ(alive, 3);
    // Clearing the target first, as in an ordinary assignment, would free the very items that are
    // to be taken over.
    source->Assign(*source); // onto itself: nothing freed
    EXPECT_EQ(source->GetCount(), 3);
    // The source never gave up ownership, so all three objects go now.
    source.reset();
    EXPECT_EQ(alive, 0);
}

TEST(VerySimpleList, AssignWithCopy)
{
    int alive = 0;
    TCountedList source, copy;
    for (int v : {3, 1, 2})
        source.Add(std::make_unique<TCounted>(v, &alive));
    copy.Add(std::make_unique<TCounted>(7, &alive));
    // With CopyItem available, Assign copies deeply: 3 + 1 objects, minus the replaced 7, plus
    // three copies makes 6. Both lists then own their items.
    copy.Assign(source);
    EXPECT_EQ(alive, 6);
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_NE(copy.GetItem(0), source.GetItem(0));
    EXPECT_EQ(copy.Value(0), 3);
    EXPECT_TRUE(copy.GetOwnsObjects());

    // Setting the flag sorts at once, so the 1 moves to the front without another call.
    source.SetSorted(true);
    EXPECT_EQ(source.Value(0), 1);
    source.Add(std::make_unique<TCounted>(0, &alive)); // sorted on Add
    EXPECT_EQ(source.Value(0), 0);
    // The list takes over the raw pointer, and Delete below frees the object. Sorting is left out
    // here, so a sorted list can be out of order after an Insert.
    source.Insert(0, new TCounted(5, &alive)); // Insert does not sort
    EXPECT_EQ(source.Value(0), 5);
    source.Delete(0);
    // Six objects, plus the 0 that was added; the inserted 5 has come and gone.
    EXPECT_EQ(alive, 7);
}

// ---------------------------------------------------------------------------------------------------
// Single-value lists

TEST(SingleValueList, RefusalsAndCodes)
{
    // A refused duplicate either raises or is ignored. Both ways must leave the same content and
    // the same notifications.
    for (bool raise : {true, false}) {
        TRecorder recorder;
        TIntegerListContainer container;
        TIntegerList* list = container.GetEditable();
        list->setDuplicates(false);
        list->SetExceptionOnDuplicate(raise);
        list->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
        list->Add(5);
        int alive = 0;
        if (raise) {
            EXPECT_EQ(MessageOf<EVornListDuplicateException>([&] { list->Add(5); }),
                      "EVornListDuplicateException: TIntegerList: This list does not allow duplicates.");
            // Growing from one value to three adds default zeros. The first is new, the second a
            // duplicate, so the list stops at two values although three were asked for.
            EXPECT_THROW(list->SetCount(3), EVornListDuplicateException);
        } else {
            list->Add(5);
            list->SetCount(3);
            // refused silently and freed when asked; kept otherwise
            TIntegerObject probe(5);
            // The probe lives on the stack, so the list must not delete it; false leaves it to its
            // scope.
            list->AddObject(&probe, false);
        }
        (void)alive;
        EXPECT_EQ(list->GetCount(), 2) << raise; // 5 and one default 0
        EXPECT_EQ(list->GetValue(1), 0);
        // One code for the 5 and one for the default 0; the refused values send nothing.
        EXPECT_EQ(recorder.codes, (std::vector<int>{0, 0})) << raise;
    }
}

TEST(SingleValueList, SortedListSendsOnlyReset)
{
    TRecorder recorder;
    TIntegerListContainer container;
    TIntegerList* list = container.GetEditable();
    list->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    for (int v : {5, 3, 4})
        list->Add(v);
    list->SetSorted(true);
    list->Add(1);
    // Three plain adds send 0 each. Sorting sends 4, and so does an Add to a sorted list, because
    // other values may have moved and a client has to read the whole list again.
    EXPECT_EQ(recorder.codes, (std::vector<int>{0, 0, 0, 4, 4}));
    EXPECT_EQ(list->GetValue(0), 1);
    EXPECT_EQ(list->GetValue(3), 5);

    // SetValue overwrites in place: no sort, no notification
    recorder.codes.clear();
    // The values are now 100, 3, 4, 5 although the list is still flagged as sorted.
    list->SetValue(0, 100);
    EXPECT_TRUE(recorder.codes.empty());
    EXPECT_EQ(list->IndexOfValue(100, 0), 0);
    EXPECT_EQ(list->IndexOfValue(100, 1), -1);
    // A start position behind the end finds nothing and raises no error.
    EXPECT_EQ(list->IndexOfValue(100, 9), -1);

    // Assign takes the source's flags first, then its values in one bracket: a single 4
    TIntegerListContainer target;
    TIntegerList* t = target.GetEditable();
    t->Add(7);
    // Registered after the 7 went in, so that value leaves no code. The same recorder also listens
    // to the source list, so the single 4 below shows that the source sent nothing either.
    t->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    recorder.codes.clear();
    list->setDuplicates(false);
    t->Assign(*container.GetReadOnly());
    EXPECT_EQ(recorder.codes, std::vector<int>{4});
    EXPECT_TRUE(t->GetSorted());
    EXPECT_FALSE(t->GetDuplicates());
    EXPECT_EQ(t->GetValue(3), 100); // sorted again while the values went in

    // a refused value ends the batch, and the bracket is still closed
    recorder.codes.clear();
    // All values of the source are already in the target, and duplicates are not allowed. The
    // closing bracket still sends its 4; an update count left above 0 would mean the bracket was
    // never closed.
    EXPECT_THROW(t->AddList(*container.GetReadOnly()), EVornListDuplicateException);
    EXPECT_EQ(t->GetNotifier()->GetUpdateCount(), 0);
    EXPECT_EQ(recorder.codes, std::vector<int>{4});
}

TEST(SingleValueList, SetCountShrinksFromTheEnd)
{
    TRecorder recorder;
    TExtendedListContainer container;
    TExtendedList* list = container.GetEditable();
    // These values are exact in binary, so comparing them with == is reliable.
    for (Extended v : {1.5L, 2.5L, 3.5L, 4.5L, 5.5L})
        list->Add(v);
    list->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    list->SetCount(2);
    EXPECT_EQ(list->GetValue(1), 2.5L);
    list->SetCount(0);
    // Each removed value sends its own 3: three from five down to two, then two more down to none.
    EXPECT_EQ(recorder.codes, (std::vector<int>{3, 3, 3, 3, 3}));
    // Growing fills up with 0.0; the values removed before do not come back.
    list->SetCount(2);
    EXPECT_EQ(list->GetValue(1), 0.0L);
}

TEST(SingleValueList, DestructionClearsThenAnnounces)
{
    // Declared outside the block because the dying container still calls it.
    TRecorder recorder;
    {
        TBooleanListContainer container;
        container.GetEditable()->Add(true);
        // Registered after the Add, so the codes come from the destruction alone: the content goes
        // first, then the list itself.
        container.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    }
    EXPECT_EQ(recorder.codes, (std::vector<int>{4, 5}));
}

// ---------------------------------------------------------------------------------------------------
// Simple lists

namespace
{
// Holds the data only. The container below owns one such object, and the access classes read it
// through FData, so they must not be used after the container is gone.
class TScoreBase : public TVornSimpleBaseListObject
{
    SX_VORN_CLASS(TScoreBase)
public:
    int FScore = 0;
};
class TScoreReadOnly : public TVornSimpleAccessListObjectOf<TScoreBase>
{
    SX_VORN_CLASS(TScoreReadOnly)
public:
    using TVornSimpleAccessListObjectOf::TVornSimpleAccessListObjectOf;
    int GetScore() const { return FData->FScore; }
};
// Adds no setters; it fills the place of the editable type in the container's template.
class TScore : public TScoreReadOnly
{
    SX_VORN_CLASS(TScore)
public:
    using TScoreReadOnly::TScoreReadOnly;
};
class TScoreContainer : public TVornSimpleContainerListObjectOf<TScoreBase, TScoreReadOnly, TScore>
{
    SX_VORN_CLASS(TScoreContainer)
public:
    explicit TScoreContainer(int score) : TVornSimpleContainerListObjectOf(std::make_unique<TScoreBase>())
    {
        // The data object has already been handed to the base class, so the score must be set
        // through GetData.
        GetData()->FScore = score;
    }
};
class TScoreListContainer : public TVornSimpleListContainerOf<TVornSimpleListReadOnly, TVornSimpleList>
{
    SX_VORN_CLASS(TScoreListContainer)
};
} // namespace

TEST(SimpleList, OwnsAndChecks)
{
    TScoreListContainer container;
    TVornSimpleList* list = container.GetEditable();
    EXPECT_EQ(list->Add(std::make_unique<TScoreContainer>(1)), 0);
    EXPECT_EQ(list->Add(std::make_unique<TScoreContainer>(2)), 1);
    EXPECT_EQ(container.GetCount(), 2);
    EXPECT_EQ(
        static_cast<TScoreContainer*>(container.GetReadOnly()->GetContainer(1))->GetReadOnly()->GetScore(),
        2);
    // Passes by not raising: the items have the class the list expects.
    container.CheckClasses();
    list->Delete(0);
    EXPECT_EQ(container.GetCount(), 1);

    list->Clear();
    EXPECT_EQ(container.GetCount(), 0);

    TScoreContainer kept(3);
    // Ownership must be off before the stack object goes in, or Clear would delete an object that
    // was never allocated with new.
    list->SetFreeObjects(false);
    list->Add(&kept);
    list->Clear(); // frees nothing now
    EXPECT_EQ(kept.GetReadOnly()->GetScore(), 3);

    // An access list has no data of its own and is useless without the list it refers to, so the
    // constructor without arguments raises.
    EXPECT_EQ(MessageOf<EVornListException>([] { TVornSimpleListBase base; }),
              "EVornListException: TVornSimpleListBase.Create: Must call create(list) instead of Create())");
}

// ---------------------------------------------------------------------------------------------------
// Reference lists

namespace
{
class TRangeRefListReadOnly : public TVornSupportsReadOnlyObjectListReadOnly
{
    SX_VORN_CLASS(TRangeRefListReadOnly)
public:
    using TVornSupportsReadOnlyObjectListReadOnly::TVornSupportsReadOnlyObjectListReadOnly;
    TVornDateRangeReadOnly* GetDateRange(int i) const
    {
        // The cast is unchecked and relies on the list holding date ranges only; CheckClasses is
        // the call that reports a wrong class.
        return static_cast<TVornDateRangeReadOnly*>(GetItem(i));
    }
};
class TRangeRefList : public TVornReadOnlyObjectList
{
    SX_VORN_CLASS(TRangeRefList)
public:
    using TVornReadOnlyObjectList::TVornReadOnlyObjectList;
    void Sort() override
    {
        // SortWith takes a three-way comparison that returns a negative, zero or positive number,
        // not the true or false of std::sort.
        SortWith([](TVornAccessListObject* a, TVornAccessListObject* b) {
            return QString::compare(static_cast<TVornDateRangeReadOnly*>(a)->GetText(),
                                    static_cast<TVornDateRangeReadOnly*>(b)->GetText());
        });
    }
};
class TRangeRefListContainer : public TVornReadOnlyObjectListContainerOf<TVornDateRangeListBaseReadOnly,
                                                                         TRangeRefListReadOnly, TRangeRefList>
{
    SX_VORN_CLASS(TRangeRefListContainer)
};
} // namespace

TEST(ReferenceList, HoldsItemsOwnedElsewhere)
{
    TVornDateRangeListContainer owner;
    for (auto [text, start] : {std::pair{"c", 1.0}, {"a", 2.0}, {"b", 3.0}})
        owner.GetEditable()->AddDateRange(text, start, start + 1);
    {
        TRangeRefListContainer refs;
        // Copies the pointers, not the ranges, as the identity checks below show. The owner is
        // declared outside the block and so outlives the references.
        refs.GetEditable()->AssignItems(*owner.GetReadOnly());
        ASSERT_EQ(refs.GetCount(), 3);
        EXPECT_EQ(refs.GetEditable()->GetItem(0), owner.GetReadOnly()->GetItem(0));
        EXPECT_EQ(refs.GetReadOnly()->GetDateRange(0), owner.GetReadOnly()->GetItem(0));
        refs.GetEditable()->Sort();
        EXPECT_EQ(refs.GetReadOnly()->GetDateRange(0)->GetText(), "a");
        EXPECT_EQ(owner.GetReadOnly()->GetDateRange(0)->GetText(), "c"); // the owner keeps its order
        TVornDateRangeContainer probe("b", 3, 4);
        // The probe is a different object with the same text, start and end as the owner's third
        // range, so the search goes by content. After sorting to a, b, c that range stands at
        // position 1.
        EXPECT_EQ(refs.GetReadOnly()->IndexOf(probe.GetReadOnly(), 0), 1);
        refs.CheckClasses();
        refs.GetEditable()->Clear();
    }
    EXPECT_EQ(owner.GetCount(), 3); // nothing freed by the reference list
}

TEST(ReferenceList, ClassCheckNamesAStrayItem)
{
    TRangeRefListContainer refs;
    TVornDateRangeContainer range("x", 1, 2);
    // Writing to the inner list goes around the typed methods, so nothing objects until the
    // classes are checked.
    refs.GetEditable()->GetList()->push_back(&range); // a container where an access object belongs
    EXPECT_EQ(MessageOf<Exception>([&] { refs.CheckClasses(); }),
              "Exception: The object at position 0 is of class TVornDateRangeContainer, but should be of "
              "TVornAccessListObject");
}

// ---------------------------------------------------------------------------------------------------
// String lists

TEST(StringList, NamesAndValuesEscapeEquals)
{
    TVornStringListContainer container;
    TVornStringList* list = container.GetEditable();
    list->AddNameValue("a=b", "v=w");
    list->AddNameValue("Plain", "x");
    // An equals sign inside a name or value is stored as &#61;, which leaves the first real one as
    // the divider. GetString and the joined text show the stored form; the name and value getters
    // turn it back.
    EXPECT_EQ(list->GetString(0), "a&#61;b=v&#61;w");
    EXPECT_EQ(list->GetName(0), "a=b");
    EXPECT_EQ(list->GetValueFromIndex(0), "v=w");
    EXPECT_EQ(list->GetValue("a=b"), "v=w");
    EXPECT_EQ(list->GetValue("plain"), "x"); // lookups ignore case
    EXPECT_EQ(list->IndexOfName("A=B"), 0);
    EXPECT_EQ(list->IndexOfName("none"), -1);
    // An unknown name gives an empty value, just as an empty entry would; only IndexOfName tells
    // the two apart.
    EXPECT_EQ(list->GetValue("none"), "");
    list->SetValueFromIndex(1, "y=z");
    EXPECT_EQ(list->GetString(1), "Plain=y&#61;z");
    EXPECT_EQ(container.GetReadOnly()->GetJoinedText(), "a&#61;b=v&#61;w, Plain=y&#61;z");
}

TEST(StringList, FindStringOptions)
{
    TVornStringListContainer container;
    for (const char* s : {"xyz", "ABC", "ab"})
        container.GetEditable()->Add(s);
    const TVornStringListReadOnly* list = container.GetReadOnly();
    // Columns are text, start, options and position. The options add up: 1 ignores case and 2
    // accepts a partial match. So "ab" with 3 stops at ABC, position 1, while with 2 the case
    // rules ABC out and ab at position 2 is found.
    const std::tuple<const char*, int, int, int> cases[] = {
        {"ab", 0, 3, 1},  {"ab", 0, 0, 2},   {"ab", 0, 2, 2},  {"AB", 0, 2, 1},
        {"abc", 0, 1, 1}, {"abc", 0, 0, -1}, {"ab", 3, 3, -1}, {"ab", 2, 3, 2},
    };
    for (const auto& [text, start, options, expected] : cases)
        EXPECT_EQ(list->FindString(text, start, options), expected) << text << " " << start << " " << options;
}

TEST(StringList, SortByObjectDescendingAndCompare)
{
    TVornStringListContainer container;
    TVornStringList* list = container.GetEditable();
    const std::pair<const char*, int> entries[] = {{"b", 2}, {"A", 2}, {"c", 5}};
    for (auto [text, n] : entries) {
        const int i = list->Add(text);
        // The number is attached to the index returned by Add, not to the text.
        list->SetInteger(i, n);
    }
    list->SortByObjectDescending();
    // The number 5 puts c first. A and b both have 2 and are ordered by text, since b was added
    // before A.
    EXPECT_EQ(container.GetReadOnly()->GetJoinedText(), "c, A, b");
    EXPECT_EQ(list->GetInteger(0), 5);

    TVornStringListContainer other;
    other.GetEditable()->Assign(*container.GetReadOnly());
    EXPECT_TRUE(other.GetReadOnly()->SameAs(*container.GetReadOnly()));
    // Only the attached value changes, yet SameAs already fails, so it compares more than the
    // texts.
    other.GetEditable()->SetBoolean(2, false);
    EXPECT_FALSE(other.GetReadOnly()->SameAs(*container.GetReadOnly()));
    EXPECT_FALSE(other.GetReadOnly()->GetBoolean(2));
    // Numbers and booleans share one slot: this entry was given the number 2, and anything but
    // zero reads as true.
    EXPECT_TRUE(other.GetReadOnly()->GetBoolean(1));
}

namespace
{
// An owner item whose brackets are counted.
class TOwnerProbe : public TVornDateRange
{
    SX_VORN_CLASS(TOwnerProbe)
public:
    using TVornDateRange::TVornDateRange;
    // Neither override calls the base class, so the brackets are counted and have no other effect.
    void StartEdit() override { ++opened; }
    void EndEdit() override { ++closed; }
    int opened = 0, closed = 0;
};
} // namespace

TEST(StringList, OwnerItemBracketsAndOwnership)
{
    TVornDateRangeBase data;
    // Data and owner are declared before the container and therefore outlive the list that points
    // to the owner.
    TOwnerProbe owner(&data);
    TVornStringListContainer container;
    TVornStringList* list = container.GetEditable();
    list->SetOwnerItem(&owner);
    // The rows run in order on one list and build on each other: "same text" needs the x of the
    // first row, and "clear empty" needs the delete before it. A change opens and closes a bracket
    // on the owner, but writing a value that is already there does not. SetInteger goes through
    // two brackets.
    const std::tuple<const char*, std::function<void()>, int> cases[] = {
        {"add", [&] { list->Add("x"); }, 1},
        {"same text", [&] { list->SetString(0, "x"); }, 0},
        {"text", [&] { list->SetString(0, "y"); }, 1},
        {"integer", [&] { list->SetInteger(0, 4); }, 2},
        {"same integer", [&] { list->SetInteger(0, 4); }, 0},
        {"delete", [&] { list->Delete(0); }, 1},
        {"clear empty", [&] { list->Clear(); }, 0},
    };
    for (const auto& [name, change, brackets] : cases) {
        // Reset for each row, so the counts belong to one change only.
        owner.opened = owner.closed = 0;
        change();
        EXPECT_EQ(owner.opened, brackets) << name;
        EXPECT_EQ(owner.closed, brackets) << name;
    }
    const QString refused = "Exception: TVornStringList.setFreeObjects: Cannot own objects if used within a "
                            "TVornAccesListObject.";
    // Having an owner item and owning objects exclude each other, whichever is set first: here the
    // owner is already set, and three lines down the objects are.
    EXPECT_EQ(MessageOf<Exception>([&] { list->setFreeObjects(true); }), refused);
    list->SetOwnerItem(nullptr);
    list->setFreeObjects(true);
    EXPECT_EQ(MessageOf<Exception>([&] { list->SetOwnerItem(&owner); }), refused);

    int alive = 0;
    list->AddObject("owned", new TCounted(1, &alive));
    list->AddObject("second", new TCounted(2, &alive));
    // Two objects are alive, and Delete frees the one attached to the removed string.
    list->Delete(0);
    EXPECT_EQ(alive, 1);
    // The replaced object is freed as the new one comes in, so the count stays at 1.
    list->SetObject(0, new TCounted(3, &alive));
    EXPECT_EQ(alive, 1);
    list->Clear();
    EXPECT_EQ(alive, 0);

    EXPECT_EQ(MessageOf<EVornListException>([] { TVornStringListReadOnly bare; }),
              "EVornListException: TVornStringListReadOnly.Create: please use "
              "TVornStringListReadOnly.Create(baselist) "
              "instead");
}
