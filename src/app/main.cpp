// Quillory: started from the directory that holds the data files.

#include "AppContext.h"
#include "MainU.h"
#include "QtPrompts.h"
#include "data/DataStore.h"

#include <QApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillory"));
    // No display name is set: the window system would add it to every window title
    // ("Quillory 0.1.0 — Quillory"); the task bar shows the application name.
    QApplication::setApplicationVersion(QStringLiteral(QUILLORY_VERSION));

    QtPrompts prompts;
    // A fatal message has been shown: the program ends at once, saving nothing else.
    auto exitProgram = [] { std::exit(1); };
    data::DataStore store(QDir::currentPath(), prompts, exitProgram);
    AppContext context(store);
    context.report.locale = core::Locale::system();
    TMain mainWindow(store, prompts, exitProgram);
    mainWindow.setReportState(&context.report);
    mainWindow.setDocuments(context.documents);
    prompts.setParent(&mainWindow);
    // Start-up timing (bench/startup_bench): with QUILLORY_QUIT_WHEN_READY set, the program
    // prints "ready" on standard output once start-up has finished and the main window shows
    // its first section, then closes the main window as "Exit" does. Unset, nothing changes.
    if (qEnvironmentVariableIsSet("QUILLORY_QUIT_WHEN_READY")) {
        QObject::connect(
            &mainWindow, &TMain::startedUp, &mainWindow,
            [&mainWindow] {
                std::fputs("ready\n", stdout);
                std::fflush(stdout);
                mainWindow.close();
            },
            Qt::QueuedConnection);
    }
    mainWindow.show();
    return app.exec();
}
