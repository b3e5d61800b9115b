/*
 * Loads the collections into an in-memory dataset whose two fields are declared in the
 * constructor, and fills a lookup description pointing at that dataset so the screen can show a
 * collection choice. SetColecoes reloads the data on each call.
 */
#include "DmoProdutos.h"

#include "DBConnection.h"
#include "LookupBinding.h"

#include <QSqlQuery>

TDmoProdutos::TDmoProdutos()
{
    FVTColecoes.AddFieldInt32(QStringLiteral("COLECAO"));
    FVTColecoes.AddFieldString(QStringLiteral("DESCRICAO"), 150);
}

void TDmoProdutos::CarregarColecoes()
{
    TDBConnection::Instance()->CreateDBXQuery(
        QStringLiteral("select COLECAO, DESCRICAO\r\nfrom COLECOES\r\norder by COLECAO"),
        [this](QSqlQuery &reader, int) {
            // Emptied before the refill so a repeated load does not append the collections twice.
            FVTColecoes.Reset();
            FVTColecoes.ProcessData(0, [this, &reader]() {
                while (reader.next()) {
                    FVTColecoes.Append();
                    // Field indexes 0 and 1 follow the constructor's order: COLECAO, then
                    // DESCRICAO.
                    FVTColecoes.Field(0)->SetValue(reader.value(0));
                    FVTColecoes.Field(1)->SetValue(reader.value(1));
                    FVTColecoes.Post();
                }
            });
        });
}

void TDmoProdutos::SetColecoes(TLookupBinding &ADBLookupComboBox)
{
    CarregarColecoes();
    FVTColecoes.First();
    ADBLookupComboBox.ListSource = &FVTColecoes;
    ADBLookupComboBox.HandPointCursor = true;
    ADBLookupComboBox.DropDownRows = 12;
    // At least 300 pixels: a box narrower than that still gets a 300-pixel drop-down.
    ADBLookupComboBox.DropDownWidth = qMax(300, ADBLookupComboBox.Width);
    ADBLookupComboBox.KeyField = QStringLiteral("COLECAO");
    ADBLookupComboBox.ListField = QStringLiteral("COLECAO; DESCRICAO");
    // Index 1 of "COLECAO; DESCRICAO" makes the box show the description.
    ADBLookupComboBox.ListFieldIndex = 1;
    ADBLookupComboBox.DisplayWidths
        = { { QStringLiteral("COLECAO"), 7 }, { QStringLiteral("DESCRICAO"), ADBLookupComboBox.Width } };
    ADBLookupComboBox.KeyValue = 0;
}

void TDmoProdutos::CloseVTColecoes()
{
    FVTColecoes.Close();
}
