#pragma once
// A two-column grid of names and values, edited in the value column.

#include <QStringList>
#include <QTableWidget>

class TValueListEditor : public QTableWidget
{
    Q_OBJECT
public:
    explicit TValueListEditor(QWidget* parent = nullptr);

    // One "name=value" line per row.
    QStringList GetStrings() const;
    // Adds a row; returns its index.
    int InsertRow(const QString& key, const QString& value);
    QStringList GetKeys() const;
    // The value of the first row with the key (ignoring case); empty when there is none.
    QString GetValue(const QString& key) const;
    // Sets the value of the first row with the key, or adds a row.
    void SetValue(const QString& key, const QString& value);

private:
    int FindRow(const QString& key) const;
};
