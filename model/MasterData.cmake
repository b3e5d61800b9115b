# Sources of this table family, relative to this folder.
set(QVR_MODEL_MASTERDATA_SOURCES
  ObjClientes.cpp ObjClientes.h
  ObjClientesReceber.cpp ObjClientesReceber.h
  ObjClientesSituacao.cpp ObjClientesSituacao.h
  ObjColecoes.cpp ObjColecoes.h
  ObjEnderecos.cpp ObjEnderecos.h
  ObjProdutos.cpp ObjProdutos.h
  ObjProdutosGrades.cpp ObjProdutosGrades.h
  ObjProdutosTabela.cpp ObjProdutosTabela.h
  ObjTabelas.cpp ObjTabelas.h
  ObjTelefones.cpp ObjTelefones.h
)
