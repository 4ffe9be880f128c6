/*
 * Works on texts and lists of texts: printable forms of bytes, splitting into fields and tokens,
 * tolerant comparison of names, and the wording of summaries. The functions keep no changing
 * state, and results come back as values or in the lists passed in. The name comparisons cut both
 * names into upper-case words with NextToken and then look for a partner for each word of the
 * shorter name. BuildListSummary assembles a whole report from the small line helpers before it.
 */
#include "Strings.h"

#include "sxcp1252.h"
#include "sxexceptions.h"
#include "sxmath.h"
#include "sxstrings.h"

#include <algorithm>
#include <vector>

// A negative count, or one beyond the end, means all bytes from the offset on. Bytes 01 AB FF with
// count 2 and offset 1 give "AB-FF"; an offset past the end gives an empty text.
QString BytesToHexWithDashes(const QByteArray& bytes, int count, int offset)
{
    offset = std::max(offset, 0);
    const int available = std::max(0, int(bytes.size()) - offset);
    if (count < 0 || count > available)
        count = available;
    return QString::fromLatin1(bytes.mid(offset, count).toHex('-').toUpper());
}

QString AppendWithSeparator(const QString& existing, const QString& addition, const QString& separator)
{
    return existing.isEmpty() ? addition : existing + separator + addition;
}

QString ToPrintableText(const QByteArray& bytes)
{
    QString result;
    for (char b : bytes) {
        // Plain char may be signed; without the cast, bytes from 128 up would be negative and be
        // shown as control codes.
        const auto u = static_cast<unsigned char>(b);
        // Control codes appear as decimal numbers in brackets, so "A" followed by CR becomes
        // "A[13]".
        if (u < 32)
            result += u'[' + QString::number(u) + u']';
        else
            result += Cp1252ToUnicode(u);
    }
    return result;
}

QString ShowControlCharacters(const QString& text)
{
    return ToPrintableText(UnicodeToCp1252(text));
}

namespace
{
// Sorting makes the comparison independent of letter order, and DifferenceOfSorted relies on it.
QString SortedUpper(const QString& s)
{
    QString u = UpperCase(s);
    std::sort(u.begin(), u.end());
    return u;
}

// Counts the extra characters of the longer text plus those left without a partner. "AABC" and
// "ABD" give 2: dropping one A costs 1, then C and D do not match. The arguments are copies
// because both are cut down on the way.
int DifferenceOfSorted(QString a, QString b)
{
    if (a == b)
        return 0;
    // Swaps the two, so that the code below can take a as the longer one.
    if (a.size() < b.size())
        return DifferenceOfSorted(b, a);
    if (a.size() > b.size()) {
        const int la = a.size(), lb = b.size();
        int p = 0;
        while (p < b.size() && a.size() != b.size()) {
            if (a[p] != b[p])
                a.remove(p, 1);
            else
                ++p;
        }
        // When b is used up first, the surplus is still at the end of a: "ABCD" against "AB" is
        // cut to "AB" and gives 2.
        a.truncate(b.size());
        return (la - lb) + DifferenceOfSorted(a, b);
    }
    // Takes out pairs in the same place. The position moves on only after a mismatch, because a
    // removal brings the next characters to it.
    for (int p = 0; p < a.size();) {
        if (a[p] == b[p]) {
            a.remove(p, 1);
            b.remove(p, 1);
        } else
            ++p;
    }
    // Pairs equal characters in different places. The lengths stay equal throughout, so what
    // remains in a is the number of unmatched characters.
    for (int p = 0; p < a.size();) {
        const int q = b.indexOf(a[p]);
        if (q >= 0) {
            a.remove(p, 1);
            b.remove(q, 1);
        } else
            ++p;
    }
    return a.size();
}
} // namespace

// Case and letter order do not count: "ROAD" and "Dora" give 0.
int CharacterDifference(const QString& a, const QString& b)
{
    return DifferenceOfSorted(SortedUpper(a), SortedUpper(b));
}

// The first and last words are the first and last name and all between is the middle: "A B C D"
// gives "A", "D" and "B C". A single word is taken as the first name, and the other two are
// cleared.
void SplitPersonName(const QString& name, QString& firstName, QString& lastName, QString& middle)
{
    const QString trimmed = Trim(name);
    const int first = trimmed.indexOf(u' ');
    if (first < 0) {
        firstName = trimmed;
        lastName.clear();
        middle.clear();
        return;
    }
    const int last = trimmed.lastIndexOf(u' ');
    firstName = Trim(trimmed.left(first));
    lastName = Trim(trimmed.mid(last + 1));
    middle = last > first ? Trim(trimmed.mid(first + 1, last - first - 1)) : QString();
}

// Fields count from 0 and each must be closed by a delimiter: in "a;b;" field 1 is "b", while in
// "a;b" it is empty.
QString GetDelimitedField(const QString& text, QChar delimiter, int index)
{
    // The limit comes from the length of the text, not from its number of fields; a field missing
    // within the limit gives an empty result instead.
    if (index < 0 || index >= text.size() - 1)
        throw ERangeError(SxMessages::RangeError);
    int start = 0;
    for (int i = 0; i < index; ++i) {
        const int d = text.indexOf(delimiter, start);
        if (d < 0)
            return QString();
        start = d + 1;
    }
    const int end = text.indexOf(delimiter, start);
    return end < 0 ? QString() : text.mid(start, end - start);
}

// The cursor counts from 1 and is left at the first unread character. Separators are dropped, but
// a terminator is a token of its own: "a (b" with blank and "(" gives "a", "(" and "b". An empty
// result means that the text is used up.
QString NextToken(const QString& text, int& cursor, const QString& separators, const QString& terminators)
{
    int p = std::max(cursor, 1) - 1;
    while (p < text.size() && separators.contains(text[p]))
        ++p;
    if (p >= text.size()) {
        cursor = p + 1;
        return QString();
    }
    const int start = p;
    if (terminators.contains(text[p]))
        ++p;
    else
        while (p < text.size() && !separators.contains(text[p]) && !terminators.contains(text[p]))
            ++p;
    cursor = p + 1;
    return text.mid(start, p - start);
}

void SplitIntoTokens(const QString& text, const QString& separators, const QString& terminators,
                     QStringList& list)
{
    list.clear();
    int cursor = 1;
    // Tokens are never empty before the end of the text, so the first empty one can end the loop.
    for (QString token = NextToken(text, cursor, separators, terminators); !token.isEmpty();
         token = NextToken(text, cursor, separators, terminators))
        list << token;
}

namespace
{
QStringList NameTokens(const QString& name)
{
    static const QStringList titles = {"MR", "SIR", "CAPTAIN", "MASTER", "MS", "MISS", "MRS"};
    QStringList tokens;
    // Dots and commas separate too, so "Mr." arrives as "MR" and is found among the titles,
    // wherever it stands in the name.
    SplitIntoTokens(UpperCase(name), QStringLiteral(" .,"), QString(), tokens);
    tokens.removeIf([](const QString& t) { return titles.contains(t); });
    return tokens;
}

bool TokensMatch(const QString& a, const QString& b)
{
    // A single letter is taken as an initial. Reading the first character needs non-empty words,
    // which SplitIntoTokens ensures.
    if (a.size() == 1 || b.size() == 1)
        return a[0] == b[0];
    const int longer = std::max(a.size(), b.size());
    // The tolerance grows with the longer word: five letters allow a difference of 2.
    return CharacterDifference(a, b) <= Round(Extended(longer) / 2.5L);
}

// Every word of the shorter list matches a word of the other.
template <class Match> bool EveryWordMatches(const QStringList& ta, const QStringList& tb, Match match)
{
    // The extra words of the longer name are ignored, and so is word order. One word of it may
    // serve as partner for several words of the shorter.
    const QStringList& shorter = tb.size() < ta.size() ? tb : ta;
    const QStringList& longer = tb.size() < ta.size() ? ta : tb;
    return std::all_of(shorter.begin(), shorter.end(), [&](const QString& s) {
        return std::any_of(longer.begin(), longer.end(), [&](const QString& l) { return match(s, l); });
    });
}

// Counts the insertions, deletions and replacements that turn a into b, keeping a single row of
// the table. After round i, row[j] is the distance between the first i characters of a and the
// first j of b. "KITTEN" and "SITTING" give 3.
int EditDistance(const QString& a, const QString& b)
{
    std::vector<int> row(b.size() + 1);
    for (int j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (int i = 1; i <= a.size(); ++i) {
        int diagonal = row[0];
        row[0] = i;
        for (int j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, since the next column needs it as
            // its diagonal.
            const int above = row[j];
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

// Here letter order counts, unlike in TokensMatch: "DORA" and "ROAD" are 3 edits apart, too many
// for four letters.
bool WordsAreSimilar(const QString& a, const QString& b)
{
    if (a.size() == 1 || b.size() == 1)
        return a[0] == b[0];
    const int longer = std::max(a.size(), b.size());
    return EditDistance(a, b) <= Round(Extended(longer) / 2.5L);
}
} // namespace

bool SameNameIgnoringTitles(const QString& a, const QString& b)
{
    const QStringList ta = NameTokens(a), tb = NameTokens(b);
    // Two names without any words left count as the same; TextsAreSimilar answers false for them.
    if (ta.isEmpty() || tb.isEmpty())
        return ta.isEmpty() && tb.isEmpty();
    return EveryWordMatches(ta, tb, TokensMatch);
}

bool TextsAreSimilar(const QString& a, const QString& b)
{
    const QStringList ta = NameTokens(a), tb = NameTokens(b);
    if (ta.isEmpty() || tb.isEmpty())
        return false;
    return EveryWordMatches(ta, tb, WordsAreSimilar);
}

QString BooleanToText(bool value, const QString& trueText, const QString& falseText)
{
    return value ? trueText : falseText;
}

QString BooleanToTrueFalse(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The match is exact, including case, and a text equal to neither raises.
bool TextToBoolean(const QString& text, const QString& trueText, const QString& falseText)
{
    if (text == trueText)
        return true;
    if (text == falseText)
        return false;
    throw EConvertError(text + QStringLiteral(" is not convertible to a boolean value"));
}

QString ThreeWayToText(int value, const QString& text0, const QString& text1, const QString& text2)
{
    // Any value other than 0 and 1 gives the third text.
    return value == 0 ? text0 : value == 1 ? text1 : text2;
}

int DigitsToInt(const QString& text)
{
    QString digits;
    // Signs and separators are dropped along with everything else: "-1,250" gives 1250.
    for (QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits += c;
    return StrToInt(digits);
}

// Adds to the list without clearing it, and an empty line adds nothing. The line a,"b ""c"" d",
// gives three fields: a, then b "c" d, then an empty one. A quote inside an unquoted field is kept
// as it is.
void ParseCSVLine(const QString& line, QStringList& list)
{
    const int n = line.size();
    if (n == 0)
        return;
    int p = 0;
    while (true) {
        QString field;
        if (p < n && line[p] == u'"') {
            // Two quotes stand for one; a single quote closes the field, and what follows it up to
            // the next comma is kept.
            ++p;
            while (p < n) {
                if (line[p] == u'"') {
                    // Steps onto the second quote of the pair, which is then added to the field
                    // below.
                    if (p + 1 < n && line[p + 1] == u'"')
                        ++p;
                    else {
                        ++p;
                        break;
                    }
                }
                field += line[p++];
            }
        }
        while (p < n && line[p] != u',')
            field += line[p++];
        list << field;
        if (p >= n)
            return;
        ++p; // the comma; one at the end of the line gives a last, empty field
    }
}

QString JoinAsSentence(const QString& prefix, const QString& suffix, const QString& lastSeparator,
                       const QStringList& texts)
{
    // Empty texts are removed first so that the last separator falls before the last real one:
    // "A", "B", "", "C" with " and " give "A, B and C".
    QStringList parts;
    for (const QString& t : texts)
        if (!t.isEmpty())
            parts << t;
    QString joined;
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            joined += (i == parts.size() - 1) ? lastSeparator : QStringLiteral(", ");
        joined += parts[i];
    }
    return prefix + joined + suffix;
}

QString ReplaceAllText(const QString& find, const QString& replacement, const QString& text)
{
    // QString::replace with an empty search text would insert the replacement around each
    // character.
    if (find.isEmpty())
        return text;
    QString result = text;
    return result.replace(find, replacement, Qt::CaseSensitive);
}

// A total of 3 with counts 2 and 1 reads like "3 messages (2 sent, 1 failed)"; with counts 3 and 0
// it is "3 messages (All sent)", followed by the second none-text if there is one.
QString CountSummaryText(int total, const QList<int>& counts, const QStringList& names,
                         const QStringList& noneTexts, const QString& pluralNoun, const QString& textForOne,
                         const QString& textForNone)
{
    if (total == 0)
        return textForNone;
    QString result = total == 1 ? textForOne : IntToStr(total) + u' ' + pluralNoun;
    QStringList parts;
    for (int i = 0; i < counts.size(); ++i) {
        const int count = counts[i];
        // value gives an empty text past the end of the list, so the names and none-texts may be
        // shorter than the counts.
        const QString name = names.value(i);
        if (count != 0) {
            if (count == total)
                parts << (total > 1 ? QStringLiteral("All ") + name : name);
            else
                parts << IntToStr(count) + u' ' + name;
        } else if (!noneTexts.value(i).isEmpty())
            parts << noneTexts.value(i);
    }
    if (!parts.isEmpty())
        result += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return result;
}

void AddLinesWithPrefix(const QStringList& source, QStringList& target, const QString& prefix)
{
    for (const QString& line : source)
        target << prefix + line;
}

void AddSection(QStringList& target, const QStringList& source, const QString& heading)
{
    // An empty source leaves out the heading and the closing blank line too.
    if (source.isEmpty())
        return;
    target << heading;
    AddLinesWithPrefix(source, target, QStringLiteral("   "));
    target << QString();
}

void AddCountLine(QStringList& target, const QStringList& source, const QString& text)
{
    if (!source.isEmpty())
        target << u' ' + IntToStr(source.size()) + u'\t' + text;
}

void InsertLines(const QStringList& source, QStringList& target, int position)
{
    // A position equal to the size is allowed and appends. The check applies even when there is
    // nothing to insert.
    if (position < 0 || position > target.size())
        RaiseListIndexError(position);
    // Moving the position on with each line keeps the source order; the blank line then follows
    // the last one.
    for (const QString& line : source)
        target.insert(position++, line);
    if (!source.isEmpty())
        target.insert(position, QString());
}

void BuildListSummary(QStringList& lines, const QStringList& a, const QStringList& b, const QStringList& c,
                      const QString& title, const QString& countTextA, const QString& countTextB,
                      const QString& countTextC, const QString& listHeading, const QString& sectionA,
                      const QString& sectionB, const QString& sectionC)
{
    // Earlier content is dropped. An empty list has neither a count line nor a section, while the
    // title and the list heading stay.
    lines.clear();
    lines << title << QString();
    AddCountLine(lines, a, countTextA);
    AddCountLine(lines, b, countTextB);
    AddCountLine(lines, c, countTextC);
    lines << QString() << listHeading << QString();
    AddSection(lines, a, u' ' + sectionA);
    AddSection(lines, b, u' ' + sectionB);
    AddSection(lines, c, u' ' + sectionC);
}
