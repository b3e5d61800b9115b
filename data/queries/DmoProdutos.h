#pragma once

#include "QVRVirtualDataSet.h"

struct TLookupBinding;

// The collection choice of the orders list.
class TDmoProdutos {
public:
    TDmoProdutos();

    // Loads the collections and ties the combo box to them, no collection chosen.
    void SetColecoes(TLookupBinding &ADBLookupComboBox);
    void CloseVTColecoes();

    TQVRVirtualDataSet &VTColecoes() { return FVTColecoes; }

private:
    void CarregarColecoes();

    TQVRVirtualDataSet FVTColecoes;
};
