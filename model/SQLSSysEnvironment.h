#pragma once

#include <QString>
#include <QtGlobal>

using TQVRObjectID = qint64;
using TQVRUserName = QString;
using TQVRUserPWS = QString;

// One work environment: which local database, back-office server and
// representative login are in use. Dates are day counts (0 = never).
struct TSQLSSysEnvironment
{
    TQVRObjectID ID = 0;
    qint64 Created = 0;
    qint64 Modified = 0;
    bool Enabled = false;
    QString DisplayName;
    QString HttpServer;
    QString HttpUri;
    qint32 HttpPort = 0;
    qint32 UserID = 0;
    TQVRUserName UserName;
    TQVRUserPWS UserPWS;
    double DateLastSync = 0;
    qint32 SalesManID = 0;
    QString PriceTable;
    qint32 CompanyID = 0;
    QString DB_Server;
    qint32 DB_Port = 0;
    QString DB_Database;
    bool KeepConnected = false;
    double DateUpdateDB = 0;
    double DescMax = 0;
};
