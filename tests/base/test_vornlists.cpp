/*
 * Checks that list changes reach registered listeners with the right codes in the right order, and
 * that edits which would create a duplicate are undone. Tests drive a bare notifier, then lists of
 * date ranges, then groups that each hold their own date-range list. A typical test fills a list,
 * clears the recorder, makes a change and compares the recorded codes, the edit count and the
 * exact exception text. The fixtures share one order: the recorder is declared before the
 * container, so it is still alive when the list announces its destruction.
 */
#include "listtestsupport.h"
#include "vornlists.h"
#include "vorntypedlists.h"

#include <gtest/gtest.h>

namespace
{

using ListTestSupport::MessageOf;
using ListTestSupport::TRecorder;

// A date-range list with a recording listener.
struct DateRanges {
    TRecorder recorder; // outlives the list, which announces its destruction
    TVornDateRangeListContainer container;
    TVornDateRangeList* list = container.GetEditable();

    // The listener is registered last, so nothing the two setters might announce ends up in the
    // recorder. By default the list refuses duplicates and raises when one turns up.
    explicit DateRanges(bool duplicates = false, bool exceptionOnDuplicate = true)
    {
        list->setDuplicates(duplicates);
        list->SetExceptionOnDuplicate(exceptionOnDuplicate);
        list->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    }
    // Hands out the item's editable face, so a setter called on the result goes through the list's
    // edit checks and notifications.
    TVornDateRange* Edit(int i) const { return list->GetEditableDateRange(i); }
    QString Text(int i) const { return list->GetDateRange(i)->GetText(); }
};

} // namespace

// ---------------------------------------------------------------------------------------------------
// Notifier

TEST(Notifier, BracketsHoldOrDropNotifications)
{
    // B begin, E end, F freeze, U unfreeze, 0/1/3 a change with that code.
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"0", {0}}, {"BB0EE", {4}}, {"B0E", {4}}, {"F0U", {}}, {"BFEU", {}}, {"FBUE", {4}}, {"B1F3UE", {4}},
    };
    // The bracket that closes last decides the outcome. In "FBUE" the count returns to zero
    // through EndUpdates, so a 4 goes out although nothing was changed; in "BFEU" it returns
    // through UnFreezeUpdates and nothing is sent. In "B1F3UE" both changes are swallowed and the
    // final E sends a single 4 in their place.
    for (const auto& [ops, expected] : cases) {
        TNotifier notifier;
        TRecorder recorder;
        notifier.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
        for (const char* op = ops; *op; ++op) {
            switch (*op) {
            case 'B':
                notifier.BeginUpdates();
                break;
            case 'E':
                notifier.EndUpdates();
                break;
            case 'F':
                notifier.FreezeUpdates();
                break;
            case 'U':
                notifier.UnFreezeUpdates();
                break;
            default:
                // Digits map straight to change codes: '3' - '0' gives 3.
                notifier.Notify(TListChange(*op - '0'));
            }
        }
        EXPECT_EQ(recorder.codes, expected) << ops;
        // The case strings are balanced, so a count other than zero means that one of the closing
        // calls did not undo its opening call.
        EXPECT_EQ(notifier.GetUpdateCount(), 0) << ops;
    }
}

// A closing call without an opening one must raise and also put the count back. If the count
// stayed at -1, the next BeginUpdates would only bring it to 0, and the change notified after it
// would go out at once instead of being held.
TEST(Notifier, UnderflowRaisesAndLeavesTheCountAtZero)
{
    TNotifier notifier;
    TRecorder recorder;
    notifier.RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    EXPECT_EQ(MessageOf<Exception>([&] { notifier.EndUpdates(); }),
              "Exception: Invalid call to TNotifier.EndUpdates: Update Count is below zero");
    EXPECT_EQ(MessageOf<Exception>([&] { notifier.UnFreezeUpdates(); }),
              "Exception: Invalid call to TNotifier.UnFreezeUpdates: Update Count is below zero");
    EXPECT_EQ(notifier.GetUpdateCount(), 0);
    // A later batch is still held back.
    notifier.BeginUpdates();
    notifier.Notify(lcAdded);
    EXPECT_TRUE(recorder.codes.empty());
    notifier.EndUpdates();
    // The held lcAdded does not arrive under its own code; the end of the batch sends one 4 for
    // whatever happened inside it.
    EXPECT_EQ(recorder.codes, std::vector<int>{4});
}

// RegisterClient returns the position of the new entry and does not merge repeats, so the same
// object and routine can be present twice. Each UnregisterClient call then removes a single
// matching entry, which means registrations and removals must be paired.
TEST(Notifier, RegistrationsAreMatchedByObjectAndRoutine)
{
    TNotifier notifier;
    TRecorder first, second;
    EXPECT_EQ(notifier.RegisterClient(TListChangeEvent(&first, &TRecorder::OnChange)), 0);
    EXPECT_EQ(notifier.RegisterClient(TListChangeEvent(&second, &TRecorder::OnChange)), 1);
    EXPECT_EQ(notifier.RegisterClient(TListChangeEvent(&second, &TRecorder::OnChange)), 2);
    notifier.UnregisterClient(TListChangeEvent(&second, &TRecorder::OnChange));
    notifier.Notify(lcEdited);
    EXPECT_EQ(first.codes, std::vector<int>{1});
    EXPECT_EQ(second.codes, std::vector<int>{1}); // its second registration remains

    notifier.UnregisterClient(TListChangeEvent(&second, &TRecorder::OnChange));
    // The stranger offers the same routine as the registered clients but is a different object. A
    // match on the routine alone would wrongly remove the entry of `first`.
    TRecorder stranger;
    EXPECT_EQ(MessageOf<EVornListException>(
                  [&] { notifier.UnregisterClient(TListChangeEvent(&stranger, &TRecorder::OnChange)); }),
              "EVornListException: TNotifier.UnregisterClient: This client is not in the list");
}

// A listener may remove its own entry while the notifier is still walking its clients. The walk
// must survive the list shrinking under it, and clients registered later must still be served.
TEST(Notifier, CallbackMayUnregisterItselfWhileNotified)
{
    TNotifier notifier;
    TRecorder after;
    int calls = 0;
    const int key = 0;
    // A lambda has no object of its own to be matched by, so the address of `key` identifies the
    // registration. The removal inside passes the same address with a null routine and still finds
    // the entry, so the key alone is enough here.
    notifier.RegisterClient(TListChangeEvent(&key, [&](TListChange) {
        ++calls;
        notifier.UnregisterClient(TListChangeEvent(&key, nullptr));
    }));
    notifier.RegisterClient(TListChangeEvent(&after, &TRecorder::OnChange));
    notifier.Notify(lcAdded);
    notifier.Notify(lcEdited);
    // The second Notify no longer reaches the removed callback, so the counter stays at 1.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(notifier.GetClientCount(), 1);
    // Asks only that something arrived. Whether `after` also sees the very notification during
    // which the entry before it vanished is left open.
    EXPECT_FALSE(after.codes.empty());
}

// ---------------------------------------------------------------------------------------------------
// Read operations

TEST(VornListRead, EmptyListAndSearchLimits)
{
    TVornDateRangeListContainer empty, other;
    TVornDateRangeContainer probe("a", 1, 2);
    const TVornListReadOnly* view = empty.GetReadOnly();
    EXPECT_EQ(view->GetCount(), 0);
    EXPECT_EQ(empty.GetCount(), 0);
    // Searches on an empty list answer -1, whereas direct access by index, further down, raises
    // EListError.
    EXPECT_EQ(view->IndexOf(probe.GetReadOnly(), 0), -1);
    EXPECT_EQ(view->FindMatching(0), -1);
    EXPECT_FALSE(view->HasDuplicates());
    EXPECT_TRUE(view->SameItems(*other.GetReadOnly()));
    EXPECT_EQ(MessageOf<EListError>([&] { view->GetItem(0); }), "EListError: List index out of bounds (0)");
    EXPECT_EQ(MessageOf<EListError>([&] { view->GetContainer(-1); }),
              "EListError: List index out of bounds (-1)");

    // Duplicates are allowed here so that two equal items can tell a search by value from a search
    // by identity.
    DateRanges two(true);
    two.list->AddDateRange("a", 1, 2);
    two.list->AddDateRange("a", 1, 2);
    // The second argument is the first index to look at, and it is included: starting at 1 finds
    // the item at 1. Starting at 2, which equals the count, is a valid call that finds nothing.
    EXPECT_EQ(two.list->IndexOf(probe.GetReadOnly(), 1), 1);
    EXPECT_EQ(two.list->IndexOf(probe.GetReadOnly(), 2), -1);
    EXPECT_TRUE(two.list->HasDuplicates());
    EXPECT_FALSE(two.list->SameItems(*empty.GetReadOnly()));
    EXPECT_TRUE(two.container.GetReadOnly()->SameItems(*two.list));
    EXPECT_EQ(two.list->IndexOfContainer(two.list->GetContainer(1), 0), 1);
    EXPECT_EQ(two.list->IndexOfItem(two.list->GetItem(1), 0), 1);
    // The probe equals both items in value, and IndexOf finds it, yet IndexOfItem answers -1
    // because it looks for that very object.
    EXPECT_EQ(two.list->IndexOfItem(probe.GetReadOnly(), 0), -1);
    EXPECT_EQ(two.list->GetReadOnlyItem(0), two.container.GetReadOnly()->GetItem(0));
}

// The comparison behind the duplicate rule respects case, so "Night" and "night" with equal dates
// count as two different items. A list that forbids duplicates therefore accepts both.
TEST(VornListRead, DateRangeTextsAreCaseSensitive)
{
    TVornDateRangeContainer a("Night", 1, 2), b("night", 1, 2), c("Night", 1, 2);
    EXPECT_FALSE(a.GetReadOnly()->SameAs(*b.GetReadOnly()));
    EXPECT_TRUE(a.GetReadOnly()->SameAs(*c.GetReadOnly()));
    DateRanges list;
    list.list->AddContainer(&a);
    list.list->AddContainer(&b); // not a duplicate
    EXPECT_EQ(list.list->GetCount(), 2);
    EXPECT_EQ(a.GetEditable()->GetOwner(), list.list);
    // Locals are destroyed in reverse order, so the list goes first. If it still owned its items,
    // it would delete two objects that live on the stack.
    list.list->SetFreeObjects(false); // a and b are the test's
}

// FreeItems depends on ownership. A list that does not own its items leaves the pointers in place,
// while an owning list destroys the items and keeps the emptied slots.
TEST(VornListRead, FreeItemsAndClassCheck)
{
    TVornDateRangeContainer a("a", 1, 2);
    {
        DateRanges shared;
        shared.list->SetFreeObjects(false);
        shared.list->AddContainer(&a);
        shared.list->FreeItems();
        EXPECT_EQ(shared.list->GetContainer(0), &a);
        EXPECT_EQ(a.GetEditable()->GetOwner(), nullptr); // a list that does not own leaves items unattached
    }
    DateRanges owning;
    owning.list->AddDateRange("x", 1, 2);
    owning.list->AddDateRange("y", 3, 4);
    owning.container.CheckClasses();
    owning.list->FreeItems();
    EXPECT_EQ(owning.list->GetCount(), 2);
    // The count stays at 2 after FreeItems, so code that walks such a list must expect null
    // containers.
    EXPECT_EQ(owning.list->GetContainer(1), nullptr);
    EXPECT_NO_THROW(owning.container.CheckClasses()); // nil slots are skipped
}

// ---------------------------------------------------------------------------------------------------
// Edit brackets and duplicate rules

TEST(VornListEdit, DuplicateEditIsRolledBack)
{
    // Both settings of the exception flag must end in the same state: the edit is undone, and only
    // the raise differs. Item 0 goes from ("a", 1, 2) to ("b", 3, 4), which is exactly item 1. The
    // outer bracket delays the duplicate check until all three fields have been set.
    for (bool raise : {true, false}) {
        DateRanges d(false, raise);
        d.list->AddDateRange("a", 1, 2);
        d.list->AddDateRange("b", 3, 4);
        d.recorder.codes.clear();
        TVornDateRange* a = d.Edit(0);
        a->StartEdit();
        a->SetStartDate(3);
        a->SetEndDate(4);
        a->SetText("b");
        if (raise)
            EXPECT_EQ(MessageOf<EVornListDuplicateException>([&] { a->EndEdit(); }),
                      "EVornListDuplicateException: TVornDateRangeList.EndEdit: Duplicates not allowed in "
                      "this list.");
        else
            a->EndEdit();
        // The old values come back into the same object, so the pointer `a` taken before the edit
        // is still good afterwards.
        EXPECT_EQ(a->GetStartDate(), 1);
        EXPECT_EQ(a->GetEndDate(), 2);
        EXPECT_EQ(a->GetText(), "a");
        // A refused edit is not announced, since listeners would otherwise react to a change that
        // no longer exists.
        EXPECT_TRUE(d.recorder.codes.empty());
        EXPECT_EQ(d.container.GetEditable()->GetEditableBase()->GetEditCount(), 0);
        EXPECT_EQ(d.list->GetEditableBase()->GetEditingIndex(), -1);
        EXPECT_EQ(d.list->GetEditableBase()->GetEditingObject(), nullptr);
        // the list is idle again: a later edit is accepted
        a->SetText("c");
        EXPECT_EQ(d.recorder.codes, std::vector<int>{1});
    }
}

// Setting a field to the value it already has sends nothing. A real change outside a bracket sends
// one code 1, and several changes within a bracket are reported together when the outermost
// EndEdit runs.
TEST(VornListEdit, SettersNotifyOnlyOnChange)
{
    DateRanges d;
    d.list->AddDateRange("a", 1, 2);
    d.recorder.codes.clear();
    TVornDateRange* a = d.Edit(0);
    a->SetStartDate(1);
    a->SetText("a");
    EXPECT_TRUE(d.recorder.codes.empty());
    a->SetEndDate(5);
    EXPECT_EQ(d.recorder.codes, std::vector<int>{1});

    // nested brackets: one copy, one check, one code 1
    d.recorder.codes.clear();
    a->StartEdit();
    a->StartEdit();
    a->SetText("b");
    EXPECT_EQ(d.list->GetEditableBase()->GetEditCount(), 2);
    a->EndEdit();
    // The inner EndEdit only lowers the count from 2 to 1, so the changed text has not been
    // announced yet.
    EXPECT_TRUE(d.recorder.codes.empty());
    a->EndEdit();
    EXPECT_EQ(d.recorder.codes, std::vector<int>{1});

    // an item not in a list edits silently
    TVornDateRangeContainer loose("x", 1, 2);
    // With no owner there is no list to check for duplicates or to notify, and the setter simply
    // stores the value.
    loose.GetEditable()->SetText("y");
    EXPECT_EQ(loose.GetReadOnly()->GetText(), "y");
}

// A list that forbids duplicates keeps a copy of the one item being edited, so it cannot have a
// second item open at the same time. A list that allows them takes no copy, and brackets on
// different items may overlap.
TEST(VornListEdit, SecondItemWhileFirstIsOpen)
{
    for (bool duplicates : {false, true}) {
        DateRanges d(duplicates);
        d.list->AddDateRange("a", 1, 2);
        d.list->AddDateRange("b", 3, 4);
        d.recorder.codes.clear();
        d.Edit(0)->StartEdit();
        if (!duplicates) {
            EXPECT_EQ(
                MessageOf<EVornListStartEditException>([&] { d.Edit(1)->StartEdit(); }),
                "EVornListStartEditException: TVornDateRangeList.StartEdit: Attempt to edit an object in the "
                "list while there are still open updates on another");
            EXPECT_EQ(d.list->GetEditableBase()->GetEditCount(), 1); // the refused bracket is undone
        } else {
            // This bracket opens and closes inside the one on item 0. It does not bring the count
            // to zero, so it causes no code of its own, and a single 1 is recorded at the end in
            // both modes.
            d.Edit(1)->StartEdit();
            d.Edit(1)->EndEdit();
        }
        d.Edit(0)->SetText("c");
        d.Edit(0)->EndEdit();
        EXPECT_EQ(d.list->GetEditableBase()->GetEditCount(), 0);
        EXPECT_EQ(d.Text(0), "c");
        EXPECT_EQ(d.recorder.codes, std::vector<int>{1});
    }
}

// Each wrong use of the brackets must raise and still leave the list idle, with no open count and
// no leftover copy. The ordinary edit at the end proves it: its single code 1 is also the only one
// recorded since the start, so the failed steps announced nothing.
TEST(VornListEdit, MisusedBracketsRaiseAndRecover)
{
    DateRanges d;
    d.list->AddDateRange("a", 1, 2);
    d.recorder.codes.clear();
    TVornDateRange* a = d.Edit(0);

    TVornDateRangeContainer stranger("zz", 8, 9);
    // Setting the owner by hand makes the item believe that it belongs to the list, although the
    // list does not hold it. StartEdit looks the item up, fails to find it and takes back the
    // count it had raised.
    stranger.GetEditable()->SetOwner(d.list);
    EXPECT_EQ(MessageOf<EVornListException>([&] { stranger.GetEditable()->StartEdit(); }),
              "EVornListException: TVornDateRangeList.StartEdit: This object is not in the list");
    EXPECT_EQ(d.list->GetEditableBase()->GetEditCount(), 0);

    EXPECT_EQ(MessageOf<EVornListException>([&] { a->EndEdit(); }),
              "EVornListException: TVornDateRangeList.EndEdit: FEditingObject not created. Probably missing "
              "call to "
              "StartEdit.");
    EXPECT_EQ(d.list->GetEditableBase()->GetEditCount(), 0);

    a->StartEdit();
    // The copy was taken under the forbidding rule, so EndEdit finds a copy that should not exist
    // in a list allowing duplicates. It raises, but it must discard the copy as well, or the next
    // StartEdit would meet a stale one.
    d.list->setDuplicates(true);
    EXPECT_EQ(
        MessageOf<EVornListException>([&] { a->EndEdit(); }),
        "EVornListException: TVornDateRangeList.EndEdit: FEditingObject created but duplicates allowed.");
    EXPECT_EQ(d.list->GetEditableBase()->GetEditingObject(), nullptr);
    d.list->setDuplicates(false);

    a->SetText("b");
    EXPECT_EQ(d.recorder.codes, std::vector<int>{1});
}

// A refused add changes neither the count nor the recorder, whether the list raises or stays
// silent. In silent mode the caller learns of the refusal only by looking, for example at the
// count.
TEST(VornListEdit, AddAndTheDuplicateRule)
{
    for (bool raise : {true, false}) {
        DateRanges d(false, raise);
        d.list->AddDateRange("a", 1, 2);
        d.recorder.codes.clear();
        TVornDateRangeContainer again("a", 1, 2);
        if (raise)
            EXPECT_EQ(
                MessageOf<EVornListDuplicateException>([&] { d.list->AddContainer(&again); }),
                "EVornListDuplicateException: TVornDateRangeList: This list does not allow duplicates.");
        else
            d.list->AddContainer(&again);
        EXPECT_EQ(d.list->GetCount(), 1);
        // Ownership passes only when an add succeeds. Here `again` is a stack object, so a list
        // that claimed it after refusing it would later delete memory it must not touch.
        EXPECT_EQ(again.GetEditable()->GetOwner(), nullptr); // still the caller's
        EXPECT_TRUE(d.recorder.codes.empty());
        if (raise)
            EXPECT_THROW(d.list->AddDateRange("a", 1, 2), EVornListDuplicateException);
        else
            d.list->AddDateRange("a", 1, 2);
        EXPECT_EQ(d.list->GetCount(), 1);
    }
    DateRanges allowing(true);
    allowing.list->AddDateRange("a", 1, 2);
    allowing.list->AddDateRange("a", 1, 2);
    allowing.Edit(0)->StartEdit();
    EXPECT_EQ(allowing.list->GetEditableBase()->GetEditingObject(), nullptr); // no copy taken
    allowing.Edit(0)->EndEdit();
    // Two adds give 0 and 0. The bracket around no change at all still gives 1, because no copy
    // exists to compare with.
    EXPECT_EQ(allowing.recorder.codes, (std::vector<int>{0, 0, 1}));
}

// Every case starts from the same two items and records only what its own action sends. Where
// sorting is on, the re-sort is announced as 4 before the add or edit itself, so a listener that
// gets the 0 or 1 already sees the final order.
TEST(VornListEdit, NotificationCodesAndOrder)
{
    struct Case {
        const char* name;
        bool sorted;
        std::function<void(DateRanges&)> run;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"add", false, [](DateRanges& d) { d.list->AddDateRange("n", 9, 9); }, {0}},
        {"sorted add", true, [](DateRanges& d) { d.list->AddDateRange("n", 0.5, 9); }, {4, 0}},
        {"sorted edit", true, [](DateRanges& d) { d.Edit(0)->SetStartDate(10); }, {4, 1}},
        {"delete", true, [](DateRanges& d) { d.list->Delete(0); }, {3}},
        {"clear", false, [](DateRanges& d) { d.list->Clear(); }, {4}},
        {"held adds",
         true,
         [](DateRanges& d) {
             // The holds nest: the first EndUpdates sends nothing, and the second sends one 4
             // covering both adds and the sorting. The new items start at 0.5 and 0.25, ahead of
             // the existing 1, so the order check below has something to find.
             d.list->BeginUpdates();
             d.list->BeginUpdates();
             d.list->AddDateRange("n", 0.5, 9);
             d.list->AddDateRange("m", 0.25, 9);
             d.list->EndUpdates();
             d.list->EndUpdates();
         },
         {4}},
        {"resort", false, [](DateRanges& d) { d.list->Resort(); }, {4}},
        {"sort on", false, [](DateRanges& d) { d.list->SetSorted(true); }, {4}},
        {"sort off", true, [](DateRanges& d) { d.list->SetSorted(false); }, {}},
        {"sort unchanged", true, [](DateRanges& d) { d.list->SetSorted(true); }, {}},
    };
    for (const Case& c : cases) {
        DateRanges d;
        // The items go in as 3, then 1, so switching sorting on really moves them. In "sorted
        // edit" index 0 is therefore "a", and a new start date of 10 pushes it behind "b".
        d.list->AddDateRange("b", 3, 4);
        d.list->AddDateRange("a", 1, 2);
        d.list->SetSorted(c.sorted);
        d.recorder.codes.clear();
        c.run(d);
        EXPECT_EQ(d.recorder.codes, c.expected) << c.name;
        // This covers "sort off" too: giving up sorting leaves the items in the order they had.
        if (c.sorted) {
            for (int i = 1; i < d.list->GetCount(); ++i)
                EXPECT_LE(d.list->GetDateRange(i - 1)->GetStartDate(),
                          d.list->GetDateRange(i)->GetStartDate())
                    << c.name;
        }
    }

    DateRanges empty;
    // Clearing an empty list is still announced, so a listener cannot take a 4 as proof that the
    // contents differ.
    empty.list->Clear();
    EXPECT_EQ(empty.recorder.codes, std::vector<int>{4});
    EXPECT_EQ(MessageOf<Exception>([&] { empty.list->EndUpdates(); }),
              "Exception: Invalid call to TNotifier.EndUpdates: Update Count is below zero");
}

// Forbidding duplicates is refused while equal items are present, and the flag keeps its old
// value, so a forbidding list never starts out with duplicates.
TEST(VornListEdit, SetDuplicatesOnAListThatHasThem)
{
    DateRanges d(true);
    d.list->AddDateRange("a", 1, 2);
    d.list->AddDateRange("a", 1, 2);
    EXPECT_EQ(MessageOf<EVornListException>([&] { d.list->setDuplicates(false); }),
              "EVornListException: TVornDateRangeList.setDuplicates: List already has duplicates.");
    EXPECT_TRUE(d.list->GetDuplicates());
}

// An owning list takes deep copies and a list that does not own its items shares the source's
// containers. The sorting and duplicate settings travel with the items, but the ownership setting
// stays that of the target.
TEST(VornListEdit, Assign)
{
    DateRanges source;
    source.list->AddDateRange("c", 5, 6);
    source.list->AddDateRange("a", 1, 2);
    source.list->SetExceptionOnDuplicate(false);
    source.list->SetSorted(true);

    DateRanges copy(true);
    copy.list->AddDateRange("old", 9, 9);
    copy.recorder.codes.clear();
    copy.list->Assign(*source.container.GetReadOnly());
    // Dropping the old item, copying two new ones and taking over the flags is reported as one 4,
    // not step by step.
    EXPECT_EQ(copy.recorder.codes, std::vector<int>{4});
    ASSERT_EQ(copy.list->GetCount(), 2);
    EXPECT_EQ(copy.Text(0), "a");
    EXPECT_TRUE(copy.list->GetSorted());
    EXPECT_FALSE(copy.list->GetDuplicates());
    EXPECT_FALSE(copy.list->GetExceptionOnDuplicate());
    EXPECT_NE(copy.list->GetContainer(0), source.list->GetContainer(0)); // deep copies
    EXPECT_EQ(copy.Edit(0)->GetOwner(), copy.list);

    DateRanges shared;
    shared.list->SetFreeObjects(false);
    shared.list->Assign(*source.list);
    EXPECT_EQ(shared.list->GetContainer(0), source.list->GetContainer(0));
    EXPECT_EQ(shared.list->GetContainer(1), source.list->GetContainer(1));
    // If the setting were copied from the owning source, both lists would delete the same
    // containers.
    EXPECT_FALSE(shared.list->GetFreeObjects());

    source.recorder.codes.clear();
    // The source is the read-only face of the very container being filled. Emptying the target
    // before copying would lose the items.
    source.list->Assign(*source.container.GetReadOnly()); // onto itself: nothing lost
    EXPECT_EQ(source.list->GetCount(), 2);
}

// The destruction notice must go out before the items are freed, because a listener may still read
// them, as this one does.
TEST(VornListEdit, DestructionAnnouncesWhileItemsExist)
{
    std::vector<QString> seen;
    bool raise = false;
    {
        auto d = std::make_unique<TVornDateRangeListContainer>();
        d->GetEditable()->AddDateRange("a", 1, 2);
        const int key = 0;
        // The listener keeps its own copy of this pointer, since it runs while `d` is being reset
        // and should not go through `d` then.
        TVornDateRangeList* list = d->GetEditable();
        d->RegisterClient(TListChangeEvent(&key, [&, list](TListChange code) {
            if (code == lcDestroyed)
                seen.push_back(list->GetDateRange(0)->GetText());
            if (raise)
                throw Exception("listener failed");
        }));
        // Raising is switched on only now, so the adding and registering above cannot fail; only
        // notifications sent during destruction meet the exception.
        raise = true;
        d.reset(); // a failing listener does not escape the destructor
    }
    EXPECT_EQ(seen, std::vector<QString>{"a"});
}

// ---------------------------------------------------------------------------------------------------
// A family whose item holds a nested date-range list

namespace
{

// The data of one group: a name and a complete date-range list of its own. The access classes
// below reach both through FData and store nothing of the group themselves.
class TGroupBase : public TVornBaseListObject
{
    SX_VORN_CLASS(TGroupBase)
public:
    QString FName;
    TVornDateRangeListContainer FRanges;
};

class TGroupReadOnly : public TVornAccessListObjectOf<TGroupBase>
{
    SX_VORN_CLASS(TGroupReadOnly)
public:
    using TVornAccessListObjectOf::TVornAccessListObjectOf;
    QString GetName() const { return FData->FName; }
    TVornDateRangeListReadOnly* GetRanges() const { return FData->FRanges.GetReadOnly(); }
    // Only the name counts, so two groups with the same name are duplicates whatever ranges they
    // hold. The rollback test relies on this.
    bool SameAs(const TGroupReadOnly& other) const { return GetName() == other.GetName(); }
    // Copies the nested ranges as well as the name. The name is written straight into the data,
    // with no edit bracket of its own.
    void Assign(const TVornAccessListObject& source) override
    {
        const auto& from = VornCast<TGroupReadOnly>(&source);
        FData->FName = from.GetName();
        FData->FRanges.GetEditable()->AssignWithoutOwner(*from.GetRanges());
    }
};

// The editable face of a group. It counts the brackets opened and closed on it, so tests can see
// how often a change in the nested list is passed up to the group.
class TGroup : public TGroupReadOnly
{
    SX_VORN_CLASS(TGroup)
public:
    using TGroupReadOnly::TGroupReadOnly;
    void SetName(const QString& value) { SetInEdit(FData->FName, value); }
    TVornDateRangeList* GetEditableRanges() const { return FData->FRanges.GetEditable(); }
    // Ties the nested list to this group once the group joins a list. From then on a change to the
    // ranges opens and closes an edit of the group.
    void AttachedToList() override { GetEditableRanges()->SetOwnerItem(this); }
    void StartEdit() override
    {
        // Counted before the base call, which may raise, so refused attempts are included. EndEdit
        // counts in the same way, and equal totals mean that every opening was answered by a
        // closing.
        ++opened;
        TGroupReadOnly::StartEdit();
    }
    void EndEdit() override
    {
        ++closed;
        TGroupReadOnly::EndEdit();
    }
    int opened = 0, closed = 0;
};

class TGroupContainer : public TVornContainerListObjectOf<TGroupBase, TGroupReadOnly, TGroup>
{
    SX_VORN_CLASS(TGroupContainer)
public:
    explicit TGroupContainer(const QString& name) : TVornContainerListObjectOf(std::make_unique<TGroupBase>())
    {
        GetData()->FName = name;
    }
    // Builds an independent group: the delegated constructor sets the name, and Assign then copies
    // the ranges into the new group's own list.
    explicit TGroupContainer(const TGroupReadOnly& source) : TGroupContainer(source.GetName())
    {
        GetData()->FRanges.GetEditable()->Assign(*source.GetRanges());
    }
};

class TGroupListBaseReadOnly : public TVornListBaseReadOnlySameAs<TGroupReadOnly>
{
    SX_VORN_CLASS(TGroupListBaseReadOnly)
public:
    using TVornListBaseReadOnlySameAs::TVornListBaseReadOnlySameAs;
};

class TGroupListBase : public TVornListBaseCopying<TGroupContainer, TGroupReadOnly>
{
    SX_VORN_CLASS(TGroupListBase)
public:
    using TVornListBaseCopying::TVornListBaseCopying;
};

class TGroupListReadOnly : public TVornListReadOnly
{
    SX_VORN_CLASS(TGroupListReadOnly)
public:
    using TVornListReadOnly::TVornListReadOnly;
};

class TGroupList : public TVornList
{
    SX_VORN_CLASS(TGroupList)
public:
    using TVornList::TVornList;
    // The cast is unchecked and holds only because nothing but TGroupContainer is ever added to
    // this list.
    TGroup* GetGroup(int index) const { return static_cast<TGroup*>(GetContainer(index)->GetEditable()); }
    void Sort() override
    {
        // The comparison returns a negative number, zero or a positive number, so "one" comes
        // before "two".
        SortWith([](TVornContainerListObject* a, TVornContainerListObject* b) {
            return QString::compare(static_cast<TGroupReadOnly*>(a->GetReadOnly())->GetName(),
                                    static_cast<TGroupReadOnly*>(b->GetReadOnly())->GetName());
        });
    }
};

class TGroupListContainer
    : public TVornListContainerOf<TGroupListBaseReadOnly, TGroupListBase, TGroupListReadOnly, TGroupList>
{
    SX_VORN_CLASS(TGroupListContainer)
};

// Two groups in a list that forbids duplicates, which makes each edit keep a copy that can be
// restored. The recorder is registered after the adds, so it starts out empty.
struct Groups {
    TRecorder recorder;
    TGroupListContainer container;
    TGroupList* list = container.GetEditable();
    Groups()
    {
        list->setDuplicates(false);
        list->Add(std::make_unique<TGroupContainer>("one"));
        list->Add(std::make_unique<TGroupContainer>("two"));
        list->RegisterClient(TListChangeEvent(&recorder, &TRecorder::OnChange));
    }
};

} // namespace

TEST(VornListNested, EachNestedChangeIsOneEditOfTheOwner)
{
    // Switching sorting on sorts inside its own bracket, so the owner sees two nested brackets: still
    // one edit of the owner's list.
    const std::tuple<const char*, std::function<void(TGroup*)>, int> cases[] = {
        {"add", [](TGroup* g) { g->GetEditableRanges()->AddDateRange("r", 1, 2); }, 1},
        {"deep edit",
         [](TGroup* g) {
             TVornDateRange* r = g->GetEditableRanges()->GetEditableDateRange(0);
             r->StartEdit();
             r->StartEdit();
             r->SetText("deep");
             r->EndEdit();
             r->EndEdit();
         },
         1},
        {"delete", [](TGroup* g) { g->GetEditableRanges()->Delete(0); }, 1},
        {"clear", [](TGroup* g) { g->GetEditableRanges()->Clear(); }, 1},
        {"flag", [](TGroup* g) { g->GetEditableRanges()->SetExceptionOnDuplicate(false); }, 1},
        {"sorted", [](TGroup* g) { g->GetEditableRanges()->SetSorted(true); }, 2},
    };
    // The number in each case is how many brackets the owner should see. Even where it is 2, the
    // owner's list must report a single code 1 and end with no open edit.
    for (const auto& [name, change, brackets] : cases) {
        Groups g;
        TGroup* one = g.list->GetGroup(0);
        one->GetEditableRanges()->AddDateRange("first", 5, 6);
        // Adding the first range has already opened and closed an edit of the group, so the
        // counters and the recorder start afresh before the change under test.
        one->opened = one->closed = 0;
        g.recorder.codes.clear();
        change(one);
        EXPECT_EQ(one->opened, brackets) << name;
        EXPECT_EQ(one->closed, brackets) << name;
        EXPECT_EQ(g.recorder.codes, std::vector<int>{1}) << name;
        EXPECT_EQ(g.list->GetEditableBase()->GetEditCount(), 0) << name;
    }
}

// When an inner edit fails, the bracket it opened on the owner must be closed too. Otherwise the
// group would stay open for good, and its list would refuse to edit any other group.
TEST(VornListNested, RefusedNestedEditClosesTheOwner)
{
    Groups g;
    TGroup* one = g.list->GetGroup(0);
    TVornDateRangeList* ranges = one->GetEditableRanges();
    ranges->setDuplicates(false);
    ranges->AddDateRange("a", 1, 2);
    ranges->AddDateRange("b", 3, 4);
    one->opened = one->closed = 0;
    g.recorder.codes.clear();

    TVornDateRange* a = ranges->GetEditableDateRange(0);
    a->StartEdit();
    // These values turn the range into a copy of ("b", 3, 4), so the nested list refuses the edit
    // and restores "a".
    a->SetStartDate(3);
    a->SetEndDate(4);
    a->SetText("b");
    EXPECT_THROW(a->EndEdit(), EVornListDuplicateException);
    EXPECT_EQ(one->opened, one->closed);
    EXPECT_EQ(g.list->GetEditableBase()->GetEditCount(), 0);
    EXPECT_EQ(a->GetText(), "a");

    TVornDateRangeContainer stranger("zz", 8, 9);
    stranger.GetEditable()->SetOwner(ranges);
    EXPECT_THROW(stranger.GetEditable()->StartEdit(), EVornListException);
    EXPECT_EQ(one->opened, one->closed);
    EXPECT_EQ(g.list->GetEditableBase()->GetEditCount(), 0);

    // an edit that makes the owner equal to another group is rolled back, nested list included
    one->StartEdit();
    // The name alone makes this group a duplicate of the second one. Clearing the ranges in the
    // same bracket shows that the rollback also brings back both nested items, not just the name.
    one->SetName("two");
    ranges->Clear();
    EXPECT_THROW(one->EndEdit(), EVornListDuplicateException);
    EXPECT_EQ(one->GetName(), "one");
    EXPECT_EQ(one->GetRanges()->GetCount(), 2);
    EXPECT_EQ(g.list->GetEditableBase()->GetEditCount(), 0);
}

// ---------------------------------------------------------------------------------------------------
// Points

TEST(VornFloatPoints, SortByDistanceFromTheOrigin)
{
    // The distances are 5 for (3, 4), about 1.41 for (1, 1) and 2 for (0, -2), which gives the
    // expected order. Sorting by x or y alone would put (0, -2) first.
    TVornFloatPointListContainer points;
    TVornFloatPointList* list = points.GetEditable();
    for (auto [x, y] : {std::pair{3.0L, 4.0L}, {1.0L, 1.0L}, {0.0L, -2.0L}})
        list->AddContainer(std::make_unique<TVornFloatPointContainer>(x, y));
    list->Sort();
    const std::pair<Extended, Extended> expected[] = {{1, 1}, {0, -2}, {3, 4}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(points.GetReadOnly()->GetPoint(i)->GetX(), expected[i].first);
        EXPECT_EQ(points.GetReadOnly()->GetPoint(i)->GetY(), expected[i].second);
    }
    TVornFloatPointContainer copy(*list->GetPoint(2));
    EXPECT_TRUE(copy.GetReadOnly()->SameAs(*list->GetPoint(2)));
}
