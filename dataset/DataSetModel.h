#pragma once

#include "MemTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QPointer>

#include <functional>

class TMemTable;
class TMemField;

// How one grid column shows a dataset field; an empty FieldName gives a column
// without a value (a mark the style hook paints), an empty Title the field's label.
struct TDataSetColumn
{
    QString FieldName;
    QString Title;
};

// Colours and weight of one cell, decided by the screen.
struct TCellStyle
{
    QColor Foreground;
    QColor Background;
    bool Bold = false;
};

// Any memory table as a grid model: display labels as headers, display formats (pt_BR)
// as text, alignment by field kind, Booleans as check boxes, pictures as decoration,
// colours from a screen hook, and sorting through the table's index.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TRole { FieldNameRole = Qt::UserRole + 1, EditMaskRole };
    // row and column of the model; the table's values are read with ValueAt(row, ...).
    using TStyleHook = std::function<void(int row, int column, TCellStyle &style)>;
    // The text a cell shows, from the formatted value; the value itself stays as stored.
    using TTextHook = std::function<void(int row, int column, QString &text)>;

    explicit TDataSetModel(QObject *parent = nullptr);

    void SetDataSet(TMemTable *dataSet);
    TMemTable *DataSet() const { return m_dataSet; }
    // The grid's columns; without any, every field in table order.
    void SetColumns(const QList<TDataSetColumn> &columns);
    void SetStyleHook(TStyleHook hook);
    void SetTextHook(TTextHook hook);
    TMemField *FieldOfColumn(int column) const;
    int ColumnOfField(const QString &fieldName) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

Q_SIGNALS:
    // The table's current record moved (-1: none); grids follow it with their selection.
    void currentRowChanged(int row);

private:
    void connectDataSet();
    void onFieldDisplayChanged(int fieldIndex);

    QPointer<TMemTable> m_dataSet;
    QList<TDataSetColumn> m_columns;
    TStyleHook m_styleHook;
    TTextHook m_textHook;
    QList<QMetaObject::Connection> m_connections;
};
