#pragma once

#include "FrmFormBaseSearch.h"

#include <memory>

class TDataSetModel;
class TMemTable;

// List of the work environments, searched by description.
class TFrmEnvironmentSearch : public TFrmFormBaseSearch
{
    Q_OBJECT
public:
    explicit TFrmEnvironmentSearch(QWidget *parent = nullptr);
    ~TFrmEnvironmentSearch() override;

    static void ShowForm(QWidget *AOwner, bool AIsLoadData);

    void SetExecuteSearch() override;
    // Opens the editor (ID -1: a new environment) and searches again afterwards.
    void OpenEditor(int id);
    TMemTable *DataSet() const { return m_dataSet.get(); }

private:
    std::unique_ptr<TMemTable> m_dataSet;
    TDataSetModel *m_model;
};
