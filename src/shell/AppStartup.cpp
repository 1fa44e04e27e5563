#include "shell/AppStartup.h"

#include "access/LoginDialog.h"
#include "basedata/CompanyInfoDialog.h"
#include "core/IdleSource.h"
#include "core/Installation.h"
#include "core/Leftovers.h"
#include "core/LoggedOperator.h"
#include "core/ProgramDirectory.h"
#include "core/ShareDM.h"
#include "core/SingleInstance.h"
#include "core/Startup.h"
#include "shell/ExitBackup.h"
#include "shell/KelvoApplication.h"
#include "shell/MainWindow.h"
#include "shell/X11IdleSource.h"
#include "store/CompanyInfo.h"
#include "ui/ChineseUi.h"
#include "ui/DialogFocus.h"
#include "ui/SharedPictures.h"
#include "ui/WidgetSeams.h"

#include <QFont>
#include <QScreen>
#include <stdexcept>
#include <sys/stat.h>

using namespace shell;

QString shell::ApplicationTitle() { return QStringLiteral("Kelvo计量单打印软件15.0"); }

StartupOutcome shell::RunStartupSequence(const StartupOptions& options)
{
    StartupOutcome outcome;
    try {
        // Dates and times become text through base/DateText ("yyyy-mm-dd",
        // "hh:mm:ss") everywhere, so there are no process formats to set.
        outcome.lock = std::make_unique<SingleInstanceLock>(ApplicationTitle(), options.lockDirectory);
        if (!outcome.lock->tryAcquire()) {
            // Another instance runs: end at once, nothing shown.
            outcome.lock.reset();
            outcome.secondInstance = true;
            return outcome;
        }
        setProgramInstanceLock(outcome.lock.get());

        // an operator the administrator has not yet let into the data folder
        if (const QString problem = ProgramDirectoryAccessProblem(options.appDir); !problem.isEmpty())
            throw std::runtime_error(problem.toStdString());
        PrepareSession(options.appDir); // build number, flags, program directory, connection string
        // what runs of this program killed in their maintenance left
        RemoveLeftoversOfDeadRuns({installation().programDir, ExitBackupFolder(installation().programDir)});
        ConnectDatabase();

        {
            LoginDialog login;
            login.LoginMode = LoginDialog::StartUp;
            login.exec();
        }
        if (!loggedOperator().loggedIn)
            return outcome;

        if (CompanyPromptDue(loggedOperator().type, NewestCompanyName(ProgramConnection()))) {
            CompanyInfoDialog company;
            company.setPromptMode();
            company.exec();
        }

        outcome.mainWindow = std::make_unique<MainWindow>();
        ui::CreateSharedForms();
    } catch (...) {
        ShowException(CurrentExceptionMessage(std::current_exception()));
        outcome.mainWindow.reset();
        outcome.exitCode = 1;
    }
    return outcome;
}

int shell::KelvoMain(int argc, char** argv)
{
    // Files the program creates (database copies, backups) hold the
    // bills: no access for users outside the stations' group.
    ::umask(S_IRWXO);
    KelvoApplication app(argc, argv);
    ui::InstallWidgetSeams(); // real message boxes and file dialogs
    ui::ReturnFocusAfterDialogs();
    ui::InstallChineseUi(app);
    QApplication::setWindowIcon(ui::ProgramIcon());
    QCoreApplication::setApplicationName(ApplicationTitle());
    QFont font = QApplication::font();
    font.setPixelSize(12);
    QApplication::setFont(font);

    const std::unique_ptr<IdleSource> idle = CreateDesktopIdleSource();
    setIdleSource(idle.get());

    StartupOutcome outcome = RunStartupSequence({ProgramDirectory(), QString()});
    int code = outcome.exitCode;
    if (outcome.mainWindow) {
        // Also fills the screen where no window manager maximises it.
        if (QScreen* screen = QGuiApplication::primaryScreen())
            outcome.mainWindow->setGeometry(screen->availableGeometry());
        outcome.mainWindow->showMaximized();
        code = app.exec();
    }
    outcome.mainWindow.reset();
    ui::DestroySharedForms();
    ReleaseDatabase();
    setIdleSource(nullptr);
    setProgramInstanceLock(nullptr);
    return code;
}
