#pragma once
// Windows-1252 text, with our own table for 0x80-0x9F (the five unassigned bytes map to the
// C1 controls of the same number, as Windows does, so every byte round-trips).

#include <QByteArray>
#include <QString>

QString Cp1252ToUnicode(const QByteArray& bytes);
QChar Cp1252ToUnicode(unsigned char byte);
// Characters that Windows-1252 cannot hold become '?'.
QByteArray UnicodeToCp1252(const QString& text);
bool IsCp1252Representable(QChar c);
