#pragma once

#include "ObjBase.h"

// One configuration value; TIPO tells which value column carries it.
class TObjConfiguracoes : public TObjBase
{
public:
    TObjConfiguracoes();
    static const TTableDef &Definition();

    QVR_COLUMN_INT(Config, 0)
    QVR_COLUMN_TEXT(Descricao, 1)
    QVR_COLUMN_SMALLINT(Tipo, 2)
    QVR_COLUMN_INT(Codigo, 3)
    QVR_COLUMN_DOUBLE(Valores, 4)
    QVR_COLUMN_TEXT(Textos, 5)
    QVR_COLUMN_TEXT(TextosLongos, 6)
};
