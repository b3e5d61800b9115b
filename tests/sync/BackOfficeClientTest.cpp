/*
 * Checks the back-office client classes against a Simulator listening on loopback. The areas
 * covered are connection parameters and validation, sessions, limits read from the settings file,
 * TLS trust, login, data sets, ownership of returned tables and error texts. One Simulator is
 * shared by the whole suite. Each test resets it through /sim/reset, then opens a TDBConnection to
 * it. Tests read live sessions and the call log through /sim/state, and make one method misbehave
 * through /sim/fault. A small TLS server stands in for an https back office, so certificate checks
 * can be seen without the simulator. Each test also gets its own TempProgramDir.
 */
#include "BackOfficeConnection.h"
#include "DBConnection.h"
#include "DataSetVirtual.h"
#include "HttpRequests.h"
#include "PxyQuiveroAdministrativo.h"
#include "QvrSettings.h"
#include "ServerMethodCommand.h"
#include "ServerMethodCatalog.h"
#include "Simulator.h"
#include "TestCertificates.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QPointer>
#include <QSettings>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>

#include <memory>

namespace {

// The server text passed to the connection; it also appears verbatim in the expected Params and
// error texts.
const QString Localhost = QStringLiteral("127.0.0.1");
// Day counts are doubles whose fraction is part of a day, so Since2000 + 0.5 reaches the server as
// noon, as the GetClientes test checks.
constexpr double Since2000 = 36526.0; // 01/01/2000
constexpr double FarFuture = 401404.0; // 01/01/2999

// Runs the action and returns the message of a TBackOfficeError it throws, or an empty string when
// it throws nothing. Exceptions of any other type pass through to the test.
QString errorOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const TBackOfficeError &error) {
        return error.Message();
    }
    return QString();
}

// "head\r\r middle \r\r tail" of a failed opening.
QStringList partsOf(const QString &messageError)
{
    // A message without "\r\r" gives a single part, so tests check the size or use value(1), which
    // yields an empty string when there is no second part.
    return messageError.split(QStringLiteral("\r\r"));
}

// A loopback port nobody listens on.
QString closedPort()
{
    // Port 0 lets the system pick a free port. Once the server closes, nothing listens there, so a
    // connection to it is refused.
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    const quint16 port = server.serverPort();
    server.close();
    return QString::number(port);
}

QString passwordDigest(const QString &typed)
{
    // Upper-cases the typed text before hashing. "quivero" and "QuIvErO" therefore give the same
    // digest, which is why the login test accepts either case.
    return TBackOfficeConnection::Sha256Hex(typed.toUpper());
}

// An https back office on a free loopback port: TLS with the given certificate,
// and every request read after the handshake answered as a session opening.
class TlsBackOffice : public QTcpServer
{
public:
    // A missing or unreadable certificate file gives an empty list, and value(0) then yields a
    // null certificate, which ready() reports.
    TlsBackOffice(const QString &certificateFile, const QString &keyFile)
        : m_certificate(QSslCertificate::fromPath(certificateFile).value(0))
    {
        QFile key(keyFile);
        if (key.open(QIODevice::ReadOnly))
            m_key = QSslKey(&key, QSsl::Ec);
        // Port 0 lets the system pick a free loopback port, read back through port().
        listen(QHostAddress::LocalHost, 0);
    }

    bool ready() const { return isListening() && !m_certificate.isNull() && !m_key.isNull(); }
    QString port() const { return QString::number(serverPort()); }
    // The request lines, as they arrived decrypted.
    QStringList requests() const { return m_requests; }

protected:
    // Wraps each accepted descriptor in a QSslSocket parented to the server and starts the server
    // side of the handshake. readyRead on an encrypted socket fires only with decrypted data, so
    // nothing reaches m_requests unless a handshake completed.
    void incomingConnection(qintptr descriptor) override
    {
        auto *socket = new QSslSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        // Each connection has its own buffer, shared with the lambda, because one request may
        // arrive over several reads and several requests may arrive in one.
        auto pending = std::make_shared<QByteArray>();
        connect(socket, &QSslSocket::readyRead, this, [this, socket, pending] { answer(*socket, *pending); });
        // A socket is freed once its peer disconnects; sockets still open are freed with the
        // server as their parent.
        connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
        socket->startServerEncryption();
    }

private:
    // Appends the newly read bytes to the connection's buffer and answers each request line that
    // TakeHttpRequest yields from it, in arrival order. The loop stops when it yields none,
    // leaving any incomplete request in pending until the next read.
    void answer(QSslSocket &socket, QByteArray &pending)
    {
        pending += socket.readAll();
        while (const std::optional<QByteArray> requestLine = TakeHttpRequest(pending)) {
            m_requests.append(QString::fromLatin1(*requestLine));
            const QByteArray body = R"({"result":["Quivero Administrativo sobre TLS"]})";
            socket.write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
                         "Pragma: dssession=5.4.3,dssessionexpires=1200000\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }

    QSslCertificate m_certificate;
    QSslKey m_key;
    QStringList m_requests;
};

// The Simulator pointer is static and shared by all tests. dir and connection are members, so each
// test gets fresh ones, built before SetUp runs and destroyed after the test.
class BackOfficeFixture : public ::testing::Test
{
protected:
    // gtest calls SetUpTestSuite once before the suite's first test and TearDownTestSuite after
    // its last, so the simulator starts only once.
    static void SetUpTestSuite() { simulator = new Simulator(); }
    static void TearDownTestSuite()
    {
        delete simulator;
        simulator = nullptr;
    }

    void SetUp() override
    {
        // An ASSERT in SetUp ends the test there when the simulator did not start, printing its
        // failure text.
        ASSERT_TRUE(simulator->isRunning()) << qPrintable(simulator->failure());
        // Posted before connecting, so the session opened below is made after the reset.
        simulator->post(QStringLiteral("/sim/reset"), {});
        // Every test starts with the link open on the simulator; backOffice() returns that link
        // from this connection.
        ASSERT_TRUE(connection.SetCnxQuiveroDSAdm(Localhost, simulator->port())) << qPrintable(connection.MessageError());
    }

    TBackOfficeConnection *backOffice() { return connection.GetDbxQuiveroDSAdm(); }

    // The sessions array of the simulator's state JSON; a missing key gives an empty array, so
    // every id counts as not live.
    QJsonArray liveSessions() { return simulator->get(QStringLiteral("/sim/state")).value(QLatin1String("sessions")).toArray(); }

    // Fetches the state again on each call, so the answer reflects the server at that moment, for
    // example right after a close.
    bool sessionIsLive(const QString &id)
    {
        for (const QJsonValue &session : liveSessions()) {
            if (session.toObject().value(QLatin1String("id")).toString() == id)
                return true;
        }
        return false;
    }

    // The inputs the simulator received, oldest first, for one Class.Method.
    QList<QJsonArray> inputsOf(const QString &method)
    {
        // Keeps the callLog entries whose metodo equals method, in log order, and collects their
        // parametros arrays, so a test can compare exactly what each call sent.
        QList<QJsonArray> inputs;
        const QJsonArray log = simulator->get(QStringLiteral("/sim/state")).value(QLatin1String("callLog")).toArray();
        for (const QJsonValue &call : log) {
            const QJsonObject entry = call.toObject();
            if (entry.value(QLatin1String("metodo")).toString() == method)
                inputs.append(entry.value(QLatin1String("parametros")).toArray());
        }
        return inputs;
    }

    // The fault object names the method, the kind of misbehaviour and how many calls it affects;
    // the BrokenReplies cases show the kinds used.
    void injectFault(const QJsonObject &fault) { simulator->post(QStringLiteral("/sim/fault"), fault); }

    static Simulator *simulator;
    TempProgramDir dir;
    TDBConnection connection;
};

// A static data member needs one definition outside the class; it stays null until SetUpTestSuite
// runs.
Simulator *BackOfficeFixture::simulator = nullptr;

} // namespace

TEST_F(BackOfficeFixture, Opening_StartsASessionWithTheAgreedCredentialsAndClosingEndsIt)
{
    // The whole parameter list is compared literally, including both authentication values the
    // connection computes and the port taken from the simulator.
    EXPECT_EQ(backOffice()->Params(),
              QStringList({QStringLiteral("HostName=127.0.0.1"), QStringLiteral("Port=") + simulator->port(),
                           QStringLiteral("CommunicationProtocol=tcp/ip"),
                           QStringLiteral("DSAuthenticationUser=5F97C3EEA6B5730B34978FECB21924608029B8E75D024D8258A82A9E49518593"),
                           QStringLiteral("DSAumklifafgslyzKdnslwse=YC93CQ875X9R8Z06OSLD94S8GV3K2EH35N4ECT3W346H6UG331WU52AH89MQ15NZ"),
                           QStringLiteral("ConnectTimeout=2400000")}));
    EXPECT_TRUE(backOffice()->Connected());
    const QString session = backOffice()->SessionId();
    EXPECT_TRUE(sessionIsLive(session));
    EXPECT_TRUE(connection.MessageError().isEmpty());

    // The test expects ReleaseInstance to close this fixture's own link, both locally and on the
    // server.
    TDBConnection::ReleaseInstance();
    EXPECT_FALSE(backOffice()->Connected());
    EXPECT_FALSE(sessionIsLive(session)) << "the session ends on the server";
    // A call on a closed link throws TBackOfficeError with this text; it does not reopen the link.
    EXPECT_EQ(errorOf([&] { TQvrLibCmmQvrAdmConfigClient(backOffice()).GetPedidoDiasEntrega(); }),
              QStringLiteral("A conexão com o servidor não está aberta."));

    // Freeing the connection object ends its session too.
    QString second;
    {
        // Scoped so that its destructor has run before the check that follows the block.
        TDBConnection other;
        ASSERT_TRUE(other.SetCnxQuiveroDSAdm(Localhost, simulator->port()));
        second = other.GetDbxQuiveroDSAdm()->SessionId();
        EXPECT_TRUE(sessionIsLive(second));
    }
    EXPECT_FALSE(sessionIsLive(second));
}

TEST_F(BackOfficeFixture, OtherAuthenticationConstant_IsRefusedWithTheServersText)
{
    // Writes a different authentication constant into the settings file. The opening below uses it
    // in place of the value SetUp connected with.
    QSettings(TQvrSettings::FilePath(), QSettings::IniFormat)
        .setValue(QString::fromLatin1(TQvrSettings::BackOfficeAuthConstant.key), QStringLiteral("00FF"));

    // The server refuses the credentials, so opening fails. MessageError then holds three parts
    // joined by "\r\r".
    EXPECT_FALSE(connection.SetCnxQuiveroDSAdm(Localhost, simulator->port()));
    EXPECT_FALSE(backOffice()->Connected());
    const QStringList parts = partsOf(connection.MessageError());
    ASSERT_EQ(parts.size(), 3) << qPrintable(connection.MessageError());
    // The first part ends after the port with a quote and two spaces, kept literally.
    EXPECT_EQ(parts[0], QStringLiteral("Falha de Conexão com o Servidor.\rServidor: 127.0.0.1:") + simulator->port()
                  + QStringLiteral("\"  "));
    EXPECT_EQ(parts[1], QStringLiteral("Erro: Autenticação recusada pelo servidor."));
    EXPECT_EQ(parts[2], QStringLiteral("Remote error: Autenticação recusada pelo servidor."));
}

TEST_F(BackOfficeFixture, HostThatRefuses_IsReportedAsServerNotFoundWithTheDriversText)
{
    const QString port = closedPort();
    // A bare TBackOfficeConnection opened on the closed port captures the driver's own error text,
    // which the connection's message below must embed unchanged.
    TBackOfficeConnection direct;
    // The fixture link's parameters, with only the port text replaced by the closed port.
    direct.SetParams(backOffice()->Params().replaceInStrings(simulator->port(), port));
    const QString driverText = errorOf([&] { direct.Open(); });
    ASSERT_TRUE(driverText.startsWith(QStringLiteral("Socket Error # 1\n"))) << qPrintable(driverText);

    EXPECT_FALSE(connection.SetCnxQuiveroDSAdm(Localhost, port));
    EXPECT_FALSE(backOffice()->Connected());
    // Three parts: a header naming server and port, the translated reason, and the driver text as
    // captured above.
    EXPECT_EQ(connection.MessageError(), QStringLiteral("Falha de Conexão com o Servidor.\rServidor: 127.0.0.1:") + port
                                             + QStringLiteral("\"  \r\rErro: Servidor não encontrado.\r\r") + driverText);

    // A restart with the same parameters fails the same way, and calls are refused.
    EXPECT_TRUE(errorOf([&] { connection.RestartConnDSAdm(); }).startsWith(QStringLiteral("Socket Error # 1\n")));
    // After the failed restart the link stays closed, so a client call gets the not-open error and
    // sends nothing.
    EXPECT_EQ(errorOf([&] { TQvrSrvDbaLoginUsuarioClient(backOffice()).Default(); }),
              QStringLiteral("A conexão com o servidor não está aberta."));
}

TEST_F(BackOfficeFixture, ServerOrPortThatCannotBeUsed_FailsBeforeAnyRequest)
{
    // 70000 is above the largest TCP port, 65535, and "abc" is not a number. An empty port, a
    // server text with path and query characters, and an empty server are also refused, each with
    // its own text as the second part of MessageError.
    const struct
    {
        QString server;
        QString port;
        QString shown;
    } cases[] = {
        {Localhost, QStringLiteral("abc"), QStringLiteral("Porta inválida: \"abc\".")},
        {Localhost, QStringLiteral("70000"), QStringLiteral("Porta inválida: \"70000\".")},
        {Localhost, QString(), QStringLiteral("Porta inválida: \"\".")},
        {QStringLiteral("servidor/../x?y"), simulator->port(), QStringLiteral("Servidor inválido: \"servidor/../x?y\".")},
        {QString(), simulator->port(), QStringLiteral("Servidor inválido: \"\".")},
    };
    for (const auto &c : cases) {
        // The server text is printed on failure to tell the cases apart.
        EXPECT_FALSE(connection.SetCnxQuiveroDSAdm(c.server, c.port)) << qPrintable(c.server);
        EXPECT_EQ(partsOf(connection.MessageError()).value(1), c.shown);
    }

    // A later success leaves the last failure's text where it was.
    const QString lastFailure = connection.MessageError();
    EXPECT_TRUE(connection.SetCnxQuiveroDSAdm(Localhost, simulator->port()));
    // A successful SetCnxQuiveroDSAdm does not clear MessageError, so callers must look at the
    // return value, not at the text.
    EXPECT_EQ(connection.MessageError(), lastFailure);
}

TEST_F(BackOfficeFixture, SettingsFile_HoldsTheConstantAndTheLimitsOfTheConnection)
{
    QSettings file(TQvrSettings::FilePath(), QSettings::IniFormat);
    // After SetUp's connection the settings file holds this constant under
    // BackOffice/AuthConstant, compared literally.
    EXPECT_EQ(file.value(QStringLiteral("BackOffice/AuthConstant")).toString(),
              QStringLiteral("5A17C3E90B4D28F61E7A93C05D8B2F46A1C9E3570B8D24F69E1A7C35B0D84F2E"));
    // Defaults: a 120000 ms read timeout and a 128 MB reply limit, that is 128 × 1024 × 1024 =
    // 134217728 bytes.
    EXPECT_EQ(backOffice()->ReadTimeout(), 120000);
    EXPECT_EQ(backOffice()->MaxReplySize(), Q_INT64_C(128) * 1024 * 1024);

    // The file holds seconds and megabytes, and the link holds milliseconds and bytes: "7" gives
    // 7000 ms and "1" gives 1048576 bytes. Text, zero, negative and empty values fall back to the
    // defaults.
    const struct
    {
        QString timeout;
        QString maxReply;
        int readTimeout;
        qint64 maxReplySize;
    } cases[] = {
        {QStringLiteral("7"), QStringLiteral("1"), 7000, 1024 * 1024},
        {QStringLiteral("abc"), QStringLiteral("-5"), 120000, Q_INT64_C(128) * 1024 * 1024},
        {QStringLiteral("0"), QString(), 120000, Q_INT64_C(128) * 1024 * 1024},
    };
    for (const auto &c : cases) {
        file.setValue(QStringLiteral("BackOffice/ReadTimeoutSeconds"), c.timeout);
        file.setValue(QStringLiteral("BackOffice/MaxReplyMB"), c.maxReply);
        // Flushes the values to disk before the connection opens again.
        file.sync();
        // Each reopening reads the limits afresh, so every case sees its own values and none
        // carries over from the previous one.
        ASSERT_TRUE(connection.SetCnxQuiveroDSAdm(Localhost, simulator->port()));
        EXPECT_EQ(backOffice()->ReadTimeout(), c.readTimeout) << qPrintable(c.timeout);
        EXPECT_EQ(backOffice()->MaxReplySize(), c.maxReplySize) << qPrintable(c.maxReply);
    }
}

TEST_F(BackOfficeFixture, HttpsServer_IsReachedOnlyWhenItsCertificateIsTrustedForItsName)
{
    const QTemporaryDir certificates;
    const QString dir = certificates.path();
    using namespace TestCertificates;
    for (const QString &failure :
         {MakeAuthority(dir, QStringLiteral("empresa")), MakeAuthority(dir, QStringLiteral("outra")),
          MakeServerCertificate(dir, QStringLiteral("empresa"), QStringLiteral("servidor"), QStringLiteral("IP:127.0.0.1")),
          MakeServerCertificate(dir, QStringLiteral("empresa"), QStringLiteral("outro-nome"),
                                QStringLiteral("DNS:outro.exemplo"))})
        ASSERT_TRUE(failure.isEmpty()) << qPrintable(failure);
    // Absolute path of a file in the certificate folder.
    const auto file = [&](const QString &name) { return QDir(dir).filePath(name); };

    const struct
    {
        const char *why;
        QString server;
        QString caFile; // the setting; empty: the system's authorities only
        // Each case writes caFile to the settings before opening. The link opens only when the
        // given authority signed the presented certificate and that certificate names the address
        // connected to.
        bool opens;
    } cases[] = {
        {"an authority the system does not know", QStringLiteral("servidor"), QString(), false},
        {"another authority given", QStringLiteral("servidor"), file(QStringLiteral("outra.pem")), false},
        {"its authority given", QStringLiteral("servidor"), file(QStringLiteral("empresa.pem")), true},
        {"its authority, but a certificate for another name", QStringLiteral("outro-nome"),
         file(QStringLiteral("empresa.pem")), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh TLS server per case, presenting the case's certificate and key on its own port.
        TlsBackOffice server(file(c.server + QStringLiteral(".pem")), file(c.server + QStringLiteral(".key")));
        ASSERT_TRUE(server.ready());
        QSettings(TQvrSettings::FilePath(), QSettings::IniFormat)
            .setValue(QString::fromLatin1(TQvrSettings::BackOfficeCaFile.key), c.caFile);

        EXPECT_EQ(connection.SetCnxQuiveroDSAdm(QStringLiteral("https://127.0.0.1"), server.port()), c.opens)
            << qPrintable(connection.MessageError());
        if (c.opens) {
            EXPECT_EQ(server.requests(),
                      QStringList{QStringLiteral("POST /datasnap/rest/DSAdmin/%22GetPlatformName%22/ HTTP/1.1")});
            EXPECT_EQ(backOffice()->SessionId(), QStringLiteral("5.4.3"));
        } else {
            const QStringList parts = partsOf(connection.MessageError());
            ASSERT_EQ(parts.size(), 3);
            EXPECT_EQ(parts[1], QStringLiteral("Erro: Servidor não encontrado."));
            // A refused handshake is reported as server not found, with Socket Error # 6 as the
            // driver text.
            EXPECT_TRUE(parts[2].startsWith(QStringLiteral("Socket Error # 6\n"))) << "a refused handshake: "
                                                                                    << qPrintable(parts[2]);
            // requests() only holds decrypted lines, so an empty list shows that no request got
            // through the handshake.
            EXPECT_TRUE(server.requests().isEmpty()) << "nothing was sent to an untrusted server";
        }
        // Closed so the next case opens afresh with its own CA file and server.
        backOffice()->Close();
    }

    // A CA file that holds no certificate stops the opening before anything is sent.
    TlsBackOffice server(file(QStringLiteral("servidor.pem")), file(QStringLiteral("servidor.key")));
    // nenhum.pem does not exist, and empresa.key holds a key but no certificate; both are named in
    // the second part of the message.
    for (const QString &unusable : {file(QStringLiteral("nenhum.pem")), file(QStringLiteral("empresa.key"))}) {
        QSettings(TQvrSettings::FilePath(), QSettings::IniFormat)
            .setValue(QString::fromLatin1(TQvrSettings::BackOfficeCaFile.key), unusable);
        EXPECT_FALSE(connection.SetCnxQuiveroDSAdm(QStringLiteral("https://127.0.0.1"), server.port()));
        EXPECT_EQ(partsOf(connection.MessageError()).value(1),
                  QStringLiteral("Arquivo de certificados inválido: \"") + unusable + QStringLiteral("\"."));
    }
    // The server received no request for either file, so the CA file is checked before anything is
    // sent.
    EXPECT_TRUE(server.requests().isEmpty());

    // The CA file changes nothing for a plain http server.
    EXPECT_TRUE(connection.SetCnxQuiveroDSAdm(QStringLiteral("http://127.0.0.1/"), simulator->port()))
        << qPrintable(connection.MessageError());
}

TEST_F(BackOfficeFixture, LoginClient_AcceptsRepresentativesWhateverTheCaseOfThePassword)
{
    // The first two cases differ only in the case of the typed password, and passwordDigest
    // upper-cases it, so both log in as the same representative with the same values.
    const struct
    {
        QString login;
        QString typed;
        int user;
        int salesman;
        QString tables;
        int branch;
        double discount;
        QString name;
    } cases[] = {
        {QStringLiteral("REPRESENTANTE"), QStringLiteral("quivero"), 10, 12, QStringLiteral("1,2,3"), 1, 10.0,
         QStringLiteral("JOÃO CARLOS DA SILVA REPRESENTAÇÕES")},
        {QStringLiteral("REPRESENTANTE"), QStringLiteral("QuIvErO"), 10, 12, QStringLiteral("1,2,3"), 1, 10.0,
         QStringLiteral("JOÃO CARLOS DA SILVA REPRESENTAÇÕES")},
        {QStringLiteral("MARIA"), QStringLiteral("senha@2026"), 11, 15, QStringLiteral("2,4"), 2, 5.5,
         QStringLiteral("MARIA APARECIDA OLIVEIRA")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(qPrintable(c.typed));
        TQvrSrvDbaLoginUsuarioClient login(backOffice());
        // Default runs before the setters, and SetSenha takes the digest, not the typed text.
        login.Default();
        login.SetLogin(c.login);
        login.SetSenha(passwordDigest(c.typed));
        // Without a successful login the getters below mean nothing, so the case stops here and
        // prints the server's message.
        ASSERT_TRUE(login.IsLogin()) << qPrintable(login.GetMensagem());
        EXPECT_EQ(login.GetCodigoUsuario(), c.user);
        EXPECT_EQ(login.GetCodigoVendedor(), c.salesman);
        EXPECT_EQ(login.GetTabelas(), c.tables);
        EXPECT_EQ(login.GetFilial(), c.branch);
        // EXPECT_DOUBLE_EQ tolerates tiny floating-point differences in the discount.
        EXPECT_DOUBLE_EQ(login.GetDescontoMaximo(), c.discount);
        EXPECT_EQ(login.GetNomeVendedor(), c.name);
        EXPECT_TRUE(login.GetLogoRomaneio().startsWith("\xff\xd8")) << "the branch logo, as JPEG bytes";
        login.Close();
    }
}

TEST_F(BackOfficeFixture, BranchLogos_ArriveByteForByteAsPictures)
{
    // The logo of the login's branch as a stream, a plain list of bytes.
    TQvrSrvDbaLoginUsuarioClient login(backOffice());
    login.Default();
    login.SetLogin(QStringLiteral("REPRESENTANTE"));
    login.SetSenha(passwordDigest(QStringLiteral("quivero")));
    ASSERT_TRUE(login.IsLogin());
    // The branch code and logo bytes of the logged-in representative, used below to find the same
    // logo in the data set.
    const int ownBranch = login.GetFilial();
    const QByteArray ownLogo = login.GetLogoRomaneio();
    login.Close();
    ASSERT_FALSE(ownLogo.isEmpty());

    TQvrSrvDbaQvrAdmUsuariosFiliaisClient branchesClient(backOffice());
    // Both data sets are for user 10. GetFiliais maps branch codes to CNPJs, and the CNPJ links a
    // logo row back to the login's branch.
    TDataSetVirtual *branches = branchesClient.GetFiliais(10);
    TDataSetVirtual *logos = branchesClient.GetLogosFiliais(10);
    ASSERT_NE(branches, nullptr);
    ASSERT_NE(logos, nullptr);
    QString ownCnpj;
    // Finds the CNPJ of the login's branch; when several rows match, the last one wins.
    for (int row = 0; row < branches->RecordCount(); ++row) {
        if (branches->ValueAt(row, QStringLiteral("CODIGO_FILIAL")).toInt() == ownBranch)
            ownCnpj = branches->ValueAt(row, QStringLiteral("CNPJ")).toString();
    }
    ASSERT_FALSE(ownCnpj.isEmpty());

    // The field object stays bound to its column while MoveTo changes the current row, so IsNull
    // and AsBytes read the row just moved to.
    TMemField *const logo = logos->FieldByName(QStringLiteral("QVRREP_LOGO_ROMANEIO"));
    EXPECT_EQ(logo->DataType(), TFieldType::Blob);
    int pictures = 0;
    bool ownSeen = false;
    for (int row = 0; row < logos->RecordCount(); ++row) {
        ASSERT_TRUE(logos->MoveTo(row));
        // Rows without a logo are skipped and not counted as pictures.
        if (logo->IsNull())
            continue;
        const QByteArray bytes = logo->AsBytes();
        EXPECT_FALSE(QImage::fromData(bytes, "JPEG").isNull()) << "row " << row << " decodes as a JPEG picture";
        ++pictures;
        // CNPJ_FILIAL is trimmed before it is compared with the CNPJ taken from GetFiliais.
        if (logos->FieldByName(QStringLiteral("CNPJ_FILIAL"))->AsString().trimmed() == ownCnpj) {
            EXPECT_EQ(bytes, ownLogo) << "the same bytes as the stream";
            ownSeen = true;
        }
    }
    EXPECT_GT(pictures, 0);
    EXPECT_TRUE(ownSeen);
    branchesClient.Close();
}

TEST_F(BackOfficeFixture, LoginClient_RefusalIsExplainedByGetMensagem)
{
    const struct
    {
        // A wrong password, an unknown login, a blocked user and an empty login are all refused,
        // and GetMensagem tells which case applied.
        QString login;
        QString typed;
        QString message;
    } cases[] = {
        {QStringLiteral("REPRESENTANTE"), QStringLiteral("errada"), QStringLiteral("Usuário ou senha inválidos.")},
        {QStringLiteral("NINGUEM"), QStringLiteral("quivero"), QStringLiteral("Usuário ou senha inválidos.")},
        {QStringLiteral("BLOQUEADO"), QStringLiteral("1234"),
         QStringLiteral("Usuário \"BLOQUEADO\" bloqueado. Procure o administrador do sistema.")},
        {QString(), QStringLiteral("quivero"), QStringLiteral("Usuário não informado.")},
    };
    for (const auto &c : cases) {
        TQvrSrvDbaLoginUsuarioClient login(backOffice());
        login.Default();
        login.SetLogin(c.login);
        login.SetSenha(passwordDigest(c.typed));
        EXPECT_FALSE(login.IsLogin()) << qPrintable(c.login);
        EXPECT_EQ(login.GetMensagem(), c.message);
        // A refused login leaves the salesman code at 0.
        EXPECT_EQ(login.GetCodigoVendedor(), 0);
        login.Close();
    }
}

TEST_F(BackOfficeFixture, SecondCall_ReusesTheMethodsCommandWithTheNewValues)
{
    TQvrSrvDbaQvrAdmClientesClient clients(backOffice());
    // No command exists for a method before its first call, so the command is created by the first
    // GetClientes.
    EXPECT_EQ(clients.CommandOf(u"GetClientes"), nullptr);
    clients.SetUsuarioLogado(10);

    const int first = clients.GetClientes(Since2000, 12)->RecordCount();
    const TServerMethodCommand *command = clients.CommandOf(u"GetClientes");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->Text(), QStringLiteral("TQvrSrvDbaQvrAdmClientes.GetClientes"));
    // The command's text is Class.Method, the name the server is called by.
    EXPECT_EQ(command->ExecutionCount(), 1);

    const int second = clients.GetClientes(Since2000 + 0.5, 15)->RecordCount();
    EXPECT_EQ(clients.CommandOf(u"GetClientes"), command) << "the same command, not a new one";
    EXPECT_EQ(command->ExecutionCount(), 2);
    // Parameters holds only the latest call's values.
    EXPECT_EQ(command->Parameters(), QVariantList({Since2000 + 0.5, 15}));
    EXPECT_GT(first, 0);
    EXPECT_GT(second, 0);
    // Salesmen 12 and 15 have different customers, so different counts show that the second call
    // really sent 15.
    EXPECT_NE(first, second) << "the second salesman's customers";

    const QList<QJsonArray> sent = inputsOf(QStringLiteral("TQvrSrvDbaQvrAdmClientes.GetClientes"));
    ASSERT_EQ(sent.size(), 2);
    // Day counts arrive as timestamps: Since2000 is midnight, and the extra 0.5 day becomes
    // 12:00:00.000.
    EXPECT_EQ(sent[0], QJsonArray({QStringLiteral("2000-01-01 00:00:00.000"), 12}));
    EXPECT_EQ(sent[1], QJsonArray({QStringLiteral("2000-01-01 12:00:00.000"), 15}));
}

TEST_F(BackOfficeFixture, TableWithoutRows_IsAnEmptyDataSet)
{
    TQvrSrvDbaQvrAdmProdutosClient products(backOffice());
    // A table without rows still comes back active, with its three columns.
    TDataSetVirtual *categories = products.GetCategoriasTemp(QStringLiteral("10002"), true);
    ASSERT_NE(categories, nullptr);
    EXPECT_TRUE(categories->Active());
    EXPECT_EQ(categories->FieldCount(), 3);
    EXPECT_EQ(categories->RecordCount(), 0);

    TQvrSrvDbaQvrAdmClientesClient clients(backOffice());
    clients.SetUsuarioLogado(10);
    // A far-future date selects no customers, yet the columns are still there.
    TDataSetVirtual *none = clients.GetClientes(FarFuture, 12);
    EXPECT_EQ(none->RecordCount(), 0);
    EXPECT_NE(none->FindField(QStringLiteral("RAZAO_SOCIAL")), nullptr);

    // A server may also send such a table without its columns.
    injectFault({{QStringLiteral("method"), QStringLiteral("TQvrSrvDbaQvrAdmProdutos.GetTamanhosAll")},
                 {QStringLiteral("kind"), QStringLiteral("raw")},
                 {QStringLiteral("body"), QStringLiteral(R"({"result":[{"table":[]}]})")},
                 {QStringLiteral("times"), 1}});
    // The injected reply has a table with no column definitions, which gives zero fields as well
    // as zero rows.
    TDataSetVirtual *bare = products.GetTamanhosAll();
    EXPECT_EQ(bare->RecordCount(), 0);
    EXPECT_EQ(bare->FieldCount(), 0);
}

TEST_F(BackOfficeFixture, NullDataSet_GivesNoDataSet)
{
    TQvrSrvDbaQvrAdmProdutosTabelasClient prices(backOffice());
    prices.SetUsuarioLogado(10);
    // A null data set from the server comes back as nullptr, not as an empty data set.
    EXPECT_EQ(prices.GetProdutosTabelasCds(QStringLiteral("1"), FarFuture), nullptr);

    TDataSetVirtual *changed = prices.GetProdutosTabelasCds(QStringLiteral("1,2"), Since2000);
    ASSERT_NE(changed, nullptr);
    EXPECT_GT(changed->RecordCount(), 0);
    // The price column VALOR arrives typed as BCD.
    EXPECT_EQ(changed->FieldByName(QStringLiteral("VALOR"))->DataType(), TFieldType::BCD);
}

TEST_F(BackOfficeFixture, SetterValues_StayForTheSessionAndGoWithARestart)
{
    TQvrSrvDbaQvrAdmClientesClient clients(backOffice());
    clients.SetUsuarioLogado(10);
    EXPECT_GT(clients.GetClientes(Since2000, 12)->RecordCount(), 0);
    // Another client of the same class in the same session sees the same values.
    TQvrSrvDbaQvrAdmClientesClient again(backOffice());
    // again never calls SetUsuarioLogado yet gets rows, so the value set through clients is held
    // for the session, not by the client object.
    EXPECT_GT(again.GetClientes(Since2000, 12)->RecordCount(), 0);

    TQvrSrvDbaLoginUsuarioClient login(backOffice());
    login.SetLogin(QStringLiteral("REPRESENTANTE"));
    login.SetSenha(passwordDigest(QStringLiteral("quivero")));
    EXPECT_TRUE(login.IsLogin());

    const QString before = backOffice()->SessionId();
    // The restart opens a new session, and the old one is no longer live on the server.
    connection.RestartConnDSAdm();
    EXPECT_TRUE(backOffice()->Connected());
    EXPECT_NE(backOffice()->SessionId(), before);
    EXPECT_FALSE(sessionIsLive(before));

    // The new session has no logged-in user, so the server refuses GetClientes with its own text,
    // prefixed "Remote error: ".
    EXPECT_EQ(errorOf([&] { clients.GetClientes(Since2000, 12); }),
              QStringLiteral("Remote error: Usuário logado não informado (SetUsuarioLogado)."));
    EXPECT_FALSE(login.IsLogin()) << "the new session knows no login";
}

TEST_F(BackOfficeFixture, InstanceOwner_DecidesWhoFreesTheTables)
{
    QPointer<TDataSetVirtual> kept;
    QPointer<TDataSetVirtual> latest;
    {
        TQvrSrvDbaQvrAdmProdutosClient owner(backOffice());
        // A client built with only the link owns the tables its methods return.
        EXPECT_TRUE(owner.InstanceOwner());
        kept = owner.GetTamanhosAll();
        ASSERT_FALSE(kept.isNull());
        EXPECT_EQ(kept->RecordCount(), 16);
        latest = owner.GetTamanhosAll();
        // QPointer turns null when its object is deleted, which shows when the client released
        // each table.
        EXPECT_TRUE(kept.isNull()) << "released when the method runs again";
        EXPECT_FALSE(latest.isNull());
    }
    EXPECT_TRUE(latest.isNull()) << "released with the client";

    std::unique_ptr<TDataSetVirtual> first;
    std::unique_ptr<TDataSetVirtual> second;
    {
        // With false the caller owns every returned table, so unique_ptr frees them and they
        // outlive the client.
        TQvrSrvDbaQvrAdmProdutosClient caller(backOffice(), false);
        EXPECT_FALSE(caller.InstanceOwner());
        first.reset(caller.GetTamanhosAll());
        second.reset(caller.GetTamanhosAll());
    }
    ASSERT_TRUE(first && second);
    // Each call returns a new table, not the previous one refilled.
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->RecordCount(), 16);
    EXPECT_EQ(second->ValueAt(0, QStringLiteral("TAMANHO")), QVariant(QStringLiteral("P")));
}

TEST_F(BackOfficeFixture, BrokenReplies_GiveClearErrorsAndTheNextCallWorks)
{
    const QString method = QStringLiteral("TQvrSrvDbaQvrAdmProdutos.GetTamanhosAll");
    // Each fault affects one GetTamanhosAll call. readTimeout 0 keeps the connection's timeout,
    // and 300 lowers it to 300 ms for the delay and hang cases. The 200 MB reply goes beyond the
    // 128 MB default limit, and reset drops the connection, reported as Socket Error # 2.
    const struct
    {
        QJsonObject fault;
        int readTimeout;
        QString error; // the start of the error text
    } cases[] = {
        {{{QStringLiteral("kind"), QStringLiteral("error")}, {QStringLiteral("message"), QStringLiteral("Falha simulada.")}},
         0, QStringLiteral("Remote error: Falha simulada.")},
        {{{QStringLiteral("kind"), QStringLiteral("nonjson")}}, 0, QStringLiteral("Remote error: invalid reply: JSON inválido")},
        {{{QStringLiteral("kind"), QStringLiteral("truncated")}}, 0, QStringLiteral("Remote error: invalid reply: JSON inválido")},
        {{{QStringLiteral("kind"), QStringLiteral("raw")},
          {QStringLiteral("body"), QStringLiteral(R"({"result":[{"table":[["A",6],["B",26]],"A":[1,2],"B":["x"]}]})")}},
         0, QStringLiteral("Remote error: invalid reply: as colunas \"A\" e \"B\" têm números de linhas diferentes.")},
        {{{QStringLiteral("kind"), QStringLiteral("raw")},
          {QStringLiteral("body"), QStringLiteral(R"({"result":[{"table":[["A",6]],"A":["um"]}]})")}},
         0, QStringLiteral("Remote error: invalid reply: valor de tipo inesperado na coluna \"A\", linha 1.")},
        {{{QStringLiteral("kind"), QStringLiteral("raw")}, {QStringLiteral("status"), 502},
          {QStringLiteral("body"), QStringLiteral("<html>Bad Gateway</html>")}},
         0, QStringLiteral("Remote error: invalid reply: HTTP 502.")},
        {{{QStringLiteral("kind"), QStringLiteral("huge")}, {QStringLiteral("size_mb"), 200}},
         0, QStringLiteral("Remote error: invalid reply: resposta maior que 128 MB.")},
        {{{QStringLiteral("kind"), QStringLiteral("reset")}}, 0, QStringLiteral("Socket Error # 2\n")},
        // Waits far longer than the read timeout: the call gives up first.
        {{{QStringLiteral("kind"), QStringLiteral("delay")}, {QStringLiteral("seconds"), 30}},
         300, QStringLiteral("Socket Error # 4\nTempo de espera da resposta esgotado.")},
        {{{QStringLiteral("kind"), QStringLiteral("hang")}}, 300, QStringLiteral("Socket Error # 4\nTempo de espera da resposta esgotado.")},
    };
    // Saved so it can be restored after each case.
    const int readTimeout = backOffice()->ReadTimeout();
    for (const auto &c : cases) {
        QJsonObject fault = c.fault;
        fault.insert(QStringLiteral("method"), method);
        // times 1 limits the fault to the next call, so the call after it checks that the link
        // recovered.
        fault.insert(QStringLiteral("times"), 1);
        injectFault(fault);
        SCOPED_TRACE(qPrintable(fault.value(QLatin1String("kind")).toString()));

        TQvrSrvDbaQvrAdmProdutosClient products(backOffice());
        // Set after the fault is injected and before the failing call, so only that call uses the
        // short timeout.
        backOffice()->SetReadTimeout(c.readTimeout > 0 ? c.readTimeout : readTimeout);
        const QString error = errorOf([&] { products.GetTamanhosAll(); });
        // Only the start of the text is compared, because the error may carry more detail after
        // it.
        EXPECT_TRUE(error.startsWith(c.error)) << qPrintable(error);

        backOffice()->SetReadTimeout(readTimeout);
        // A second call on the same client and link must succeed with the 16 rows of
        // GetTamanhosAll.
        EXPECT_EQ(products.GetTamanhosAll()->RecordCount(), 16) << "the connection goes on";
    }
}

TEST_F(BackOfficeFixture, ExpiredSession_IsReportedAndTheNextCallStartsANewOne)
{
    const QString before = backOffice()->SessionId();
    // Expires the sessions on the simulator without closing the link, so the client learns of it
    // only through its next call.
    simulator->post(QStringLiteral("/sim/sessions/expire"), {});
    TQvrLibCmmQvrAdmConfigClient config(backOffice());
    const QString error = errorOf([&] { config.GetPedidoDiasEntrega(); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Remote error: "))) << qPrintable(error);
    // After the failure the link drops its session id.
    EXPECT_TRUE(backOffice()->SessionId().isEmpty()) << "the expired id is dropped";

    // The next call opens a new session by itself and succeeds with the configured 30 delivery
    // days.
    EXPECT_EQ(config.GetPedidoDiasEntrega(), 30);
    EXPECT_FALSE(backOffice()->SessionId().isEmpty());
    EXPECT_NE(backOffice()->SessionId(), before);
}

TEST_F(BackOfficeFixture, EveryClientMethod_ReachesItsServerMethodWithItsKinds)
{
    // The simulator checks the number and kinds of the inputs and the readers check
    // the kind of each result, so a wrong name or kind in any method shows here.
    QStringList failures;
    // Records every failing method instead of stopping at the first, so one run lists them all.
    const auto call = [&](const char *method, const std::function<void()> &action) {
        const QString error = errorOf(action);
        if (!error.isEmpty())
            failures << QString::fromLatin1(method) + QStringLiteral(": ") + error;
    };
    // Every client below shares this one link and its session.
    TBackOfficeConnection *const link = backOffice();
    {
        TQvrSrvDbaLoginUsuarioClient c(link);
        call("AfterConstruction", [&] { c.AfterConstruction(); });
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetLogin", [&] { c.SetLogin(QStringLiteral("REPRESENTANTE")); });
        call("SetSenha", [&] { c.SetSenha(passwordDigest(QStringLiteral("quivero"))); });
        call("IsLogin", [&] { c.IsLogin(); });
        call("GetCodigoVendedor", [&] { c.GetCodigoVendedor(); });
        call("GetNomeVendedor", [&] { c.GetNomeVendedor(); });
        call("GetTabelas", [&] { c.GetTabelas(); });
        call("GetFilial", [&] { c.GetFilial(); });
        call("GetLogoRomaneio", [&] { c.GetLogoRomaneio(); });
        call("GetCodigoUsuario", [&] { c.GetCodigoUsuario(); });
        call("GetDescontoMaximo", [&] { c.GetDescontoMaximo(); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmClientesClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("GetClientes", [&] { c.GetClientes(Since2000, 12); });
        call("SetUpdate", [&] { c.SetUpdate(501, 7); });
        call("GetClienteCpfCnpj", [&] { c.GetClienteCpfCnpj(QStringLiteral("00000000000")); });
        call("GetClientesCpfCnpj", [&] { c.GetClientesCpfCnpj(QStringLiteral("00000000000")); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmColecoesClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoColecao", [&] { c.SetCodigoColecao(0); });
        call("GetColecoes", [&] { c.GetColecoes(); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmProdutosClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoProduto", [&] { c.SetCodigoProduto(QStringLiteral("10002")); });
        call("GetProdutos", [&] { c.GetProdutos(Since2000); });
        call("GetProdutosImagens", [&] { c.GetProdutosImagens(Since2000); });
        call("GetProduto", [&] { c.GetProduto(QStringLiteral("10002")); });
        call("GetProdutoGrade", [&] { c.GetProdutoGrade(QStringLiteral("10002")); });
        call("GetTamanhosAll", [&] { c.GetTamanhosAll(); });
        call("GetTamanhos", [&] { c.GetTamanhos(1); });
        call("GetImagens", [&] { c.GetImagens(QStringLiteral("10002")); });
        call("GetProdutosInativos", [&] { c.GetProdutosInativos(); });
        call("GetCategoriasTemp", [&] { c.GetCategoriasTemp(QStringLiteral("10002"), false); });
        call("GetAvisos", [&] { c.GetAvisos(); });
        call("SetUpdateCategoriaTemp", [&] { c.SetUpdateCategoriaTemp(); });
        call("SetDeleteCategoriaTemp", [&] { c.SetDeleteCategoriaTemp(); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmProdutosGradesClient c(link);
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoProduto", [&] { c.SetCodigoProduto(QStringLiteral("10002")); });
        call("GetProdutoGrades", [&] { c.GetProdutoGrades(Since2000); });
        call("GetProdutoGradesAcresc", [&] { c.GetProdutoGradesAcresc(QStringLiteral("10002")); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmProdutosTabelasClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoProduto", [&] { c.SetCodigoProduto(QStringLiteral("10002")); });
        call("SetCodigoTabela", [&] { c.SetCodigoTabela(1); });
        call("GetProdutosTabelas", [&] { c.GetProdutosTabelas(QStringLiteral("1,2,3"), Since2000); });
        call("GetProdutosTabelasCds", [&] { c.GetProdutosTabelasCds(QStringLiteral("1,2,3"), Since2000); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmTabelasClient c(link);
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoTabela", [&] { c.SetCodigoTabela(1); });
        call("GetTabelas", [&] { c.GetTabelas(QStringLiteral("1,2,3")); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmTelefonesClient c(link);
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("GetTelefones", [&] { c.GetTelefones(1, 501); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvXmlOrcamentosClient c(link);
        call("SetXml", [&] { c.SetXml(QStringLiteral("<pedidos/>")); });
        call("GetMensagem", [&] { c.GetMensagem(); });
    }
    {
        TQvrSrvDbaQvrAdmPedidosClient c(link);
        call("AfterConstruction", [&] { c.AfterConstruction(); });
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetEnviarEmail", [&] { c.SetEnviarEmail(false); });
        call("SetCodigoPedidoOrcamento", [&] { c.SetCodigoPedidoOrcamento(0); });
        call("SetCodigoOrcamento", [&] { c.SetCodigoOrcamento(0); });
        call("SetIsOrcamentoGerado", [&] { c.SetIsOrcamentoGerado(true); });
        call("SetListaOrcamento", [&] { c.SetListaOrcamento(QStringLiteral("1001,1002")); });
        call("SetPedidoAcrescimoUnitarioGradeTabela", [&] { c.SetPedidoAcrescimoUnitarioGradeTabela(QStringLiteral("1")); });
        call("SetUpdateOrcamento", [&] { c.SetUpdateOrcamento(QStringLiteral("1")); });
        call("GetOrcamentos", [&] { c.GetOrcamentos(12); });
        call("GetPedidos", [&] { c.GetPedidos(12); });
        call("GetReceberVencidos", [&] { c.GetReceberVencidos(12); });
        call("GetStatusPedidosMagento", [&] { c.GetStatusPedidosMagento(); });
        call("GetTiposEntregas", [&] { c.GetTiposEntregas(); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmProdutosEstoquesClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoProduto", [&] { c.SetCodigoProduto(QString()); });
        call("SetCodigoUsuario", [&] { c.SetCodigoUsuario(10); });
        call("SetCodigoFilial", [&] { c.SetCodigoFilial(0); });
        call("GetProdutoEstoquesMGT", [&] { c.GetProdutoEstoquesMGT(Since2000); });
        call("GetProdutoEstoques", [&] { c.GetProdutoEstoques(Since2000); });
        call("GetProdutoEstoquesCds", [&] { c.GetProdutoEstoquesCds(Since2000); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmUsuariosFiliaisClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCodigoFilial", [&] { c.SetCodigoFilial(1); });
        call("GetFiliais", [&] { c.GetFiliais(10); });
        call("GetLogosFiliais", [&] { c.GetLogosFiliais(10); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmUsuariosCondPgtoClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetCondPgto", [&] { c.SetCondPgto(1); });
        call("GetCondPgtos", [&] { c.GetCondPgtos(10); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmUsuariosTiposCobrancaClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetTipoCobranca", [&] { c.SetTipoCobranca(QStringLiteral("BOL")); });
        call("GetTiposCobrancas", [&] { c.GetTiposCobrancas(10); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrSrvDbaQvrAdmReceberPendentesClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        call("SetPessoa", [&] { c.SetPessoa(QStringLiteral("C"), 501); });
        call("SetListTipoCobranca", [&] { c.SetListTipoCobranca(QStringLiteral("BOL,PIX")); });
        call("GetReceberDados", [&] { c.GetReceberDados(); });
        call("GetReceberTitulos", [&] { c.GetReceberTitulos(); });
        call("GetReceberVencidos", [&] { c.GetReceberVencidos(12); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    {
        TQvrLibCmmQvrAdmConfigClient c(link);
        call("Default", [&] { c.Default(); });
        call("SetUsuarioLogado", [&] { c.SetUsuarioLogado(10); });
        call("SetWhere", [&] { c.SetWhere(false); });
        // The EXPECTs inside these lambdas also check the configuration values the simulator
        // returns; a thrown error is recorded by call instead.
        call("IsPedidoBaixaEstoqueConclusao", [&] { EXPECT_FALSE(c.IsPedidoBaixaEstoqueConclusao()); });
        call("IsOrcamentoAdicionaProdutoIndividual", [&] { EXPECT_FALSE(c.IsOrcamentoAdicionaProdutoIndividual()); });
        call("GetMaskValorUnitarioPedido", [&] { EXPECT_EQ(c.GetMaskValorUnitarioPedido(), QStringLiteral("###,###,##0.00")); });
        call("IsReceberEnvioEmail", [&] { EXPECT_TRUE(c.IsReceberEnvioEmail()); });
        call("GetReceberEnvioEmailDias", [&] { EXPECT_EQ(c.GetReceberEnvioEmailDias(), 5); });
        call("GetReceberEnvioEmailTipoCobranca", [&] { EXPECT_EQ(c.GetReceberEnvioEmailTipoCobranca(), QStringLiteral("BOL")); });
        call("GetPedidoDiasEntrega", [&] { EXPECT_EQ(c.GetPedidoDiasEntrega(), 30); });
        call("GetPedidoBloqueiaEntrega", [&] { EXPECT_FALSE(c.GetPedidoBloqueiaEntrega()); });
        call("GetPedidoAcrescimoUnitarioGradeTabela", [&] { EXPECT_TRUE(c.GetPedidoAcrescimoUnitarioGradeTabela()); });
        call("IsEnviarPedidoEmail", [&] { EXPECT_FALSE(c.IsEnviarPedidoEmail()); });
        call("GetSegmentoCliente", [&] { EXPECT_EQ(c.GetSegmentoCliente(), 1); });
        call("GetPedidoAlteraValorUnitario", [&] { EXPECT_TRUE(c.GetPedidoAlteraValorUnitario()); });
        call("GetMensagem", [&] { c.GetMensagem(); });
        call("Close", [&] { c.Close(); });
    }
    // All failures are printed together, one per line.
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));

    // calls maps each Class.Method to the number of times the simulator served it. Every method in
    // TServerMethodCatalog must show at least one, so a catalog method with no call above fails
    // here.
    const QJsonObject calls = simulator->get(QStringLiteral("/sim/state")).value(QLatin1String("calls")).toObject();
    for (const TServerMethod &method : TServerMethodCatalog::All())
        EXPECT_GE(calls.value(method.Text()).toInt(), 1) << qPrintable(method.Text()) << " never reached the server";
}
