# Sources of the order, product and common queries, relative to this folder.
set(QVR_DATA_QUERIES_SOURCES
  DAOPedidos.cpp DAOPedidos.h
  DAOProdutos.cpp DAOProdutos.h
  DbaCommon.cpp DbaCommon.h
  DbaDuplicarPedido.cpp DbaDuplicarPedido.h
  DbaFilterPedido.h
  DbaIntervDatas.h
  DbaListConfiguracoes.cpp DbaListConfiguracoes.h
  DbaListPedidos.cpp DbaListPedidos.h
  DbaReadScope.cpp DbaReadScope.h
  DbaStatement.cpp DbaStatement.h
  DmoProdutos.cpp DmoProdutos.h
  LookupBinding.h
  SqlIntegerList.cpp SqlIntegerList.h
  VwsPedidosTotais.h
)
