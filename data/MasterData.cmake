# Sources of this table family, relative to this folder.
set(QVR_DATA_MASTERDATA_SOURCES
  DbaClientes.cpp DbaClientes.h
  DbaClientesReceber.h
  DbaClientesSituacao.h
  DbaColecoes.h
  DbaEnderecos.h
  DbaProdutos.h
  DbaProdutosGrades.h
  DbaProdutosTabela.h
  DbaTabelas.h
  DbaTelefones.h
)
