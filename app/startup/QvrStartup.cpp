#include "QvrStartup.h"

#include "DBConnection.h"
#include "DbaListConfiguracoes.h"
#include "DmoImages.h"
#include "FrmAmbienteTrabalhoSelecao.h"
#include "FrmApresentacao.h"
#include "FrmProgress.h"
#include "FrmQuiveroRepresentantes.h"
#include "QVRDir.h"
#include "QVRIOUtils.h"
#include "QVROrmClient.h"
#include "QVRSystem.h"
#include "QvrDialogs.h"
#include "QvrSettings.h"

#include <QApplication>

TQvrStartup::TQvrStartup(Chooser chooser)
    : m_chooser(std::move(chooser))
{
    if (!m_chooser)
        m_chooser = [](int &id) { return TFrmAmbienteTrabalhoSelecao::ShowForm(nullptr, id); };
}

TQvrStartup::~TQvrStartup()
{
    // Reverse order of creation.
    m_mainWindow.reset();
    TDbaListConfiguracoes::ReleaseInstance();
    if (m_connection)
        TDBConnection::ReleaseInstance();
    m_connection.reset();
    m_images.reset();
    if (m_storeOpen)
        TQVROrmClient::ReleaseInstance();
    TQVRSystem::Release();
}

int TQvrStartup::ExitCode(Outcome outcome)
{
    return outcome == Outcome::Ready || outcome == Outcome::ChooserClosed ? 0 : 1;
}

TQvrStartup::Outcome TQvrStartup::Start()
{
    TQVRSystem::Init();
    TQVRDir::Init();
    TQvrSettings::EnsureFile();
    QString storeError;
    m_storeOpen = TQVROrmClient::Init(&storeError);
    if (!m_storeOpen) {
        TQvrDialogs::Error(nullptr, storeError);
        return Outcome::StoreFailed;
    }

    QApplication::setApplicationDisplayName(QStringLiteral("Quivero Representante"));
    TQVRIOUtils::RenameUpdateNew();
    m_images = std::make_unique<TdmoImages>();

    int environmentID = -1;
    if (!m_chooser(environmentID))
        return Outcome::ChooserClosed;

    m_connection = std::make_unique<TDBConnection>();
    m_connection->SetProgressFactory([]() -> std::unique_ptr<TUpdateProgress> {
        auto window = std::make_unique<TFrmProgress>();
        window->show();
        window->repaint();
        return window;
    });
    m_connection->SetEnvironmentID(environmentID);

    auto splash = std::make_unique<TFrmApresentacao>();
    splash->show();
    splash->repaint();

    if (!m_connection->IsOpen()) {
        splash.reset();
        if (!m_connection->MessageError().isEmpty())
            TQvrDialogs::Error(nullptr, m_connection->MessageError());
        return Outcome::DatabaseFailed;
    }
    m_connection->SetMasterUser(true);
    TDbaListConfiguracoes::GetInstance();
    splash.reset();
    m_mainWindow = std::make_unique<TFrmQuiveroRepresentantes>();
    m_mainWindow->show();
    return Outcome::Ready;
}
