/*
 * Supplies the Qt dialogs behind the base library's prompts, along with helpers for fonts, bitmaps
 * and lists. The Install functions register the dialogs as presenters, so they have to run before
 * the first prompt that is to use them. The save and restore pairs keep list contents in static
 * variables that live as long as the program. They match entries by text or key without regard to
 * case, not by position, so a list can be refilled or reordered in between.
 */
#include "VornSysUtilsWidgets.h"

#include "ValueListEditor.h"
#include "fYesNoCancelAll.h"
#include "sxbusycursor.h"
#include "sxinputquery.h"
#include "sxmessagebox.h"
#include "sxstrings.h"

#include <QApplication>
#include <QColorDialog>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>

#include <climits>
#include <vector>

namespace
{
// Turns the MB_ flags into a QMessageBox and the clicked button back into an ID constant, so
// callers never meet Qt's button values.
int ShowWidgetBox(const QString& caption, const QString& text, unsigned flags)
{
    QMessageBox box;
    box.setWindowTitle(caption);
    box.setTextFormat(Qt::PlainText);
    box.setText(ShownText(text));
    switch (flags & MB_ICONMASK) {
    case MB_ICONERROR:
        box.setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
    case MB_ICONWARNING:
        box.setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct TButton {
        QMessageBox::StandardButton button;
        int id;
    };
    // The order counts: the default-button flag is an index into this list, and its last entry is
    // the fallback answer. Where the buttons stand on screen is up to QMessageBox.
    std::vector<TButton> buttons;
    switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {
            {QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        buttons = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        buttons = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons all;
    for (const TButton& b : buttons)
        all |= b.button;
    box.setStandardButtons(all);
    // MB_DEFBUTTON2 is 0x100, so the shift gives 1, which is No in a Yes/No box. An index past the
    // end, such as the third button of two, falls back to the first.
    const size_t def = (flags & MB_DEFMASK) >> 8;
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0].button);
    const int clicked = box.exec();
    for (const TButton& b : buttons)
        if (b.button == clicked)
            return b.id;
    // Closed without a button: Cancel where there is one, else the last button.
    for (const TButton& b : buttons)
        if (b.id == IDCANCEL)
            return IDCANCEL;
    return buttons.back().id;
}

bool ShowWidgetInputBox(const QString& caption, const QString& prompt, QString& value,
                        QLineEdit::EchoMode echo = QLineEdit::Normal)
{
    QInputDialog box;
    box.setTextEchoMode(echo);
    box.setWindowTitle(caption);
    box.setLabelText(ShownText(prompt));
    box.setTextValue(value);
    // The caller's value is written only on acceptance; a cancelled box leaves it as it was.
    if (box.exec() != QDialog::Accepted)
        return false;
    value = box.textValue();
    return true;
}

bool ShowWidgetColourDialog(TColor& colour)
{
    const QColor chosen = QColorDialog::getColor(ColorToQColor(colour));
    // Qt reports a cancelled colour dialog as an invalid colour.
    if (!chosen.isValid())
        return false;
    colour = QColorToColor(chosen);
    return true;
}

struct TCheckListMemory {
    QStringList texts;
    std::vector<Qt::CheckState> states;
};

TCheckListMemory& CheckListMemory()
{
    static TCheckListMemory memory;
    return memory;
}

QStringList& ValueListMemory()
{
    static QStringList memory;
    return memory;
}

} // namespace

void InstallWidgetMessageBoxes()
{
    SetMessageBoxPresenter(ShowWidgetBox);
}

void InstallWidgetInputBoxes()
{
    // The lambda is needed because a default argument, here the echo mode, is not part of a
    // function's type.
    SetInputQueryPresenter([](const QString& caption, const QString& prompt, QString& value) {
        return ShowWidgetInputBox(caption, prompt, value);
    });
    SetMaskedInputQueryPresenter([](const QString& caption, const QString& prompt, QString& value) {
        return ShowWidgetInputBox(caption, prompt, value, QLineEdit::Password);
    });
    SetColorDialogPresenter(ShowWidgetColourDialog);
}

void InstallBaseWindows()
{
    // Qt keeps override cursors on a stack, so each call with true needs its own call with false
    // before the normal cursor is back.
    SetBusyCursorPresenter([](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
    InstallWidgetMessageBoxes();
    InstallWidgetInputBoxes();
    InstallYesNoCancelAllWindow();
}

void FitFontHeightToWidth(QFont& font, const QString& text, int width)
{
    FitFontPixelSizeToWidth(font, text, width);
}

void FitFontHeightToWidth(QPainter& canvas, const QString& text, int width)
{
    QFont font = canvas.font();
    // A painter's font cannot be changed in place, so a copy is fitted and set back.
    FitFontHeightToWidth(font, text, width);
    canvas.setFont(font);
}

void StretchDrawBitmap(QPainter& canvas, const QRect& dest, const QImage& bitmap, TRasterOp rop)
{
    // The rectangles swap places: this function takes the destination first, the one called takes
    // the source first.
    StretchDrawBitmapRect(canvas, bitmap.rect(), dest, rop, bitmap);
}

void StretchDrawBitmapRect(QPainter& canvas, const QRect& source, const QRect& dest, TRasterOp rop,
                           const QImage& bitmap)
{
    StretchDrawImage(canvas, source, dest, rop, bitmap);
}

void SaveCheckListStates(const QListWidget* list)
{
    // Filled aside and moved in at the end, so the old memory is replaced as a whole. The same
    // index in both lists means the same item.
    TCheckListMemory memory;
    for (int i = 0; i < list->count(); ++i) {
        memory.texts.append(list->item(i)->text());
        memory.states.push_back(list->item(i)->checkState());
    }
    CheckListMemory() = std::move(memory);
}

void RestoreCheckListStates(QListWidget* list, Qt::CheckState state)
{
    // The given state is the default for items that have no saved text, such as those added since
    // the save.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(state);
    const TCheckListMemory& memory = CheckListMemory();
    for (int m = 0; m < memory.texts.size(); ++m) {
        for (int i = 0; i < list->count(); ++i) {
            // Only the first item with the text is set. If the text was saved twice, both states
            // go to that item and the later one stays.
            if (list->item(i)->text().compare(memory.texts[m], Qt::CaseInsensitive) == 0) {
                list->item(i)->setCheckState(memory.states[size_t(m)]);
                break;
            }
        }
    }
}

void SaveValueListStrings(const TValueListEditor* editor)
{
    ValueListMemory() = editor->GetStrings();
}

void RestoreValueListValues(TValueListEditor* editor)
{
    const QStringList& memory = ValueListMemory();
    for (const QString& key : editor->GetKeys()) {
        for (const QString& line : memory) {
            // The split is at the first equals sign, so "a=b=c" gives the key a and the value b=c.
            // The first saved line with the key wins, and a key without a line keeps its present
            // value.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq >= 0 && line.left(eq).compare(key, Qt::CaseInsensitive) == 0) {
                editor->SetValue(key, line.mid(eq + 1));
                break;
            }
        }
    }
}
