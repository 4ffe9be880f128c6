// The clipboard part of WindowsAPI.h, in an object of its own: a program without a clipboard links no
// Qt Gui.
#include "WindowsAPI.h"

#include "sxexceptions.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <memory>

// Lower-cases the name and turns each run of other characters into one hyphen: "My Format (2)"
// ends as "my-format-2-". Names that differ only in case or punctuation can therefore share one
// type.
QString RegisterClipboardFormat(const QString& name)
{
    QString type;
    for (QChar c : name.toLower()) {
        if (c.isLetterOrNumber() && c.unicode() < 128)
            type += c;
        else if (!type.endsWith(QLatin1Char('-')))
            type += QLatin1Char('-');
    }
    return QStringLiteral("application/x-sxutil-") + type;
}

namespace
{
// QGuiApplication::clipboard() needs a GUI application object, so a console program gets null
// here. Copying to the clipboard then throws, while the two reading functions act as if it were
// empty.
QClipboard* Clipboard()
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    return QGuiApplication::clipboard();
}
} // namespace

void CopyStreamToClipboard(const QString& format, QBuffer& stream)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        throw Exception(QStringLiteral("CopyStreamToClipboard: no clipboard is available"));
    // data() returns the whole buffer whatever the current position.
    const QByteArray bytes = stream.data();
    stream.seek(0);
    auto mime = std::make_unique<QMimeData>();
    mime->setData(format, bytes);
    // The clipboard takes ownership of the object, hence release().
    clipboard->setMimeData(mime.release());
}

void CopyStreamFromClipboard(const QString& format, QBuffer& stream)
{
    QClipboard* clipboard = Clipboard();
    if (!clipboard)
        return;
    const QMimeData* mime = clipboard->mimeData();
    if (!mime || !mime->hasFormat(format))
        return;
    const QByteArray bytes = mime->data(format);
    // A closed buffer can be neither positioned nor written. Opening it as ReadWrite keeps its
    // content, and the seek to the end makes the write an append.
    if (!stream.isOpen())
        stream.open(QIODevice::ReadWrite);
    stream.seek(stream.size());
    stream.write(bytes);
    stream.seek(0);
}

bool IsClipboardFormatAvailable(const QString& format)
{
    QClipboard* clipboard = Clipboard();
    const QMimeData* mime = clipboard ? clipboard->mimeData() : nullptr;
    return mime && mime->hasFormat(format);
}
