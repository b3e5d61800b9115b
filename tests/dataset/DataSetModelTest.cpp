/*
 * Checks TDataSetModel, the Qt item model shown over a TMemTable dataset. Qt's
 * QAbstractItemModelTester watches the model through appends, edits, sorting, filters, batches,
 * closing and replacing the table. TesterMessages collects its warnings so any inconsistency fails
 * the test. The other tests read data through the display, edit, check-state, alignment, style and
 * decoration roles. They also cover column selection with SetColumns, editing that posts through
 * the table, sorting that sets the table index, and the signals sent on append.
 */
#include "DataSetModel.h"
#include "SampleTables.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QBuffer>
#include <QFont>
#include <QImage>
#include <QSignalSpy>

#include <string>

namespace {

// Collects what QAbstractItemModelTester reports, so a broken model fails the test.
class TesterMessages
{
public:
    // The static list is cleared before the handler is installed. The previous handler is kept so
    // the destructor can put it back.
    TesterMessages()
    {
        s_messages.clear();
        m_previous = qInstallMessageHandler(&TesterMessages::handle);
    }
    ~TesterMessages() { qInstallMessageHandler(m_previous); }

    // Everything reported since the last call, one message a line.
    std::string take()
    {
        const QString messages = s_messages.join(QLatin1Char('\n'));
        s_messages.clear();
        return messages.toStdString();
    }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // Only messages whose category starts with qt.modeltest are kept. All others are dropped
        // while the handler is installed and are not passed on to the previous handler.
        if (context.category && QByteArray(context.category).startsWith("qt.modeltest"))
            s_messages << message;
    }

    static QStringList s_messages;
    QtMessageHandler m_previous;
};

QStringList TesterMessages::s_messages;

QString text(const TDataSetModel &model, int row, int column, int role = Qt::DisplayRole)
{
    return model.data(model.index(row, column), role).toString();
}

} // namespace

TEST(DataSetModel, ModelTester_AcceptsEveryKindOfChange)
{
    TesterMessages messages;
    auto table = MakeProducts();
    TDataSetModel model;
    model.SetDataSet(table.get());
    // Warning mode makes the tester log problems instead of aborting, so the handler above can
    // collect them.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    // After each step there must be no tester messages. Rows must equal the record count while the
    // table is active and be 0 when it is closed, and columns must equal the field count.
    const auto check = [&](const char *step) {
        EXPECT_EQ(messages.take(), std::string()) << step;
        EXPECT_EQ(model.rowCount(), table->Active() ? table->RecordCount() : 0) << step;
        EXPECT_EQ(model.columnCount(), table->FieldCount()) << step;
    };

    table->AppendRecord({2, QStringLiteral("Novo"), 1.0, true, QStringLiteral("C")});
    check("append");
    // Insert at the current position places the new record inside the list rather than at its end.
    table->MoveTo(3);
    table->Insert();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(3);
    table->Post();
    check("insert");
    // The model must stay consistent while a record is edited but not yet posted.
    table->Edit();
    table->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(QStringLiteral("Editado"));
    check("editing");
    table->Post();
    check("post");
    table->Delete();
    check("delete");
    // With CODIGO as the index, the appended 8 is placed in sorted position. Raising the first
    // row's code to 1000 then moves that row to the end.
    table->SetIndexFieldNames(QStringLiteral("CODIGO"));
    table->Append();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(8);
    table->Post();
    check("sorted append");
    table->First();
    table->Edit();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1000);
    table->Post();
    check("sorted move");
    table->SetFilter(QStringLiteral("ATIVO = 1"));
    table->SetFiltered(true);
    check("filter");
    table->Last();
    table->Edit();
    // Posting the last row as inactive takes it out of the ATIVO = 1 filter, so the model must
    // remove the row.
    table->FieldByName(QStringLiteral("ATIVO"))->SetAsBoolean(false);
    table->Post();
    check("post out of the filter");
    // Changes made while controls are disabled send no per-row notices. The model must resync once
    // they are enabled again.
    table->DisableControls();
    table->First();
    table->Delete();
    table->AppendRecord({9, QStringLiteral("Lote"), 2.0, true, QStringLiteral("A")});
    table->EnableControls();
    check("disabled controls");
    table->BeginBatch();
    for (int i = 0; i < 50; ++i)
        table->AppendRecord({100 + i, QStringLiteral("Lote %1").arg(i), 1.0, true, QStringLiteral("L")});
    table->EndBatch();
    check("batch");
    table->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("0.00"));
    check("display format");
    // One column follows DESCRICAO and one has no field but carries the caption Syc. Passing an
    // empty list afterwards goes back to one column per field.
    model.SetColumns({{QStringLiteral("DESCRICAO"), QString()}, {QString(), QStringLiteral("Syc")}});
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(messages.take(), std::string()) << "columns";
    model.SetColumns({});
    table->Close();
    check("close");
    // Recreating the dataset after Close must bring rows back into the model.
    table->CreateDataSet();
    table->AppendRecord({1, QStringLiteral("Reaberto"), 1.0, true, QStringLiteral("A")});
    check("reopen");
    EXPECT_TRUE(model.setData(model.index(0, 1), QStringLiteral("Pela grade")));
    check("setData");

    // The model switches to a second table of six products. When that table is destroyed, the
    // model drops to zero rows and columns rather than keeping a dangling table.
    auto other = MakeProducts();
    model.SetDataSet(other.get());
    EXPECT_EQ(model.rowCount(), 6);
    other.reset();
    EXPECT_EQ(model.rowCount(), 0) << "a destroyed table leaves an empty model";
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_EQ(messages.take(), std::string()) << "table replaced and destroyed";
}

TEST(DataSetModel, ModelTester_AcceptsADetailFollowingItsMaster)
{
    TesterMessages messages;
    auto master = MakeProducts();
    auto detail = MakeProducts();
    detail->AppendRecord({12, QStringLiteral("Outra calça"), 50.0, true, QStringLiteral("B")});
    // The detail shows only rows whose CODIGO matches the master's current record. The second
    // master row matches two detail rows, the added record being one of them. An empty master
    // leaves no rows.
    detail->SetMasterSource(master.get(), QStringLiteral("CODIGO"));
    TDataSetModel model;
    model.SetDataSet(detail.get());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Warning);

    EXPECT_EQ(model.rowCount(), 1);
    master->Next();
    EXPECT_EQ(model.rowCount(), 2);
    master->Last();
    EXPECT_EQ(model.rowCount(), 1);
    master->EmptyDataSet();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(messages.take(), std::string());
}

TEST(DataSetModel, Cells_ShowLabelsFormatsAndAlignment)
{
    auto table = MakeProducts();
    table->FieldByName(QStringLiteral("CODIGO"))->SetDisplayLabel(QStringLiteral("Código"));
    table->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    TDataSetModel model;
    model.SetDataSet(table.get());

    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Código"));
    // A field without a label shows its name in the header. FieldNameRole always gives the name.
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("DESCRICAO")) << "no label: the name";
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, TDataSetModel::FieldNameRole).toString(), QStringLiteral("CODIGO"));

    EXPECT_EQ(text(model, 0, 0), QStringLiteral("1"));
    // The display format writes a comma as the decimal separator (99.9 becomes 99,90), while the
    // edit role gives the raw double.
    EXPECT_EQ(text(model, 1, 2), QStringLiteral("99,90"));
    EXPECT_EQ(text(model, 3, 2), QString()) << "null shows nothing";
    EXPECT_EQ(model.data(model.index(1, 2), Qt::EditRole).toDouble(), 99.9);
    // Boolean cells carry no display text and show as check boxes through CheckStateRole. Other
    // columns return no check state.
    EXPECT_FALSE(model.data(model.index(0, 3)).isValid()) << "Booleans are check boxes";
    EXPECT_EQ(model.data(model.index(0, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(model.data(model.index(2, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::CheckStateRole).isValid());

    const auto alignment = [&model](int column) {
        return model.data(model.index(0, column), Qt::TextAlignmentRole).value<Qt::Alignment>();
    };
    // Numbers align right, text aligns left and booleans are centred, all vertically centred.
    EXPECT_EQ(alignment(0), Qt::AlignRight | Qt::AlignVCenter);
    EXPECT_EQ(alignment(1), Qt::AlignLeft | Qt::AlignVCenter);
    EXPECT_EQ(alignment(3), Qt::AlignHCenter | Qt::AlignVCenter);

    // A caption given here overrides the field label. An empty caption falls back to the label,
    // and a column with no field shows its caption but no text.
    model.SetColumns({{QStringLiteral("VALOR"), QStringLiteral("Preço")},
                      {QStringLiteral("CODIGO"), QString()},
                      {QString(), QStringLiteral("Syc")}});
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Preço"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Código"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Syc"));
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("10,50"));
    EXPECT_EQ(text(model, 0, 2), QString());
    // ColumnOfField ignores case and counts columns in SetColumns order. A field that is not shown
    // gives -1.
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("codigo")), 1);
    EXPECT_EQ(model.ColumnOfField(QStringLiteral("GRUPO")), -1);
}

TEST(DataSetModel, DateCells_UseTheFieldFormat)
{
    TMemTable table;
    TMemField *emissao = table.AddField(QStringLiteral("EMISSAO"), TFieldType::DateTime);
    table.AddField(QStringLiteral("ENTREGA"), TFieldType::Date);
    table.CreateDataSet();
    table.AppendRecord({QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)), QDate(2024, 5, 20)});
    table.AppendRecord({0.0, QVariant()});
    TDataSetModel model;
    model.SetDataSet(&table);
    // Without a display format, dates show as day/month/year, and date-times add the time with
    // seconds.
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("06/05/2024 07:08:09"));
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("20/05/2024"));
    EXPECT_EQ(model.data(model.index(0, 1), Qt::EditRole).toDate(), QDate(2024, 5, 20));
    EXPECT_EQ(model.data(model.index(0, 0), Qt::EditRole).toDateTime(), QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9)));
    EXPECT_EQ(text(model, 1, 0), QString()) << "day 0 shows nothing";
    // Here mm after hh is read as minutes, so 07:08 is shown, while the first mm is still the
    // month.
    emissao->SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:mm"));
    EXPECT_EQ(text(model, 0, 0), QStringLiteral("06/05/2024 07:08"));
}

TEST(DataSetModel, StyleHook_ColoursCellsFromTheirRecord)
{
    auto table = MakeProducts();
    TDataSetModel model;
    model.SetDataSet(table.get());
    EXPECT_FALSE(model.data(model.index(0, 0), Qt::ForegroundRole).isValid());

    TMemTable *data = table.get();
    // The hook is called for each cell with its row and column. A role whose style entry the hook
    // leaves unset returns an invalid value, as row 0 column 1 shows.
    model.SetStyleHook([data](int row, int column, TCellStyle &style) {
        if (!data->ValueAt(row, QStringLiteral("ATIVO")).toBool())
            style.Foreground = Qt::gray;
        if (data->ValueAt(row, QStringLiteral("VALOR")).toDouble() > 50)
            style.Bold = true;
        if (column == 0)
            style.Background = QColor(255, 255, 236);
    });
    EXPECT_EQ(model.data(model.index(2, 1), Qt::ForegroundRole).value<QColor>(), QColor(Qt::gray));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.data(model.index(1, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::FontRole).isValid());
    EXPECT_EQ(model.data(model.index(0, 0), Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 236));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::BackgroundRole).isValid());
}

TEST(DataSetModel, Editing_GoesThroughTheTable)
{
    auto table = MakeProducts();
    TDataSetModel model;
    model.SetDataSet(table.get());
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    EXPECT_TRUE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    // setData edits and posts in one step, so the table is back in Browse with its current row
    // moved to the edited row.
    EXPECT_TRUE(model.setData(model.index(1, 2), 7.25));
    EXPECT_EQ(table->State(), TDataSetState::Browse) << "the change is posted";
    EXPECT_EQ(table->CurrentRow(), 1);
    EXPECT_DOUBLE_EQ(table->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 7.25);
    EXPECT_GE(changed.count(), 1);

    EXPECT_TRUE(model.flags(model.index(0, 3)).testFlag(Qt::ItemIsUserCheckable));
    EXPECT_TRUE(model.setData(model.index(0, 3), int(Qt::Unchecked), Qt::CheckStateRole));
    EXPECT_FALSE(table->FieldByName(QStringLiteral("ATIVO"))->AsBoolean());

    // Text that cannot become a number is refused. The edit is dropped, the table stays in Browse
    // and the old 10.5 remains.
    EXPECT_FALSE(model.setData(model.index(0, 2), QStringLiteral("muito")));
    EXPECT_EQ(table->State(), TDataSetState::Browse);
    EXPECT_DOUBLE_EQ(table->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 10.5);

    // A read-only field blocks editing of its own column, and a read-only table blocks every
    // column.
    table->FieldByName(QStringLiteral("DESCRICAO"))->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 1)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("x")));
    table->SetReadOnly(true);
    EXPECT_FALSE(model.flags(model.index(0, 2)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.setData(model.index(0, 2), 1.0));
}

TEST(DataSetModel, Sort_SetsTheTableIndex)
{
    auto table = MakeProducts();
    TDataSetModel model;
    model.SetDataSet(table.get());
    // Sorting writes the table's index field names, with a :D suffix for descending order, and the
    // model shows rows in that order.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(table->IndexFieldNames(), QStringLiteral("DESCRICAO:D"));
    EXPECT_EQ(text(model, 0, 1), QStringLiteral("Shorts ÁGUA"));
    model.sort(0);
    EXPECT_EQ(text(model, 5, 0), QStringLiteral("120"));
}

TEST(DataSetModel, Appending_InsertsOneRowAndMovesTheCurrentRow)
{
    auto table = MakeProducts();
    TDataSetModel model;
    model.SetDataSet(table.get());
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy current(&model, &TDataSetModel::currentRowChanged);
    // Appending to six rows sends a single rowsInserted for row 6 without a model reset, and the
    // current row follows to 6.
    table->AppendRecord({2, QStringLiteral("Novo"), 1.0, true, QStringLiteral("C")});
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 6);
    EXPECT_EQ(reset.count(), 0);
    ASSERT_FALSE(current.isEmpty());
    EXPECT_EQ(current.last().at(0).toInt(), 6);
}

TEST(DataSetModel, PictureField_IsShownAsDecoration)
{
    // A 2 by 3 PNG encoded in memory gives a real picture for the Graphic field.
    QImage picture(2, 3, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");

    TMemTable table;
    table.AddField(QStringLiteral("FOTO"), TFieldType::Graphic);
    table.CreateDataSet();
    table.AppendRecord({png});
    table.AppendRecord({QByteArray("não é imagem")});
    TDataSetModel model;
    model.SetDataSet(&table);
    EXPECT_EQ(model.data(model.index(0, 0), Qt::DecorationRole).value<QImage>().size(), QSize(2, 3));
    // Bytes that are not an image give no decoration. A picture cell never shows text and cannot
    // be edited.
    EXPECT_FALSE(model.data(model.index(1, 0), Qt::DecorationRole).isValid());
    EXPECT_EQ(text(model, 0, 0), QString());
    EXPECT_FALSE(model.flags(model.index(0, 0)).testFlag(Qt::ItemIsEditable));
}
