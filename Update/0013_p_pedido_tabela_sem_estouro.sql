-- P_PEDIDO_TABELA without overflow: the line's new total, the table's price
-- times the quantity, is taken as DOUBLE PRECISION. Multiplied as
-- NUMERIC(18,4) values the engine works in a 64-bit integer scaled to 8
-- decimals, which overflowed from about 10^10 (a large quantity at an
-- ordinary price), and the change of price table failed as a whole. The
-- total is stored in the NUMERIC(18,4) column as before.
--
-- Otherwise the procedure is the one of 0008: every item whose product has a
-- price in the order's table gets it, with its sizes' surcharges from that
-- table, and an item the table does not price is left as it is.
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
           ITM.VALOR_TOTAL = CAST(:V_VALOR AS DOUBLE PRECISION) * COALESCE(ITM.QUANTIDADE, 0)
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
