/*
 * Checks a comma-separated code list item by item and rebuilds it from the parsed numbers, so only
 * the rebuilt text goes into SQL.
 */
#include "SqlIntegerList.h"

#include "QvrText.h"

#include <QStringList>

#include <limits>

bool TSqlIntegerList::Read(const QString &AList, QString &ASqlList)
{
    QStringList numbers;
    // Split keeps empty items, so "1,,2" or an empty list yields an empty item.
    for (const QString &item : AList.split(QLatin1Char(','))) {
        qint64 value = 0;
        // The 64-bit read is narrowed by hand: 2147483648 is refused.
        if (!TQvrText::ReadInt64(item, value) || value < std::numeric_limits<qint32>::min()
            || value > std::numeric_limits<qint32>::max())
            return false;
        // Rebuilt text drops blanks: " 7, 12" becomes "7,12".
        numbers << QString::number(value);
    }
    ASqlList = numbers.join(QLatin1Char(','));
    return true;
}

QString TSqlIntegerList::ErrorText(const QString &AList)
{
    return QStringLiteral("Lista de códigos inválida: \"") + AList
        + QStringLiteral("\". Informe apenas números inteiros separados por vírgula.");
}
