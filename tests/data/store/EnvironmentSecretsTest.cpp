// Runs inside a private D-Bus session with an unlocked Secret Service.
#include "QVROrmClient.h"
#include "QvrCredentialStore.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

QString rawPasswordColumn(const QString &storeFile, qint64 id)
{
    QString value = QStringLiteral("<none>");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(storeFile);
        if (db.open()) {
            QSqlQuery q(db);
            q.prepare(QStringLiteral("SELECT UserPWS FROM SSysEnvironment WHERE ID = ?"));
            q.addBindValue(id);
            if (q.exec() && q.next())
                value = q.value(0).toString();
        }
    }
    // The inner scope destroys the handle and the query first, because Qt's removeDatabase expects
    // no QSqlDatabase copies to be alive.
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    return value;
}

} // namespace

TEST(EnvironmentSecrets, Password_IsKeptInTheCredentialStoreNotInTheFile)
{
    TempProgramDir dir;
    const QString storeFile = dir.file(QStringLiteral("store.db"));
    ASSERT_TRUE(TQVROrmClient::Init(storeFile, nullptr));
    // A probe write fails when no Secret Service can be reached, so the test stops here with that
    // hint instead of failing later.
    ASSERT_TRUE(TQvrCredentialStore::Write(QStringLiteral("probe"), QStringLiteral("x")))
        << "this test needs the Secret Service of scripts/with-keyring";

    TSQLSSysEnvironment env;
    env.DisplayName = QStringLiteral("COM SENHA");
    env.UserPWS = QStringLiteral("S3nh@ção");
    const qint64 id = TQVROrmClient::Client()->Add(env);
    ASSERT_GT(id, 0);

    TSQLSSysEnvironment read;
    TQVROrmClient::Client()->Retrieve(id, read);
    EXPECT_EQ(read.UserPWS, QStringLiteral("S3nh@ção"));

    read.UserPWS = QStringLiteral("OUTRA");
    ASSERT_TRUE(TQVROrmClient::Client()->Update(read));
    TQVROrmClient::Client()->Retrieve(id, read);
    EXPECT_EQ(read.UserPWS, QStringLiteral("OUTRA"));

    // The client is released first so the raw read sees the file as stored.
    TQVROrmClient::ReleaseInstance();
    EXPECT_EQ(rawPasswordColumn(storeFile, id), QString());

    // Another store file has its own secrets, even for the same ID.
    TempProgramDir other;
    ASSERT_TRUE(TQVROrmClient::Init(other.file(QStringLiteral("store.db")), nullptr));
    TSQLSSysEnvironment foreign;
    TQVROrmClient::Client()->Add(foreign);
    // Secrets are keyed by store file and ID, as the key at the end of the test shows, so this
    // second store finds nothing for id.
    TQVROrmClient::Client()->Retrieve(id, foreign);
    EXPECT_TRUE(foreign.UserPWS.isEmpty());
    TQVROrmClient::ReleaseInstance();

    ASSERT_TRUE(TQVROrmClient::Init(storeFile, nullptr));
    ASSERT_TRUE(TQVROrmClient::Client()->Delete(id));
    // After Delete, nothing is left under the store's key for that ID.
    EXPECT_TRUE(TQvrCredentialStore::Read(storeFile + QStringLiteral("#") + QString::number(id)).isEmpty());
    TQVROrmClient::ReleaseInstance();
}
