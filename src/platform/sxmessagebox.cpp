/*
 * Answers message boxes through one process-wide presenter function; without one, it prints the
 * text to stderr and picks the default button from the flags. ShowMessage adds the plain OK flag,
 * MessageBoxWithAppTitle adds the caption, and MessageBoxWithCaption does the asking. Calls made
 * before a presenter is installed therefore return at once.
 */
#include "sxmessagebox.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstdio>

namespace
{
TMessageBoxPresenter& Presenter()
{
    static TMessageBoxPresenter presenter;
    return presenter;
}

int ButtonAt(unsigned type, int index)
{
    // Rows follow the type values 0 to 5. Boxes with fewer than three buttons repeat their last
    // one, so an index from 0 to 2 is valid in each row.
    static const int buttons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    if (type > 5)
        type = 0;
    return buttons[type][index];
}
} // namespace

TMessageBoxPresenter SetMessageBoxPresenter(TMessageBoxPresenter presenter)
{
    TMessageBoxPresenter previous = std::move(Presenter());
    Presenter() = std::move(presenter);
    return previous;
}

QString ApplicationTitle()
{
    // The display name through the application's property, so that a program without a screen links no
    // Qt Gui.
    const QCoreApplication* application = QCoreApplication::instance();
    if (application && application->inherits("QGuiApplication")) {
        const QString title = application->property("applicationDisplayName").toString();
        if (!title.isEmpty())
            return title;
    }
    return QCoreApplication::applicationName();
}

int DefaultAnswer(unsigned flags)
{
    // MB_YESNO | MB_DEFBUTTON2 is 0x104: index 1 of row 4, which is IDNO.
    const int index = int((flags & MB_DEFMASK) >> 8);
    return ButtonAt(flags & MB_TYPEMASK, index > 2 ? 0 : index);
}

int MessageBoxWithCaption(const QString& caption, const QString& text, unsigned flags)
{
    if (Presenter())
        return Presenter()(caption, text, flags);
    std::fprintf(stderr, "%s: %s\n", caption.toLocal8Bit().constData(), text.toLocal8Bit().constData());
    return DefaultAnswer(flags);
}

int MessageBoxWithAppTitle(const QString& text, unsigned flags)
{
    return MessageBoxWithCaption(ApplicationTitle(), text, flags);
}

void ShowMessage(const QString& text)
{
    MessageBoxWithAppTitle(text, MB_OK);
}
