#pragma once

#include "DBConnection.h"
#include "QVROrmClient.h"
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

// Readable texts in failure messages.
inline void PrintTo(const QString &value, std::ostream *out)
{
    *out << '"' << value.toStdString() << '"';
}

// A copy of the template database in a throw-away program directory, opened as
// work environment 1 by a master user.
class DatabaseTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        ASSERT_TRUE(TQVROrmClient::Init(dir.file(QStringLiteral("store.db")), nullptr));
        connection.SetEnvironmentID(1);
        ASSERT_TRUE(connection.IsOpen()) << qPrintable(connection.MessageError());
        connection.SetMasterUser(true);
    }

    void TearDown() override { TQVROrmClient::ReleaseInstance(); }

    TempProgramDir dir;
    TDBConnection connection;
};
