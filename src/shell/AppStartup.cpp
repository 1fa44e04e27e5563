#include "shell/AppStartup.h"

#include "access/TForm_XT_UserLogin.h"
#include "basedata/CompanyInfo.h"
#include "basedata/TFrm_Company.h"
#include "core/IdleSource.h"
#include "core/Leftovers.h"
#include "core/ProgramDirectory.h"
#include "core/Session.h"
#include "core/ShareDM.h"
#include "core/SingleInstance.h"
#include "core/Startup.h"
#include "shell/ExitBackup.h"
#include "shell/KelvoApplication.h"
#include "shell/TForm_Main.h"
#include "shell/X11IdleSource.h"
#include "ui/ChineseUi.h"
#include "ui/DialogFocus.h"
#include "ui/TForm_XT_ShareControl.h"
#include "ui/WidgetSeams.h"

#include <QFont>
#include <QScreen>
#include <stdexcept>
#include <sys/stat.h>

QString ApplicationTitle() { return QStringLiteral("Kelvo计量单打印软件15.0"); }

StartupOutcome RunStartupSequence(const StartupOptions& options)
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
        RemoveLeftoversOfDeadRuns({session().AppDir, ExitBackupFolder(session().AppDir)});
        ConnectDatabase();

        {
            TForm_XT_UserLogin login;
            login.LoginMode = TForm_XT_UserLogin::StartUp;
            login.exec();
        }
        if (!session().LoginOk)
            return outcome;

        if (CompanyPromptDue(session().OperatorType, NewestCompanyName(ProgramConnection()))) {
            TFrm_Company company;
            company.setPromptMode();
            company.exec();
        }

        outcome.mainWindow = std::make_unique<TForm_Main>();
        CreateSharedForms();
    } catch (...) {
        ShowException(CurrentExceptionMessage(std::current_exception()));
        outcome.mainWindow.reset();
        outcome.exitCode = 1;
    }
    return outcome;
}

int KelvoMain(int argc, char** argv)
{
    // Files the program creates (database copies, backups) hold the
    // bills: no access for users outside the stations' group.
    ::umask(S_IRWXO);
    KelvoApplication app(argc, argv);
    InstallWidgetSeams(); // real message boxes and file dialogs
    ReturnFocusAfterDialogs();
    InstallChineseUi(app);
    QApplication::setWindowIcon(ProgramIcon());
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
    DestroySharedForms();
    ReleaseDatabase();
    setIdleSource(nullptr);
    setProgramInstanceLock(nullptr);
    return code;
}
