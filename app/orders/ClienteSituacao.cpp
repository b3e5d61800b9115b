/*
 * Maps the customer's situation code to a message and a yes or no for buying; codes outside the
 * three cases allow buying and show no message.
 */
#include "ClienteSituacao.h"

#include "DbaCommon.h"
#include "ObjClientes.h"
#include "QvrDialogs.h"

bool TClienteSituacao::PodeComprar(QWidget *AParent, const TObjClientes &ACliente, const QString &AIdentificacao)
{
    // AIdentificacao heads every message on its own line, so "Cliente 12" puts "Cliente 12\n"
    // before the text.
    const QString cabecalho = AIdentificacao.isEmpty() ? QString() : AIdentificacao + QLatin1Char('\n');
    switch (ACliente.GetClienteSituacao()) {
    case 3: {
        // Texts of the data layer break lines with a carriage return, which a message box does not show.
        QString vencidos = TDbaCommon().GetReceberVencidosMsg(ACliente.GetCliente());
        vencidos.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        TQvrDialogs::Information(AParent, cabecalho + QStringLiteral("Cliente com Restrição!\n\n") + vencidos);
        return true;
    }
    case 4:
        TQvrDialogs::Information(AParent, cabecalho + QStringLiteral("Cliente Sem Atividade!"));
        return false;
    case 5:
        TQvrDialogs::Information(AParent, cabecalho + QStringLiteral("Cliente Sem Bloqueado!"));
        return false;
    default:
        return true;
    }
}
