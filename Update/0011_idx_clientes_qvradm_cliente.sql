-- Receivables arrive with the back office's customer code: finding the local
-- customer by it must not read every customer, once per receivable.
CREATE INDEX IDX_CLIENTES_QVRADM_CLIENTE ON CLIENTES (QVRADM_CLIENTE);
