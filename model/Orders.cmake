# Sources of this table family, relative to this folder.
set(QVR_MODEL_ORDERS_SOURCES
  ObjCfgemails.cpp ObjCfgemails.h
  ObjConfiguracoes.cpp ObjConfiguracoes.h
  ObjFiliais.cpp ObjFiliais.h
  ObjPedidos.cpp ObjPedidos.h
  ObjPedidosEventos.cpp ObjPedidosEventos.h
  ObjPedidosItens.cpp ObjPedidosItens.h
  ObjPedidosItensGrade.cpp ObjPedidosItensGrade.h
  ObjTipoCobranca.cpp ObjTipoCobranca.h
  ObjTiposEntregas.cpp ObjTiposEntregas.h
  ObjTiposEntregasItem.cpp ObjTiposEntregasItem.h
)
