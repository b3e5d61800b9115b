/*
 * Turns a transport failure holding "Socket Error # N" anywhere in it into a plain reason followed
 * by the technical text; any other failure comes back only trimmed.
 */
#include "SyncFailureText.h"

#include <QRegularExpression>

namespace {

// The codes the back-office transport reports (those of QNetworkReply).
QString reasonOf(int code)
{
    // Codes 1, 2, 3, 4 and 6 have their own reason; any other code gets the general one.
    switch (code) {
    case 1:
        return QStringLiteral("Sem conexão com o servidor (conexão recusada).");
    case 2:
        return QStringLiteral("A conexão com o servidor foi interrompida.");
    case 3:
        return QStringLiteral("Servidor não encontrado.");
    case 4:
        return QStringLiteral("O servidor não respondeu a tempo.");
    case 6:
        return QStringLiteral("Não foi possível estabelecer a conexão segura com o servidor.");
    default:
        return QStringLiteral("Sem conexão com o servidor.");
    }
}

} // namespace

QString TSyncFailureText::Plain(const QString &failure)
{
    static const QRegularExpression socketError(QStringLiteral("Socket Error # (\\d+)"));
    const QRegularExpressionMatch match = socketError.match(failure);
    const QString text = failure.trimmed();
    if (!match.hasMatch())
        return text;
    // Newlines become " - ": "Socket Error # 4\nTimeout" gives the reason for code 4 followed by
    // "(Socket Error # 4 - Timeout)".
    QString detail = text;
    detail.replace(QLatin1Char('\n'), QStringLiteral(" - "));
    return reasonOf(match.captured(1).toInt()) + QStringLiteral(" (") + detail + QLatin1Char(')');
}
