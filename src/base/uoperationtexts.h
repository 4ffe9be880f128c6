#pragma once
// Texts that the operations over many records show in their confirmations and results.

#include <QString>

// Separates the parts of a record loader's report: 28 hyphens.
inline QString OperationResultsSeparator()
{
    return QString(28, QLatin1Char('-'));
}

// Explains, above the file-naming options, why converting a Corvane database needs file names.
inline QString CorvaneConversionDescription()
{
    return QStringLiteral("A Corvane database may hold the records of many patients. Converting it makes one "
                          "record file for each patient, so each needs a file name: choose below the folder, "
                          "the prefix and the first number from which these file names are made.");
}
