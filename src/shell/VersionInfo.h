#pragma once
// The program's version strings, set by the build: the twelve standard entries in the order of their
// keys, empty ones included.

#include <QList>
#include <QPair>
#include <QString>

QList<QPair<QString, QString>> VersionStrings();
