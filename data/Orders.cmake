# Sources of this table family, relative to this folder.
set(QVR_DATA_ORDERS_SOURCES
  DbaCfgemails.h
  DbaConfiguracoes.h
  DbaFiliais.h
  DbaPedidos.h
  DbaPedidosEventos.h
  DbaPedidosItens.h
  DbaPedidosItensGrade.h
  DbaPersistExample.cpp DbaPersistExample.h
  DbaTipoCobranca.h
  DbaTiposEntregas.h
  DbaTiposEntregasItem.h
)
