#pragma once
// The special folders the original asked the shell for, on their Linux counterparts. Returned
// without a trailing separator.

#include <QString>

QString SpecialFolderDocuments();
// The user's application-data folder: the counterpart of the roaming application data.
QString SpecialFolderAppData();
QString SpecialFolderTemp();
