/*
 * Opens the template database copied into a temporary program folder and checks its catalog: each
 * listed table with its SEQ_ generator, each named constraint, cascading deletes from orders, and
 * dialect 3 with UTF8. All reads go through one named Qt connection that SetUp opens and TearDown
 * removes.
 */
#include "TempProgramDir.h"

#include <gtest/gtest.h>

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Tables the template must hold; each also needs a generator named SEQ_ plus the table name.
const QStringList kTables = {
    QStringLiteral("CONFIGURACOES"), QStringLiteral("CONDICOES_PAGAMENTO"), QStringLiteral("TIPO_COBRANCA"),
    QStringLiteral("FILIAIS"), QStringLiteral("TIPOS_ENTREGAS"), QStringLiteral("TIPOS_ENTREGAS_ITEM"),
    QStringLiteral("CFGEMAILS"), QStringLiteral("CLIENTES_SITUACAO"), QStringLiteral("CLIENTES"),
    QStringLiteral("TELEFONES"), QStringLiteral("ENDERECOS"), QStringLiteral("CLIENTES_RECEBER"),
    QStringLiteral("COLECOES"), QStringLiteral("TABELAS"), QStringLiteral("PRODUTOS"), QStringLiteral("PRODUTOS_TABELA"),
    QStringLiteral("PRODUTOS_GRADES"), QStringLiteral("PRODUTOS_ESTOQUE"), QStringLiteral("PRODUTOS_TABELA_GRADE"),
    QStringLiteral("PRODUTOS_AVISOS"), QStringLiteral("PRODUTO_IMAGENS"), QStringLiteral("PEDIDOS"),
    QStringLiteral("PEDIDOS_ITENS"), QStringLiteral("PEDIDOS_ITENS_GRADE"), QStringLiteral("PEDIDOS_EVENTOS"),
    QStringLiteral("PEDIDOS_DIVISAO"),
};

// Constraint names the template must hold, mixing primary keys, one unique key and foreign keys.
const QStringList kConstraints = {
    QStringLiteral("PK_CLIENTES"), QStringLiteral("PK_TELEFONES"), QStringLiteral("PK_ENDERECOS"),
    QStringLiteral("PK_CLIENTES_SITUACAO"), QStringLiteral("PK_CLIENTES_RECEBER"), QStringLiteral("PK_PRODUTOS"),
    QStringLiteral("PK_PRODUTOS_TABELA"), QStringLiteral("PK_PRODUTOS_GRADES"), QStringLiteral("PK_COLECOES"),
    QStringLiteral("PK_TABELAS"), QStringLiteral("PK_PEDIDOS"), QStringLiteral("PK_PEDIDOS_ITENS"),
    QStringLiteral("PK_PEDIDOS_ITENS_GRADE"), QStringLiteral("PK_PEDIDOS_EVENTOS"), QStringLiteral("PK_CONFIGURACOES"),
    QStringLiteral("PK_CONDICOES_PAGAMENTO"), QStringLiteral("PK_TIPO_COBRANCA"), QStringLiteral("PK_FILIAIS"),
    QStringLiteral("PK_TIPOS_ENTREGAS"), QStringLiteral("PK_TIPOS_ENTREGAS_ITEM"), QStringLiteral("PK_CFGEMAILS"),
    QStringLiteral("UQ_CLIENTES_CNPJ"), QStringLiteral("FK_CLIENTES_SITUACAO"), QStringLiteral("FK_PRODUTOS_COLECAO"),
    QStringLiteral("FK_PRODUTOS_TABELA_PRODUTO"), QStringLiteral("FK_PRODUTOS_TABELA_TABELA"),
    QStringLiteral("FK_PEDIDOS_FILIAL"), QStringLiteral("FK_PEDIDOS_ITENS_PEDIDO"), QStringLiteral("FK_PEDIDOS_ITENS_PRODUTO"),
    QStringLiteral("FK_PEDIDOS_ITENS_GRADE_PEDIDOS"), QStringLiteral("FK_PEDIDOS_ITENS_GRADE_GRADE"),
    QStringLiteral("FK_PEDIDOS_EVENTOS_PEDIDO"),
};

class SchemaTemplate : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir.copyTemplateDatabase();
        // A named connection, so it stays apart from any default connection another part of the
        // program may add.
        db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), QStringLiteral("template"));
        db.setDatabaseName(dir.file(QStringLiteral("Dados/QVRREP_NEW.FDB")));
        db.setUserName(QStringLiteral("SYSDBA"));
        db.setPassword(QStringLiteral("x"));
        db.setConnectOptions(QStringLiteral("ISC_DPB_SQL_DIALECT=3"));
        ASSERT_TRUE(db.open());
    }

    // The order matters: the handle is closed and replaced by an empty one before removeDatabase,
    // because Qt warns and leaves the connection in place while a QSqlDatabase still refers to it.
    void TearDown() override
    {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("template"));
    }

    // Gives the first column of each row of `sql`; a failing query is reported but yields an empty
    // set.
    QSet<QString> names(const QString &sql)
    {
        QSet<QString> result;
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql));
        // Values are trimmed because the system tables' name columns are fixed-width CHAR and come
        // back padded with blanks.
        while (q.next())
            result.insert(q.value(0).toString().trimmed());
        return result;
    }

    TempProgramDir dir;
    QSqlDatabase db;
};

} // namespace

TEST_F(SchemaTemplate, HoldsEveryTableWithItsGenerator)
{
    // RDB$SYSTEM_FLAG = 0 keeps only user objects, so the engine's own tables and generators are
    // left out.
    const QSet<QString> tables = names(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0"));
    const QSet<QString> generators = names(QStringLiteral("SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE RDB$SYSTEM_FLAG = 0"));
    for (const QString &table : kTables) {
        EXPECT_TRUE(tables.contains(table)) << qPrintable(table);
        EXPECT_TRUE(generators.contains(QStringLiteral("SEQ_") + table)) << qPrintable(table);
    }
}

TEST_F(SchemaTemplate, HoldsEveryNamedConstraint)
{
    // No filter on system objects is needed, since the check only asks that each expected name be
    // present.
    const QSet<QString> constraints = names(QStringLiteral("SELECT RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS"));
    for (const QString &constraint : kConstraints)
        EXPECT_TRUE(constraints.contains(constraint)) << qPrintable(constraint);
}

TEST_F(SchemaTemplate, DeletingAnOrder_TakesItsItemsSizesAndEventsAlong)
{
    // A constraint's delete rule is stored in RDB$REF_CONSTRAINTS, so it is joined by name to get
    // only the foreign keys that cascade.
    const QSet<QString> cascading = names(QStringLiteral(
        "SELECT RC.RDB$CONSTRAINT_NAME FROM RDB$RELATION_CONSTRAINTS RC "
        "JOIN RDB$REF_CONSTRAINTS R ON R.RDB$CONSTRAINT_NAME = RC.RDB$CONSTRAINT_NAME "
        "WHERE R.RDB$DELETE_RULE = 'CASCADE'"));
    for (const char *name : {"FK_PEDIDOS_ITENS_PEDIDO", "FK_PEDIDOS_ITENS_GRADE_PEDIDOS", "FK_PEDIDOS_EVENTOS_PEDIDO"})
        EXPECT_TRUE(cascading.contains(QString::fromLatin1(name))) << name;
}

TEST_F(SchemaTemplate, IsDialectThreeUtf8)
{
    QSqlQuery q(db);
    // The dialect is read from the monitoring table of the attached database, not from the
    // connection options set in SetUp.
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT MON$SQL_DIALECT FROM MON$DATABASE")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 3);
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT RDB$CHARACTER_SET_NAME FROM RDB$DATABASE")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString().trimmed(), QStringLiteral("UTF8"));
}
