#pragma once
// Copy of a shown page in the window tests: the main window's Copy action, and the check that the page
// went to the clipboard as PNG at its own size and as SVG, with its size told to the user.

#include "sxmetafile.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <gtest/gtest.h>

inline QAction* CopyAction(QObject* parent)
{
    auto* action = new QAction(QStringLiteral("&Copy"), parent);
    action->setObjectName(QStringLiteral("EditCopy1"));
    return action;
}

// The texts are those of the message boxes the copy showed.
inline void ExpectPageOnClipboard(const TMetafile& page, const QStringList& texts)
{
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    ASSERT_TRUE(mime->hasFormat("image/png"));
    ASSERT_TRUE(mime->hasFormat("image/svg+xml"));
    EXPECT_EQ(QImage::fromData(mime->data("image/png"), "PNG").size(),
              QSize(page.GetWidth(), page.GetHeight()));
    EXPECT_TRUE(mime->data("image/svg+xml").contains("<svg"));
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0],
              QStringLiteral("Some programs are unable to read the size of these graphics. In these "
                             "cases set the height to %1 and the width to %2")
                  .arg(page.GetHeight())
                  .arg(page.GetWidth()));
}
