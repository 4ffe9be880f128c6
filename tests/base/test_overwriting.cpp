/*
 * Tests the decisions made before a file is overwritten, and that a save which fails afterwards
 * keeps the old file. A question goes from AskYesNoCancelAll or OverwriteCheck to the installed
 * presenter, which TQuestions replaces so that no dialog opens and each question is recorded.
 * Answers given "to all" are remembered only while a TAllChoicesHolder is alive. The last tests
 * use real locks, folder permissions and a hook that throws to make replacing a file fail.
 */
#include "overwriting.h"
#include "sxmessagebox.h"
#include "sxsafefile.h"
#include "uYesNoCancelAll.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{
// Answers questions with a queue of raw answers and records them.
struct TQuestions {
    // The presenters are shared by the whole program, so the former ones are kept here and put
    // back by the destructor. Both lambdas hold this object's address, so it must stay where it is
    // while they are installed.
    TQuestions()
    {
        previousQuestion = SetYesNoCancelAllPresenter([this](const TYesNoCancelAllQuestion& q) {
            asked.push_back(q);
            // The question has already been recorded, so the first one takes answer 0. Once the
            // answers run out the first is used again, and with no answers at all the question's
            // own default is given.
            return answers.empty() ? q.DefaultAnswer
                                   : answers[asked.size() - 1 < answers.size() ? asked.size() - 1 : 0];
        });
        previousBox = SetMessageBoxPresenter([this](const QString&, const QString& text, unsigned) {
            messages.append(text);
            return IDOK;
        });
    }
    ~TQuestions()
    {
        SetYesNoCancelAllPresenter(std::move(previousQuestion));
        SetMessageBoxPresenter(std::move(previousBox));
    }
    std::vector<int> answers;
    std::vector<TYesNoCancelAllQuestion> asked;
    QStringList messages;
    TYesNoCancelAllPresenter previousQuestion;
    TMessageBoxPresenter previousBox;
};

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A failed assertion ends only this helper; the calling test goes on.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    // An unreadable file and an empty one both give an empty array, so callers compare with text
    // that is not empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(AllChoices, CollapseFoldsAnswersToAll)
{
    const int expected[] = {0, 1, 2, 0, 1, 2};
    // The raw values 3 to 5 are the "to all" forms of 0 to 2, so 4 becomes 1.
    for (int raw = 0; raw < 6; ++raw)
        EXPECT_EQ(CollapseAllChoice(raw), expected[raw]) << raw;
}

TEST(AllChoices, WithoutAKeyTheAllBoxIsOffAndNothingIsRemembered)
{
    TQuestions q;
    q.answers = {ycaNoToAll};
    // The answer comes back as a plain ycaNo even though the presenter gave the "to all" form.
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("Save?"), ycaYes, QString(), QString(), false, true), ycaNo);
    ASSERT_EQ(q.asked.size(), 1u);
    EXPECT_FALSE(q.asked[0].AllEnabled);
    EXPECT_EQ(TAllChoices::Current(), nullptr);
}

TEST(AllChoices, AnAnswerToAllSticksWhileAHolderKeepsTheChoices)
{
    TQuestions q;
    const QString key = QStringLiteral("recordclosequerysave");
    {
        // Keeps the choices until the end of this block; the checks after it rely on its
        // destruction.
        TAllChoicesHolder run;
        q.answers = {ycaNoToAll};
        EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("a has changed"), ycaYes, key, QString(), true, true),
                  ycaNo);
        EXPECT_TRUE(q.asked[0].AllEnabled);
        EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("b has changed"), ycaYes, key, QString(), true, true),
                  ycaNo);
        EXPECT_EQ(
            AskYesNoCancelAll(QStringLiteral("c has changed"), ycaYes, key.toUpper(), QString(), true, true),
            ycaNo);
        // Still one question after three calls: the second and third were answered from the
        // remembered choice, and the key in capitals found the same entry.
        EXPECT_EQ(q.asked.size(), 1u);
        // Another key is asked for itself.
        q.answers = {ycaNoToAll, ycaYes};
        // This is the second recorded question, so it takes the second answer in the queue.
        EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("x"), ycaYes, QStringLiteral("eprsavefeedback"), QString(),
                                    true, true),
                  ycaYes);
        EXPECT_EQ(q.asked.size(), 2u);
        // A "no" to all is kept for its key and does not count as cancelling.
        EXPECT_FALSE(run.Get().GetCancelledToAll());
    }
    EXPECT_EQ(TAllChoices::Current(), nullptr);
    q.answers = {ycaYes};
    // Emptying the record also sends the queue back to its first answer.
    q.asked.clear();
    // The default is ycaNo, so ycaYes shows that the question was really put again and the earlier
    // choice is gone.
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("d has changed"), ycaNo, key, QString(), true, true), ycaYes);
    EXPECT_EQ(q.asked.size(), 1u);
}

TEST(AllChoices, CancelToAllSetsTheSharedFlagAndAPlainAnswerIsNotRemembered)
{
    TQuestions q;
    TAllChoicesHolder run;
    q.answers = {ycaYes, ycaCancelToAll};
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("1"), ycaYes, QStringLiteral("k"), QString(), true, true),
              ycaYes);
    // An entry counts as settled only after a "to all" answer, so the plain yes leads to a second
    // question for the same key.
    EXPECT_FALSE(run.Get().GetChoice(QStringLiteral("k")).AllGiven);
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("2"), ycaYes, QStringLiteral("k"), QString(), true, true),
              ycaCancel);
    EXPECT_TRUE(run.Get().GetCancelledToAll());
    // The answer now comes from the choices kept by the holder; the count below stays at 2.
    EXPECT_EQ(AskYesNoCancelAll(QStringLiteral("3"), ycaYes, QStringLiteral("k"), QString(), true, true),
              ycaCancel);
    EXPECT_EQ(q.asked.size(), 2u);
}

TEST(OverwriteCheck, DecidesWithoutTouchingTheFile)
{
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("records.sxf"));
    const QString readOnly = dir.filePath(QStringLiteral("kept.sxf"));
    WriteFile(existing, "old");
    WriteFile(readOnly, "old");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner);
    const QString missing = dir.filePath(QStringLiteral("new.sxf"));
    struct Case {
        const char* name;
        int mode;
        QString file;
        bool report;
        std::vector<int> answers;
        // 0 means go ahead, 1 means keep this file, and 2 means the user cancelled everything.
        int expected;
        int questions;
        QStringList messages;
    };
    // The missing file is paired with a "no" to show that nobody is asked when there is nothing to
    // overwrite. A reported refusal shows a message, a quiet one gives the same result without it.
    const Case cases[] = {
        {"missing file", omAsk, missing, true, {ycaNo}, 0, 0, {}},
        {"yes", omAsk, existing, true, {ycaYes}, 0, 1, {}},
        {"read-only file, yes", omAsk, readOnly, true, {ycaYes}, 0, 1, {}},
        {"no", omAsk, existing, true, {ycaNo}, 1, 1, {}},
        {"cancel to all", omAsk, existing, true, {ycaCancelToAll}, 2, 1, {}},
        {"never, reported",
         omNeverOverwrite,
         existing,
         true,
         {},
         1,
         0,
         {existing + QStringLiteral(" already exists and will not be overwritten")}},
        {"never, quiet", omNeverOverwrite, existing, false, {}, 1, 0, {}},
        {"always", omAlwaysOverwrite, existing, true, {}, 0, 0, {}},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that recorded questions and messages start from nothing.
        TQuestions q;
        q.answers = c.answers;
        EXPECT_EQ(OverwriteCheck().Check(c.mode, c.file, c.report, QStringLiteral("recordsaveoverwrite")),
                  c.expected)
            << c.name;
        EXPECT_EQ(int(q.asked.size()), c.questions) << c.name;
        if (!q.asked.empty()) {
            EXPECT_EQ(q.asked[0].Text, c.file + QStringLiteral(" already exists, Overwrite?")) << c.name;
            EXPECT_EQ(q.asked[0].DefaultAnswer, ycaYes);
            // Cancel is offered only together with the "to all" choice, not as an answer for this
            // file alone.
            EXPECT_FALSE(q.asked[0].AllowCancel);
            EXPECT_TRUE(q.asked[0].AllowCancelWithAll);
            EXPECT_TRUE(q.asked[0].AllEnabled);
        }
        EXPECT_EQ(q.messages, c.messages) << c.name;
        // The content is compared even after a "yes": the check only decides, and writing is left
        // to the caller.
        EXPECT_EQ(ReadFile(existing), QByteArray("old")) << c.name;
    }
    EXPECT_TRUE(QFile::exists(readOnly));
}

TEST(OverwriteCheck, ATargetThatCannotBeReplacedIsKeptWithAMessage)
{
    QTemporaryDir dir;
    const QString locked = dir.filePath(QStringLiteral("open.sxf"));
    WriteFile(locked, "old");
    const int holder = open(QFile::encodeName(locked).constData(), O_RDONLY);
    ASSERT_GE(holder, 0);
    // The lock belongs to this one opening of the file, so another opening conflicts with it even
    // within the same process. LOCK_NB makes the call fail at once instead of waiting.
    ASSERT_EQ(flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(CanReplaceFile(locked));
    {
        TQuestions q;
        q.answers = {ycaYes};
        // The user says yes, yet the result is 1: the file is kept because it cannot be replaced,
        // and the message says why.
        EXPECT_EQ(OverwriteCheck().Check(omAsk, locked, true, QString()), 1);
        EXPECT_EQ(q.messages,
                  QStringList{locked + QStringLiteral(
                                           " could not be overwritten, check that it is not already open")});
    }
    // Closing the descriptor releases the lock, and the same file can then be replaced.
    close(holder);
    EXPECT_TRUE(CanReplaceFile(locked));

    if (geteuid() != 0) { // the superuser may write into any folder
        const QString folder = dir.filePath(QStringLiteral("closed"));
        ASSERT_TRUE(QDir().mkdir(folder));
        WriteFile(folder + QStringLiteral("/a.sxf"), "old");
        // The folder can be read and entered but not written to, so no new file can take the old
        // one's place, whatever the file's own permissions are.
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(CanReplaceFile(folder + QStringLiteral("/a.sxf")));
        // Write permission is given back so that the temporary folder can be removed with its
        // contents.
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    // An existing folder is not a file that can be replaced.
    EXPECT_FALSE(CanReplaceFile(dir.path()));
}

TEST(OverwriteCheck, AFailedWriteAfterYesLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("records.sxf"));
    WriteFile(target, "the old record");
    TQuestions q;
    q.answers = {ycaYes};
    ASSERT_EQ(OverwriteCheck().Check(omAsk, target, true, QStringLiteral("recordsaveoverwrite")), 0);
    // The hook stands in for a disk error before the new content takes the place of the old.
    TSafeFileReplace::SetBeforeReplaceHook([] { throw std::runtime_error("disk full"); });
    try {
        TSafeFileReplace save(target);
        save.Device().write("half a new rec");
        save.Commit();
        // Reached only when nothing was thrown, which would mean that the hook did not run.
        ADD_FAILURE() << "the write did not fail";
    } catch (const std::exception&) {
    }
    // The hook is static and would outlive this test, making later saves fail as well.
    TSafeFileReplace::SetBeforeReplaceHook(nullptr);
    // Neither the partial text nor an empty file may show up under the target's name.
    EXPECT_EQ(ReadFile(target), QByteArray("the old record"));
}
