#pragma once

#include <QDateTime>
#include <QString>

// The packing list ("Romaneio") of one order as a PDF: what the customer signs and keeps.
class TRomaneioPedido {
public:
    // "Pedido" + nine digits + "_" + yyyyMMdd_hhmm + the seconds without a leading zero + ".pdf".
    static QString FileName(int APedido, const QDateTime &AWhen);
    // Relatorios/Pedidos under the program directory.
    static QString Folder(const QString &AProgramDir);

    // Reads the stored order and writes its packing list into Folder (created when missing);
    // a file of the same name is overwritten. Returns the file's path, or an empty text
    // with MessageError set.
    QString Gerar(int APedido, const QString &AProgramDir, const QDateTime &AWhen = QDateTime::currentDateTime());
    const QString &MessageError() const { return FMessageError; }

private:
    QString FMessageError;
};
