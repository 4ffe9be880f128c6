/*
 * Defines the message text for a spreadsheet program that cannot start.
 */
#include "DeviceServices.h"

const QString TSpecificComObject::StartFailure = QStringLiteral(
    "Couldn't Start Excel. Check that it is installed and that the version number is specified correctly "
    "in the options.");
