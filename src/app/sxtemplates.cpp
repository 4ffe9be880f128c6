// Writes the Corvane 5370 database templates of both versions under the folder given (by default the
// program's own): Templates/Corvanev1/ and Templates/Corvanev2/, each with default.db and default/.

#include "udmCorvaneDB.h"

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : QFileInfo(QString::fromLocal8Bit(argv[0])).absolutePath();
    try {
        WriteCorvaneTemplates(folder);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sxtemplates: %s\n", e.what());
        return 1;
    }
    return 0;
}
