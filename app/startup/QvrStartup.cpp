/*
 * Runs the program's start-up in a fixed order and undoes it in the destructor. Start claims the
 * program directory, then prepares folders, settings and the environment store, applies a pending
 * update, asks for the work environment through the chooser, opens its database behind a splash,
 * reads the configuration and shows the main window. Each early return names the step that stopped
 * it, and ExitCode turns that into the exit status. The members record how far the start got, so
 * the destructor releases only what was created.
 */
#include "QvrStartup.h"

#include "DBConnection.h"
#include "DbaListConfiguracoes.h"
#include "DmoImages.h"
#include "FrmAmbienteTrabalhoSelecao.h"
#include "FrmApresentacao.h"
#include "FrmProgress.h"
#include "FrmQuiveroRepresentantes.h"
#include "QvrApplication.h"
#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QVROrmClient.h"
#include "QVRSystem.h"
#include "QvrDialogs.h"
#include "QvrSettings.h"
#include "QvrSingleInstance.h"
#include "QvrTerminationSignals.h"

#include <QApplication>
#include <QDir>
#include <QFile>

namespace {

// Why the last update was not done, left by the updater that started this program
// again: shown once.
void showUpdateFailure()
{
    QFile file(TQVRIOUtils::UpdateFailureFile(TQVRDir::PathApp()));
    if (!file.open(QIODevice::ReadOnly))
        return;
    // At most 2000 bytes are read. The file is removed before the box appears, so the message
    // cannot come back on a later start.
    const QString text = QString::fromUtf8(file.read(2000)).trimmed();
    file.close();
    file.remove();
    if (!text.isEmpty())
        TQvrDialogs::Warning(nullptr, text);
}

} // namespace

TQvrStartup::TQvrStartup(Chooser chooser)
    : m_chooser(std::move(chooser))
{
    // An empty chooser, which is the default, falls back to the environment selection form.
    if (!m_chooser)
        m_chooser = [](int &id) { return TFrmAmbienteTrabalhoSelecao::ShowForm(nullptr, id); };
}

TQvrStartup::~TQvrStartup()
{
    // Reverse order of creation.
    m_mainWindow.reset();
    TDbaListConfiguracoes::ReleaseInstance();
    // The connection and store singletons are released only when this start created them, as
    // m_connection and m_storeOpen record.
    if (m_connection)
        TDBConnection::ReleaseInstance();
    m_connection.reset();
    m_images.reset();
    if (m_storeOpen)
        TQVROrmClient::ReleaseInstance();
    TQVRSystem::Release();
    // Released last, so the lock file and the local server stay held until every other object is
    // gone.
    m_singleInstance.reset();
}

int TQvrStartup::ExitCode(Outcome outcome)
{
    // Outcomes chosen by the user, by a signal or by the already running program exit with 0.
    // Reported failures exit with 1.
    switch (outcome) {
    case Outcome::Ready:
    case Outcome::ChooserClosed:
    case Outcome::AlreadyRunning:
    case Outcome::Terminated:
        return 0;
    case Outcome::NoAnswer:
    case Outcome::StoreFailed:
    case Outcome::DatabaseFailed:
        return 1;
    }
    return 1;
}

TQvrStartup::Outcome TQvrStartup::Start()
{
    // Installed first, so Received can tell a chooser ended by SIGTERM or SIGINT from one the user
    // closed.
    TQvrTerminationSignals::Install();
    // Before the environment store: a second start would wait on its lock.
    m_singleInstance = std::make_unique<TQvrSingleInstance>();
    switch (m_singleInstance->ClaimProgramDirectory()) {
    case TQvrSingleInstance::Claim::First:
        break;
    case TQvrSingleInstance::Claim::Handed:
        return Outcome::AlreadyRunning;
    case TQvrSingleInstance::Claim::NoAnswer:
        return Outcome::NoAnswer;
    }

    TQVRSystem::Init();
    TQVRDir::Init();
    TQvrSettings::EnsureFile();
    QString storeError;
    // The destructor releases the client only when this succeeded.
    m_storeOpen = TQVROrmClient::Init(&storeError);
    if (!m_storeOpen) {
        TQvrDialogs::Error(nullptr, storeError);
        return Outcome::StoreFailed;
    }

    TQVRIOUtils::RenameUpdateNew();
    showUpdateFailure();
    m_images = std::make_unique<TdmoImages>();

    int environmentID = -1;
    if (!m_chooser(environmentID))
        return TQvrTerminationSignals::Received() ? Outcome::Terminated : Outcome::ChooserClosed;

    m_connection = std::make_unique<TDBConnection>();
    // Each progress window is shown and repainted at once, because no event loop runs until Start
    // returns.
    m_connection->SetProgressFactory([]() -> std::unique_ptr<TUpdateProgress> {
        auto window = std::make_unique<TFrmProgress>();
        window->show();
        window->repaint();
        return window;
    });
    // A yes answer means the missing database is created from the model database.
    m_connection->SetMissingDatabaseQuestion([](const QString &path) {
        return TQvrDialogs::Confirm(nullptr, QStringLiteral("O banco de dados deste ambiente de trabalho não foi encontrado:\n\n%1\n\n"
                                                             "Deseja criá-lo a partir do banco de dados modelo?")
                                                 .arg(QDir::toNativeSeparators(path)));
    });
    m_connection->SetEnvironmentID(environmentID);
    // The database engine, attached now, has put its own signal handlers in place of ours.
    TQvrTerminationSignals::Install();

    auto splash = std::make_unique<TFrmApresentacao>();
    splash->show();
    // The repaint paints now, for the same reason: no event loop is running yet.
    splash->repaint();

    if (!m_connection->IsOpen()) {
        splash.reset();
        // With an empty message the start ends quietly as DatabaseFailed.
        if (!m_connection->MessageError().isEmpty())
            TQvrDialogs::Error(nullptr, m_connection->MessageError());
        return Outcome::DatabaseFailed;
    }
    m_connection->SetMasterUser(true);
    try {
        // The configuration is loaded here. A failure is reported with the same box as an
        // exception reaching the event loop.
        TDbaListConfiguracoes::GetInstance();
    } catch (...) {
        splash.reset();
        TQvrApplication::ShowCurrentException();
        return Outcome::DatabaseFailed;
    }
    splash.reset();
    m_mainWindow = std::make_unique<TFrmQuiveroRepresentantes>();
    m_mainWindow->show();
    // The chooser had the focus; the keyboard goes to the main window now.
    m_mainWindow->activateWindow();
    // A signal that arrived during the start still gives Terminated, even though the main window
    // is already shown.
    return TQvrTerminationSignals::Received() ? Outcome::Terminated : Outcome::Ready;
}
