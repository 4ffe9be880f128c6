// SXutil: the program for serial peak-flow records.

#include "SXutilStart.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    return RunSXutil();
}
