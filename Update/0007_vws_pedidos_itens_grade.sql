-- VWS_PEDIDOS_ITENS_GRADE: one row per order item and position of its
-- product's size grade, with the label of the size and the quantity the item
-- orders there (0 where it orders none). Items of products without sizes have
-- no rows.

CREATE OR ALTER VIEW VWS_PEDIDOS_ITENS_GRADE AS
SELECT
   ITM.PEDIDO
  ,ITM.SEQUENCIA
  ,ITM.PRODUTO
  ,PRG.GRADE
  ,COALESCE(PIG.QUANTIDADE, 0) AS QUANTIDADE
  ,PRG.TAMANHO
FROM PEDIDOS_ITENS ITM
INNER JOIN PRODUTOS_GRADES PRG ON (PRG.PRODUTO = ITM.PRODUTO)
LEFT JOIN PEDIDOS_ITENS_GRADE PIG ON (PIG.PEDIDO = ITM.PEDIDO AND
                                      PIG.SEQUENCIA = ITM.SEQUENCIA AND
                                      PIG.PRODUTO = ITM.PRODUTO AND
                                      PIG.GRADE = PRG.GRADE);
