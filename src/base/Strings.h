#pragma once
// Text routines shared by the record model, the importers, the patient-details hashes and the report
// texts. Positions count from 1.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Two upper-case hex digits per byte from the offset on, joined with "-"; a negative count takes all.
QString BytesToHexWithDashes(const QByteArray& bytes, int count, int offset);
QString AppendWithSeparator(const QString& existing, const QString& addition, const QString& separator);
// Bytes as Windows-1252 text, with every character below 32 written as "[" + its decimal code + "]".
QString ToPrintableText(const QByteArray& text);
// The text as Windows-1252 holds it, through ToPrintableText.
QString ShowControlCharacters(const QString& text);
int CharacterDifference(const QString& a, const QString& b);
void SplitPersonName(const QString& name, QString& firstName, QString& lastName, QString& middle);
// The field after the index-th delimiter (the start counts as delimiter 0); empty when no delimiter
// follows it. An index below 0 or at least the text's length - 1 raises ERangeError.
QString GetDelimitedField(const QString& text, QChar delimiter, int index);
// The cursor is a 1-based position in the text; it moves past the token.
QString NextToken(const QString& text, int& cursor, const QString& separators, const QString& terminators);
void SplitIntoTokens(const QString& text, const QString& separators, const QString& terminators,
                     QStringList& list);
bool SameNameIgnoringTitles(const QString& a, const QString& b);
// Word-based likeness: upper-cased, split at blanks, points and commas, titles dropped; no words on
// either side gives false. Every word of the shorter list must match one of the other: a one-letter
// word by its first letter, a longer one within an edit distance of round(longer length / 2.5).
bool TextsAreSimilar(const QString& a, const QString& b);
QString BooleanToText(bool value, const QString& trueText, const QString& falseText);
QString BooleanToTrueFalse(bool value);
// Raises EConvertError when the text is neither.
bool TextToBoolean(const QString& text, const QString& trueText, const QString& falseText);
QString ThreeWayToText(int value, const QString& text0, const QString& text1, const QString& text2);
// Raises EConvertError when the text holds no digit.
int DigitsToInt(const QString& text);
// Adds the fields of one comma-separated line; the list is not cleared.
void ParseCSVLine(const QString& line, QStringList& list);
QString JoinAsSentence(const QString& prefix, const QString& suffix, const QString& lastSeparator,
                       const QStringList& texts);
QString ReplaceAllText(const QString& find, const QString& replacement, const QString& text);
QString CountSummaryText(int total, const QList<int>& counts, const QStringList& names,
                         const QStringList& noneTexts, const QString& pluralNoun, const QString& textForOne,
                         const QString& textForNone);
void AddLinesWithPrefix(const QStringList& source, QStringList& target, const QString& prefix);
void AddSection(QStringList& target, const QStringList& source, const QString& heading);
void AddCountLine(QStringList& target, const QStringList& source, const QString& text);
void InsertLines(const QStringList& source, QStringList& target, int position);
void BuildListSummary(QStringList& lines, const QStringList& a, const QStringList& b, const QStringList& c,
                      const QString& title, const QString& countTextA, const QString& countTextB,
                      const QString& countTextC, const QString& listHeading, const QString& sectionA,
                      const QString& sectionB, const QString& sectionC);
