// sxscript keeps Qt Network out of its start: most scripts never call the records server. The channels'
// transport comes from the module beside the program, loaded with the first call.

#include "SerixServerChannels.h"
#include "SerixServerHTTPTransport.h"

#include <QCoreApplication>
#include <QDir>

#include <dlfcn.h>

std::unique_ptr<ISerixServerHTTPTransport> NewSerixServerHTTPTransport()
{
    using TNew = ISerixServerHTTPTransport* (*)();
    static QString failure;
    static const TNew create = []() -> TNew {
        const QString path =
            QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral(SXSCRIPT_HTTP_MODULE));
        void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            failure = QString::fromLocal8Bit(dlerror());
            return nullptr;
        }
        auto found = reinterpret_cast<TNew>(dlsym(module, "SxNewHTTPTransport"));
        if (!found)
            failure = QString::fromLocal8Bit(dlerror());
        return found;
    }();
    if (!create)
        throw ESerixServerChannelError(
            QStringLiteral("The records-server transport could not be loaded: %1").arg(failure));
    return std::unique_ptr<ISerixServerHTTPTransport>(create());
}
