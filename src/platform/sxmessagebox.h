#pragma once
// Message boxes with the original's button and icon flags and answer numbers. The boxes themselves are
// drawn by a presenter that the widget layer installs; tests install one that answers at once.

#include <QString>

#include <functional>

enum : unsigned {
    MB_OK = 0x0,
    MB_OKCANCEL = 0x1,
    MB_ABORTRETRYIGNORE = 0x2,
    MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4,
    MB_RETRYCANCEL = 0x5,
    MB_TYPEMASK = 0xF,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_ICONMASK = 0xF0,
    MB_DEFBUTTON1 = 0x000,
    MB_DEFBUTTON2 = 0x100,
    MB_DEFBUTTON3 = 0x200,
    MB_DEFMASK = 0xF00,
};

enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Shows one box and returns the answer (one of the ids above).
using TMessageBoxPresenter = std::function<int(const QString& caption, const QString& text, unsigned flags)>;

// Installs a presenter and returns the previous one.
TMessageBoxPresenter SetMessageBoxPresenter(TMessageBoxPresenter presenter);

// The application's title (the caption of its message boxes).
QString ApplicationTitle();

// The answer a box gives when nobody can be asked: its default button.
int DefaultAnswer(unsigned flags);

int MessageBoxWithAppTitle(const QString& text, unsigned flags);
int MessageBoxWithCaption(const QString& caption, const QString& text, unsigned flags);
// The platform's plain message: the text with an OK button under the application's title.
void ShowMessage(const QString& text);
