-- P_PEDIDO_TABELA: reprices the items of an order from the price table in its
-- header, run right after the header's TABELA changed.
--
-- Every item whose product has a price in that table gets it as VALOR_UNITARIO,
-- VALOR_TOTAL becomes that price times the quantity, and each of the item's
-- size rows gets the table's surcharge per unit for its position (0 when the
-- table has none). An item the table does not price keeps its price and its
-- surcharges, so a table change never turns a line into a free one. An order
-- that does not exist, or has no price table, is left as it is.
CREATE OR ALTER PROCEDURE P_PEDIDO_TABELA (A_PEDIDO INTEGER)
AS
  DECLARE VARIABLE V_TABELA INTEGER;
  DECLARE VARIABLE V_SEQUENCIA SMALLINT;
  DECLARE VARIABLE V_VALOR NUMERIC(18,4);
BEGIN
  -- Without the order or its table nothing is priced below, so nothing changes.
  SELECT PE.TABELA FROM PEDIDOS PE WHERE PE.PEDIDO = :A_PEDIDO INTO :V_TABELA;

  FOR SELECT ITM.SEQUENCIA, PT.VALOR
        FROM PEDIDOS_ITENS ITM
        INNER JOIN PRODUTOS_TABELA PT ON (PT.PRODUTO = ITM.PRODUTO AND PT.TABELA = :V_TABELA)
       WHERE ITM.PEDIDO = :A_PEDIDO
         AND PT.VALOR IS NOT NULL
        INTO :V_SEQUENCIA, :V_VALOR
  DO
  BEGIN
    UPDATE PEDIDOS_ITENS ITM
       SET ITM.VALOR_UNITARIO = :V_VALOR,
           ITM.VALOR_TOTAL = :V_VALOR * COALESCE(ITM.QUANTIDADE, 0)
     WHERE ITM.PEDIDO = :A_PEDIDO
       AND ITM.SEQUENCIA = :V_SEQUENCIA;

    UPDATE PEDIDOS_ITENS_GRADE PIG
       SET PIG.VALOR_UNITARIO = COALESCE((SELECT PTG.VALOR_ACRESCIMO
                                            FROM PRODUTOS_TABELA_GRADE PTG
                                           WHERE PTG.PRODUTO = PIG.PRODUTO
                                             AND PTG.GRADE = PIG.GRADE
                                             AND PTG.TABELA = :V_TABELA), 0)
     WHERE PIG.PEDIDO = :A_PEDIDO
       AND PIG.SEQUENCIA = :V_SEQUENCIA;
  END
END
