/*
 * Keeps names and values in the rows of a two-column table and finds them by a linear search that
 * ignores case. GetValue and SetValue both go through FindRow and so act on the same row, the
 * first match. InsertRow does not look for an existing name, so a later duplicate shows up in
 * GetKeys and GetStrings but cannot be reached by name.
 */
#include "ValueListEditor.h"

#include <QHeaderView>

TValueListEditor::TValueListEditor(QWidget* parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Key"), QStringLiteral("Value")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
}

QStringList TValueListEditor::GetStrings() const
{
    QStringList lines;
    for (int row = 0; row < rowCount(); ++row) {
        const QTableWidgetItem* k = item(row, 0);
        const QTableWidgetItem* v = item(row, 1);
        // A cell that was never filled has no item and counts as empty text, so a row without
        // items gives "=".
        lines.append((k ? k->text() : QString()) + QLatin1Char('=') + (v ? v->text() : QString()));
    }
    return lines;
}

int TValueListEditor::InsertRow(const QString& key, const QString& value)
{
    const int row = rowCount();
    insertRow(row);
    auto* k = new QTableWidgetItem(key);
    // New items are editable by default; clearing the flag locks the name and leaves the value
    // open to editing.
    k->setFlags(k->flags() & ~Qt::ItemIsEditable);
    setItem(row, 0, k);
    setItem(row, 1, new QTableWidgetItem(value));
    return row;
}

QStringList TValueListEditor::GetKeys() const
{
    QStringList keys;
    for (int row = 0; row < rowCount(); ++row)
        keys.append(item(row, 0) ? item(row, 0)->text() : QString());
    return keys;
}

int TValueListEditor::FindRow(const QString& key) const
{
    for (int row = 0; row < rowCount(); ++row)
        if (item(row, 0) && item(row, 0)->text().compare(key, Qt::CaseInsensitive) == 0)
            return row;
    return -1;
}

QString TValueListEditor::GetValue(const QString& key) const
{
    const int row = FindRow(key);
    // A missing name and an empty value look the same to the caller.
    return row >= 0 && item(row, 1) ? item(row, 1)->text() : QString();
}

void TValueListEditor::SetValue(const QString& key, const QString& value)
{
    // A row that is found keeps its own spelling: with "Name" in the table, setting "NAME" changes
    // the value and leaves "Name" as it is.
    const int row = FindRow(key);
    if (row < 0)
        InsertRow(key, value);
    else if (item(row, 1))
        item(row, 1)->setText(value);
    else
        setItem(row, 1, new QTableWidgetItem(value));
}
