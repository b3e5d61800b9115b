#pragma once

class TSyncRun;

// The product catalogue: collections, price tables, products with their surcharges and
// delivery items, pictures, sizes, prices, stock, the products of collections no longer
// sent made inactive, and notices.
void ImportProdutos(TSyncRun &run);
