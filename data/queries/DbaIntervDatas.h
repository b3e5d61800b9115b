#pragma once

// A period between two moments (day counts); 0 leaves an end open.
class TDbaIntervDatas {
public:
    double DataInicial() const { return FDataInicial; }
    void SetDataInicial(double value) { FDataInicial = value; }
    double DataFinal() const { return FDataFinal; }
    void SetDataFinal(double value) { FDataFinal = value; }

private:
    double FDataInicial = 0;
    double FDataFinal = 0;
};
