#pragma once

#include <QByteArray>
#include <QSqlQuery>
#include <QString>

#include <memory>

// Products: the lookup list, stock handling, descriptions, delivery terms, and the
// stock, surcharge, notice and picture writes of the catalogue import. Writes run
// in a transaction of their own, never raise, and roll back on failure.
class TDAOProdutos {
public:
    // The product list: only active products unless AInativos, only reference
    // products unless AListaVariacoes. The caller owns the reader and copies it
    // inside a TDbaReadScope. Two costs are left to the lookup, which pays them
    // only where needed: the order (the engine sorted whole wide rows; the lookup
    // sorts its copy by description in memory) and the pictures (GetImagem reads
    // the one shown).
    static std::unique_ptr<QSqlQuery> ListaProdutos(bool AInativos, bool AListaVariacoes);
    // The product's picture (IMAGEM48X48); empty when it has none.
    static QByteArray GetImagem(const QString &AProdutoID);
    // The product's stock-handling code and its name; -1 and empty when unknown.
    static int GerenciaEstoque(const QString &AProdutoID, QString &AStatus);
    static QString GetDescricao(const QString &AProdutoID);
    // Each delivery term of the order's products with its date, "Term (n dias): dd/mm/yyyy".
    static QString GetEntregas(int APedidoID);
    // The description and days of a delivery term; false when there is no such term.
    static bool GetTipoEntregaItem(int ATipoEntrega, QString &ADescricao, int &ADias);

    static bool SalvarEstoque(const QString &AProdutoID, int APosicaoGrade, int AFiliaID, double ASaldoEstoque);
    static bool ExcluirEstoque(const QString &AProdutoID, int AFiliaID);
    static bool ExcluirEstoqueTotal();
    // Writes a surcharge only for a product code and a position, table and value
    // above 0; true when it was written.
    static bool SetAcrescimo(const QString &AProdutoID, int APosicao, int ATabela, double AValor);
    static bool ExcluirAcrescimo(const QString &AProdutoID);
    // Deactivates the products whose collection is not in AColecoes (codes
    // separated by commas); true when the update ran. An empty list changes
    // nothing; a list with anything but whole numbers is refused, with the reason
    // in AMessage when given.
    static bool InativarProdutos(const QString &AColecoes, QString *AMessage = nullptr);
    // Stores a product notice, matched on its id.
    static bool Aviso(int AID, const QString &AMovimento, const QString &AProdutoID, double AValidIn, double AValidFim,
        const QString &AOBS, int ABloquear);
    // The text of the product's notice still valid today and whether it blocks the
    // product; false when there is none.
    static bool AvisoProduto(const QString &AProdutoID, QString &AMsg, bool &ABloqueado);
    // Stores a product picture sent as Base64; text that is not Base64 is refused.
    static bool ImagemProduto(const QString &AProdutoID, const QString &AImagem);
};
