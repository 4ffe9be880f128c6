#pragma once
// The program's application object: the module-level objects made in the program's order before any
// window, the entry routine that makes the main window and the file controller and runs the event loop,
// and the release of everything in reverse order after it. Settings are read at start-up and written
// only at exit, while the store still exists: the recently used files, the analysis options, the
// program options, in that order. Main thread only; the QApplication exists already.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TFileController;
class TMainForm;
class TProgramInformation;

class TSerixProgram
{
public:
    struct TSetup {
        // The settings file; empty for the user's own.
        QString SettingsFileName;
        // Opens the store over the file (a plain store when not set).
        std::function<std::unique_ptr<TProgramInformation>(const QString& fileName)> OpenStore;
        // The modules above the shell that this build links register and withdraw their services.
        std::function<void()> RegisterServices;
        std::function<void()> UnregisterServices;
        // Told of each step: "create " or "release " and the object's name, "main window", "file
        // controller".
        std::function<void(const QString& step)> OnStep;
        // Run once the main window has been made, before the event loop (where a test takes over).
        std::function<void(TMainForm& form)> OnMainFormCreated;
        // False: the main window is not shown and no event loop runs (a test drives it itself).
        bool RunEventLoop = true;
    };

    // The module-level objects, in the order they are made.
    static QStringList ObjectNames();

    explicit TSerixProgram(TSetup setup);
    // Releases what is still made.
    ~TSerixProgram();
    TSerixProgram(const TSerixProgram&) = delete;
    TSerixProgram& operator=(const TSerixProgram&) = delete;

    // Makes the module-level objects in order.
    void Initialise();
    // The entry routine: title, main window, file controller, current directory, date format, EPR, the
    // event loop; then the main window and the file controller are destroyed. The loop's exit code.
    int Run();
    // Destroys the main window and the file controller, if still there.
    void DestroyForms();
    // Releases the module-level objects in reverse order; true when the settings file was written.
    bool Finalise();

    TMainForm* GetMainForm() const { return FMainForm.get(); }
    TFileController* GetFileController() const { return FFileController.get(); }

private:
    struct TObject {
        QString Name;
        std::function<void()> Create;
        std::function<void()> Release;
    };
    std::vector<TObject> Objects();
    void Step(const QString& text) const;

    TSetup FSetup;
    std::vector<TObject> FObjects;
    int FCreated = 0;
    bool FWritten = true;
    std::unique_ptr<TMainForm> FMainForm;
    std::unique_ptr<TFileController> FFileController;
};
