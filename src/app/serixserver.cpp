// serixserver: the records server of SXutil, and the management of its accounts.

#include "serixservercommand.h"

#include <QCoreApplication>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("serixserver"));
    return RunSerixServerCommand();
}
