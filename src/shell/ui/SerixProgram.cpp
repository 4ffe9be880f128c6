/*
 * Carries the program from start to end. Initialise creates the global objects in table order, Run
 * builds the main window and file controller and may enter the event loop, and Finalise releases
 * the objects in reverse. FCreated counts the rows created so far, so Finalise undoes just those.
 * Initialise has to come before Run, which uses the store and the program options, and the forms
 * must go before Finalise, because the main window still writes its recently used files to the
 * store.
 */
#include "SerixProgram.h"

#include "FileController.h"
#include "FileIO.h"
#include "FormCaching.h"
#include "MRUSettings.h"
#include "MainForm.h"
#include "Patients.h"
#include "SXCom.h"
#include "SerixConstants.h"
#include "WatermarkBitmaps.h"
#include "overwriting.h"
#include "recordclipboard.h"
#include "sxformat.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

namespace
{
// The recently used files go through the program's store like every other setting.
class TProgramMRUSettings : public TMRUSettings
{
public:
    explicit TProgramMRUSettings(TProgramInformation& store)
        : TMRUSettings(store.GetSettings()), FStore(store)
    {
    }
    void WriteInteger(const QString& key, const QString& name, int value) override
    {
        FStore.WriteInteger(key, name, value);
    }
    void WriteString(const QString& key, const QString& name, const QString& value) override
    {
        FStore.WriteString(key, name, value);
    }
    void DeleteKey(const QString& key) override { FStore.DeletePath(key); }
    // The store writes the file once, when it goes.
    void Flush() override {}

private:
    // A reference, not ownership: whoever holds this object must let go of it before Finalise
    // closes the store.
    TProgramInformation& FStore;
};
} // namespace

// Objects only captures this here; FSetup is read later, when a row's routine runs. The routines
// stay tied to this one instance.
TSerixProgram::TSerixProgram(TSetup setup) : FSetup(std::move(setup)), FObjects(Objects()) {}

TSerixProgram::~TSerixProgram()
{
    // Both calls can safely follow earlier ones: DestroyForms tests its pointers and Finalise
    // stops at once when FCreated is 0.
    DestroyForms();
    Finalise();
}

// The order is the creation order, and its reverse the release order. The settings store stands
// before the program options and analysis options, so both are loaded after it opens and released
// before it closes. Moving a row changes both ends of its life.
QStringList TSerixProgram::ObjectNames()
{
    return {QStringLiteral("remembered lists"),
            QStringLiteral("global options"),
            QStringLiteral("text reader's character sets"),
            QStringLiteral("OLE"),
            QStringLiteral("form cache"),
            QStringLiteral("service registrations"),
            QStringLiteral("settings store"),
            QStringLiteral("clipboard format"),
            QStringLiteral("service locator"),
            QStringLiteral("overwrite checker"),
            QStringLiteral("shared file dialogs"),
            QStringLiteral("program options"),
            QStringLiteral("record loader"),
            QStringLiteral("file controller's messages"),
            QStringLiteral("analysis options"),
            QStringLiteral("fading hint controller"),
            QStringLiteral("pattern bitmap"),
            QStringLiteral("watermark bitmaps"),
            QStringLiteral("crash-report callbacks")};
}

// Rows without a routine are made where they are first used (the remembered lists, the shared dialogs,
// the fading hint), are texts, or have nothing to do on this platform (OLE; the crash reporter is the
// application's own). The form cache, the shared dialogs and the fading hint empty themselves when the
// QApplication goes, after everything here.
std::vector<TSerixProgram::TObject> TSerixProgram::Objects()
{
    const QStringList names = ObjectNames();
    std::vector<TObject> objects;
    for (const QString& name : names)
        objects.push_back({name, {}, {}});
    // The name must match an entry of ObjectNames exactly: indexOf gives -1 for an unknown one,
    // which is no valid index. The returned reference stays valid because the vector no longer
    // grows after the loop above.
    auto row = [&](const char* name) -> TObject& {
        return objects[size_t(names.indexOf(QLatin1String(name)))];
    };
    row("global options").Create = [] { SerixOptions(); };
    row("text reader's character sets").Create = [] { InitFieldSeparators(); };
    row("form cache").Create = [] { FormCache(); };
    row("service registrations").Create = [this] {
        if (FSetup.RegisterServices)
            FSetup.RegisterServices();
    };
    row("service registrations").Release = [this] {
        if (FSetup.UnregisterServices)
            FSetup.UnregisterServices();
    };
    // A setup may name another settings file, supply its own way of opening the store, or both;
    // whichever is left empty falls back to the default.
    row("settings store").Create = [this] {
        const QString fileName = FSetup.SettingsFileName.isEmpty() ? TProgramInformation::DefaultFileName()
                                                                   : FSetup.SettingsFileName;
        OpenProgramStore(FSetup.OpenStore ? FSetup.OpenStore(fileName)
                                          : std::make_unique<TProgramInformation>(fileName));
    };
    // The outcome of closing the store is kept here because Finalise returns it after the
    // remaining rows are released.
    row("settings store").Release = [this] { FWritten = CloseProgramStore(); };
    row("clipboard format").Create = [] { GetRecordClipboardFormat(); };
    row("overwrite checker").Create = [] { OverwriteCheck(); };
    row("program options").Create = [] {
        // Run tests this switch together with the options' GetUse before it connects to the EPR.
        EPRSwitch() = true;
        LoadProgramOptions();
    };
    row("program options").Release = [] { CloseProgramOptions(); };
    row("record loader").Create = [] { Patients(); };
    row("analysis options").Create = [] { LoadAnalysisOptions(); };
    row("analysis options").Release = [] { SaveAnalysisOptions(); };
    row("pattern bitmap").Create = [] { PatternBitmap(); };
    // Relies on the global options, which an earlier row has already created.
    row("watermark bitmaps").Create = [] { LoadWatermarkBitmaps(SerixOptions()); };
    return objects;
}

void TSerixProgram::Step(const QString& text) const
{
    if (FSetup.OnStep)
        FSetup.OnStep(text);
}

void TSerixProgram::Initialise()
{
    while (FCreated < int(FObjects.size())) {
        const TObject& object = FObjects[size_t(FCreated)];
        Step(QStringLiteral("create ") + object.Name);
        if (object.Create)
            object.Create();
        // Counted only once Create has returned. If the row at index 6 raises, FCreated stays 6:
        // Finalise releases rows 5 down to 0, and another Initialise would start again at row 6.
        // After a full run a second call does nothing.
        ++FCreated;
    }
}

int TSerixProgram::Run()
{
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Serix"));
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Serix Brevo-1 version"));

    Step(QStringLiteral("create main window"));
    // Stays null when no store is open, and the main window is then built with no settings for its
    // recent files.
    std::shared_ptr<TMRUSettings> recentFiles;
    if (TProgramInformation* store = ProgramInformation())
        recentFiles = std::make_shared<TProgramMRUSettings>(*store);
    FMainForm = std::make_unique<TMainForm>(std::move(recentFiles));
    Step(QStringLiteral("create file controller"));
    // Made after the window, which it takes as a listener; DestroyForms undoes that link before
    // the window goes.
    FFileController = std::make_unique<TFileController>();
    FFileController->SetRecordCloser(&Patients());
    FFileController->AddListener(FMainForm.get());

    const QString folder = ProgramOptions().GetDefaultDirectory();
    if (!folder.isEmpty() && QDir(folder).exists())
        QDir::setCurrent(folder);
    FormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");

    if (EPRSwitch() && ProgramOptions().GetUse()) {
        // The callback holds a bare pointer to the window, and the program options outlive the
        // window, so it is set for the connection alone and cleared straight afterwards.
        ProgramOptions().OnBusy = [form = FMainForm.get()](bool busy) {
            busy ? form->BeginBusy() : form->EndBusy();
        };
        ProgramOptions().ConnectEPR();
        ProgramOptions().OnBusy = nullptr;
    }
    // Runs before the window is shown, and also when no event loop is wanted.
    if (FSetup.OnMainFormCreated)
        FSetup.OnMainFormCreated(*FMainForm);

    int result = 0;
    // Without the event loop the result is 0 and the window and controller stay alive until
    // DestroyForms or the destructor, so a caller can go on using them.
    if (FSetup.RunEventLoop) {
        // Maximised by the window manager; without one it still covers the screen's free area.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            FMainForm->setGeometry(screen->availableGeometry());
        FMainForm->showMaximized();
        result = QApplication::exec();
        DestroyForms();
    }
    return result;
}

void TSerixProgram::DestroyForms()
{
    if (FMainForm) {
        // Has to precede the reset below, or the controller would be left with a pointer to a
        // destroyed window.
        if (FFileController)
            FFileController->RemoveListener(FMainForm.get());
        // Its recently used files are written to the store.
        Step(QStringLiteral("release main window"));
        FMainForm.reset();
    }
    if (FFileController) {
        Step(QStringLiteral("release file controller"));
        FFileController.reset();
    }
}

bool TSerixProgram::Finalise()
{
    while (FCreated > 0) {
        // Lowered before the release, so a row whose Release raises is not released again by a
        // later call. With all 19 rows created, the first one released is index 18.
        --FCreated;
        const TObject& object = FObjects[size_t(FCreated)];
        Step(QStringLiteral("release ") + object.Name);
        if (object.Release)
            object.Release();
    }
    return FWritten;
}
