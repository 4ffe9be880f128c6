/*
 * Turns a recorded picture into two formats and offers both on the clipboard in one step.
 * CopyMetafileToClipboard is the entry with messages: it calls PutMetafileOnClipboard and then
 * reports either the failure or the picture's size. PutMetafileOnClipboard itself shows nothing,
 * so it also suits callers that handle the outcome themselves.
 */
#include "uCopyMetafile.h"

#include "sxmessagebox.h"
#include "sxmetafile.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include <memory>

namespace
{

QByteArray PngOf(const TMetafile& metafile)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    metafile.ToImage(1.0).save(&buffer, "PNG");
    return bytes;
}

QByteArray SvgOf(const TMetafile& metafile)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(QSize(metafile.GetWidth(), metafile.GetHeight()));
    // The view box equals the size, so one drawing unit is one pixel of the picture and Play needs
    // no scaling.
    generator.setViewBox(QRect(0, 0, metafile.GetWidth(), metafile.GetHeight()));
    generator.setResolution(metafile.GetDpiX());
    QPainter painter;
    // If painting cannot begin, the bytes stay without a drawing and are still returned.
    if (painter.begin(&generator)) {
        metafile.Play(painter, QRectF(0, 0, metafile.GetWidth(), metafile.GetHeight()));
        // Ending the painter completes the SVG in the buffer; it has to happen before the bytes
        // are returned.
        painter.end();
    }
    return bytes;
}

} // namespace

bool PutMetafileOnClipboard(const TMetafile& metafile)
{
    // The clipboard belongs to a GUI application. Without an application object, or with a console
    // one, the cast gives null and the clipboard is not asked for.
    QClipboard* clipboard =
        qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
    if (!clipboard)
        return false;
    auto mime = std::make_unique<QMimeData>();
    mime->setData(QStringLiteral("image/png"), PngOf(metafile));
    mime->setData(QStringLiteral("image/svg+xml"), SvgOf(metafile));
    // The clipboard takes ownership of the data, hence the release.
    clipboard->setMimeData(mime.release());
    return true;
}

void CopyMetafileToClipboard(const TMetafile* metafile)
{
    if (!metafile)
        return;
    if (!PutMetafileOnClipboard(*metafile)) {
        ShowMessage(
            QStringLiteral("Unable to open the clipboard, it has probably been locked by another program."));
        return;
    }
    ShowMetafileSizeHint(*metafile);
}

void ShowMetafileSizeHint(const TMetafile& metafile)
{
    // The screen report's pages are recorded on the screen device, so their pixels are screen pixels.
    ShowMessage(
        QStringLiteral("Some programs are unable to read the size of these graphics. In these cases set "
                       "the height to ") +
        QString::number(metafile.GetHeight()) + QStringLiteral(" and the width to ") +
        QString::number(metafile.GetWidth()));
}
