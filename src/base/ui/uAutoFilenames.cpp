/*
 * Extends the directory dialog with a prefix and a first number for the files to be created.
 * Execute fills the fields, looks up a free number and then runs the base dialog; afterwards the
 * caller reads the choice through GetPrefix and GetFirstNumber.
 */
#include "uAutoFilenames.h"

#include "FileIO.h"
#include "IntegerEdit.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

const QString AutoFilenamesFolderDescription = QStringLiteral(
    "Filenames will be Created in the directory specified using a prefix and a number. If the Directory is "
    "C:\\Serix, the prefix is A and the first number is 1 then the Created filenames will be C:\\Serix\\A1, "
    "C:\\Serix\\A2 etc.");

// PnlMain comes from the base class, which is constructed first, so it can already serve as parent
// here.
TAutoFilenames::TAutoFilenames()
    : LblPrefix(new QLabel(QStringLiteral("Prefix for Filenames"), PnlMain)),
      EdtPrefix(new QLineEdit(PnlMain)),
      LblFirstNumber(new QLabel(QStringLiteral("First number for filenames"), PnlMain)),
      EdtFirstNumber(new TNumericEdit(PnlMain)),
      BtnGenerate(new QPushButton(QStringLiteral("&Generate"), PnlMain))
{
    setWindowTitle(QStringLiteral("Please select file generation options"));
    EdtPrefix->setMaxLength(200);
    EdtPrefix->setText(QStringLiteral("A"));
    // A prefix names files inside the folder, never a path out of it.
    EdtPrefix->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^/]*")), EdtPrefix));
    EdtFirstNumber->SetMode(neetInteger);
    BtnGenerate->setToolTip(QStringLiteral("Find first unique number for this directory and prefix"));
    connect(BtnGenerate, &QPushButton::clicked, this, &TAutoFilenames::GenerateClick);
}

// The rows start 30 pixels apart from top. The lowest control, the button, ends at top + 54 (29 +
// 25), within the 64 pixels that ExtraHeight reserves; another row needs a larger value there.
void TAutoFilenames::LayoutExtra(int top)
{
    LblPrefix->setGeometry(8, top + 4, 160, 17);
    EdtPrefix->setGeometry(170, top, 150, 23);
    LblFirstNumber->setGeometry(8, top + 34, 160, 17);
    EdtFirstNumber->setGeometry(170, top + 30, 70, 23);
    BtnGenerate->setGeometry(250, top + 29, 75, 25);
}

int TAutoFilenames::Execute(const QString& operationDescription, const QString& folder,
                            const QString& extension, const QString& prefix)
{
    // Stored before GenerateClick runs, because the search for a free number uses it.
    FExtension = extension;
    // An empty folder or prefix leaves the field as it is, so the text from an earlier call or the
    // initial "A" stays.
    if (!folder.isEmpty())
        EdtDirectory->setText(folder);
    if (!prefix.isEmpty())
        EdtPrefix->setText(prefix);
    // Has to follow the folder and prefix, since it reads both from the dialog. The number is not
    // searched again when the user edits them; that takes a click on the button.
    GenerateClick();
    return TOCDirectoryChoose::Execute(0, false, EdtDirectory->text(), AutoFilenamesFolderDescription,
                                       operationDescription);
}

QString TAutoFilenames::GetPrefix() const
{
    return EdtPrefix->text();
}

int TAutoFilenames::GetFirstNumber() const
{
    return EdtFirstNumber->GetIntegerValue();
}

void TAutoFilenames::GenerateClick()
{
    // Reflects the folder at this moment and reserves nothing, so a file created later can still
    // take the number.
    EdtFirstNumber->SetIntegerValue(FirstFreeFileNumber(GetDirectory(), EdtPrefix->text(), FExtension));
}
