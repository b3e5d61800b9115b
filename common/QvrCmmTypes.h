#pragma once

// Kinds of filter condition built by TQvrLibCmmFuncoes::GetWhere.
enum class TQvrSqlWhere {
    swIntervalo,
    swIntervaloNot,
    swConjunto,
    swConjuntoNot,
    swContemInicio,
    swContemFinal,
    swContemTodos,
    swMaior,
    swMaiorNot,
    swMenor,
    swMenorNot,
    swMaiorIgual,
    swMenorIgual,
    swIgual,
    swIgualNot,
    swDiferente,
    swVazio,
    swNaoVazio,
};

// Kind of date literal rendered by TQvrLibCmmFuncoes::ToSqlDateTime.
enum class TTypeDate {
    tpDate,
    tpDateTime,
    dtDateTimeBegin,
    dtDateTimeEnd,
};

// Value types understood by the filter builder.
enum class TQvrFieldType {
    ftUnknown,
    ftString,
    ftWideString,
    ftSmallint,
    ftShortint,
    ftInteger,
    ftLargeint,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftSingle,
    ftExtended,
    ftBCD,
    ftFMTBcd,
    ftDate,
    ftTime,
    ftDateTime,
    ftTimeStamp,
    ftMemo,
    ftWideMemo,
    ftBlob,
    ftGraphic,
    ftStream,
};
