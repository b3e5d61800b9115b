/*
 * Exercises TQVRVirtualDataSet, a TMemTable that stays read-only except inside its own operations,
 * and the TQVRFillTurbo helpers that fill and walk such a table. Writes go through ProcessData,
 * AppendData, InsertData, EditData and the delete and select helpers. Each of these opens the
 * table, runs the change and sets the table read-only again, even when the callback throws. The
 * fixture defines four fields, calls Reset and fills ids 1 to 5, and Scan and GetData walk every
 * record through a callback.
 */
#include "DataSetError.h"
#include "QVRFillTurbo.h"
#include "QVRVirtualDataSet.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <stdexcept>

namespace {

// ID (int64), NOME (text 30), VALOR (float), SEL (Boolean), filled with ids 1..count.
class VirtualDataSet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.AddFieldInt64(QStringLiteral("ID"));
        data.AddFieldString(QStringLiteral("NOME"), 30);
        data.AddFieldDouble(QStringLiteral("VALOR"), QString());
        data.AddFieldBoolean(QStringLiteral("SEL"));
        data.Reset();
        fill(5);
    }

    void fill(int count)
    {
        // Records go in inside ProcessData, which holds a batch around the callback. Each gets a
        // VALOR of ten times its id, so 10 to 50.
        data.ProcessData(count, [this, count] {
            for (int id = 1; id <= count; ++id)
                data.AppendRecord({id, QStringLiteral("Item %1").arg(id), id * 10.0, false});
        });
        // Filling leaves the cursor on the first record.
        data.First();
    }

    QList<qint64> ids()
    {
        QList<qint64> result;
        // Scan calls the callback once per record, in view order.
        data.Scan([this, &result] { result << data.GetInt64(QStringLiteral("ID")); });
        return result;
    }

    QList<bool> selected()
    {
        QList<bool> result;
        data.Scan([this, &result] { result << data.GetBol(QStringLiteral("SEL")); });
        return result;
    }

    TQVRVirtualDataSet data;
};

} // namespace

TEST_F(VirtualDataSet, Operations_LeaveTheTableReadOnly)
{
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_THROW(data.Append(), TDataSetError) << "outside its operations the table refuses changes";

    // AppendData opens an append for the callback, the callback posts, and afterwards the table is
    // read-only again.
    data.AppendData([this] {
        data.FieldByName(QStringLiteral("ID"))->SetAsLargeInt(6);
        data.Post();
    });
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_EQ(data.RecordCount(), 6);

    // The callback has no Post, so InsertData posts the record itself.
    data.InsertData([this] { data.FieldByName(QStringLiteral("ID"))->SetAsLargeInt(0); });
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_EQ(ids(), QList<qint64>({0, 1, 2, 3, 4, 5, 6})) << "InsertData puts the record first";

    data.Locate(QStringLiteral("ID"), 3);
    data.EditData([this] { data.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Três")); });
    EXPECT_EQ(data.FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("Três"));
    EXPECT_TRUE(data.ReadOnly());

    // DeleteData removes record 3 and the cursor moves to 4, which DeleteCurrent then removes,
    // leaving 0, 1, 2, 5, 6.
    data.DeleteData();
    EXPECT_TRUE(data.DeleteCurrent());
    EXPECT_EQ(ids(), QList<qint64>({0, 1, 2, 5, 6}));
    EXPECT_TRUE(data.ReadOnly());
}

TEST_F(VirtualDataSet, FailingOperation_DropsItsChangeAndStaysReadOnly)
{
    // The append is cancelled when the callback throws, and the exception still reaches the
    // caller.
    EXPECT_THROW(data.AppendData([this] {
        data.FieldByName(QStringLiteral("ID"))->SetAsLargeInt(99);
        throw std::runtime_error("falhou");
    }),
                 std::runtime_error);
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_EQ(data.State(), TDataSetState::Browse);
    EXPECT_EQ(data.RecordCount(), 5);

    // ProcessData also ends its batch on failure, and the half-built record is dropped.
    EXPECT_THROW(data.ProcessData(1, [this] {
        data.Append();
        data.FieldByName(QStringLiteral("ID"))->SetAsLargeInt(98);
        throw std::runtime_error("falhou");
    }),
                 std::runtime_error);
    EXPECT_TRUE(data.ReadOnly());
    EXPECT_FALSE(data.InBatch());
    EXPECT_EQ(data.RecordCount(), 5);
}

TEST_F(VirtualDataSet, Reset_EmptiesTheTableAndForgetsTheSelectAllToggle)
{
    // EnabledSelectAll sets the select-all toggle that Reset must clear.
    data.EnabledSelectAll(3);
    ASSERT_TRUE(data.SelectedAll());
    data.Reset();
    EXPECT_FALSE(data.SelectedAll());
    EXPECT_TRUE(data.Active());
    EXPECT_TRUE(data.IsEmpty());
    // Reset keeps the field definitions and leaves the table open.
    EXPECT_EQ(data.FieldCount(), 4);
}

TEST_F(VirtualDataSet, AggregatesSum_IsReadByTheFieldName)
{
    // With no sum defined, the read gives 0.
    EXPECT_DOUBLE_EQ(data.GetValueAggSUM(QStringLiteral("VALOR")), 0.0) << "nothing defined yet";
    data.AggregatesSum(QStringLiteral("VALOR"));
    EXPECT_TRUE(data.HasAggregate(QStringLiteral("VALOR_SUM")));
    // The sum is named after the field plus _SUM, and the name is trimmed before lookup. VALOR 10
    // to 50 sums to 150.
    EXPECT_DOUBLE_EQ(data.GetValueAggSUM(QStringLiteral(" VALOR ")), 150.0);
    EXPECT_DOUBLE_EQ(data.GetValueAggreg(QStringLiteral("VALOR_SUM")), 150.0);

    // With a custom name, ids 1 to 5 sum to 15.
    data.AggregatesSum(QStringLiteral("ID"), QStringLiteral("SOMA_IDS"));
    EXPECT_DOUBLE_EQ(data.GetValueAggreg(QStringLiteral("SOMA_IDS")), 15.0);
    // Any expression works: 50 − 10 = 40.
    data.AggregatesAdd(QStringLiteral("max(VALOR) - min(VALOR)"), QStringLiteral("FAIXA"));
    EXPECT_DOUBLE_EQ(data.GetValueAggreg(QStringLiteral("FAIXA")), 40.0);

    data.SetAggregatesActive(false);
    // Inactive aggregates read 0.
    EXPECT_DOUBLE_EQ(data.GetValueAggSUM(QStringLiteral("VALOR")), 0.0);
    data.SetAggregatesActive(true);
    data.Reset();
    EXPECT_DOUBLE_EQ(data.GetValueAggSUM(QStringLiteral("VALOR")), 0.0) << "null over no records reads 0";
}

TEST_F(VirtualDataSet, DeleteFromID_RemovesOnlyAnExistingPositiveId)
{
    data.Locate(QStringLiteral("ID"), 4);
    // Zero and negative ids return false without moving the cursor, which still shows 4.
    EXPECT_FALSE(data.DeleteFromID(0));
    EXPECT_FALSE(data.DeleteFromID(-3));
    EXPECT_EQ(data.GetInt64(QStringLiteral("ID")), 4) << "no search for an id of 0";
    // An absent id also returns false.
    EXPECT_FALSE(data.DeleteFromID(42));
    EXPECT_EQ(data.RecordCount(), 5);
    EXPECT_TRUE(data.DeleteFromID(2));
    EXPECT_EQ(ids(), QList<qint64>({1, 3, 4, 5}));
    EXPECT_TRUE(data.ReadOnly());
}

TEST_F(VirtualDataSet, DeleteFromArray_RemovesEveryListedValue)
{
    // Values with no record, such as 77, are skipped.
    data.DeleteFromArray({5, 1, 77}, QStringLiteral("ID"));
    EXPECT_EQ(ids(), QList<qint64>({2, 3, 4}));
    EXPECT_TRUE(data.ReadOnly());
}

TEST_F(VirtualDataSet, EnabledSelectAll_TwiceSelectsThenClearsEveryRecord)
{
    data.Locate(QStringLiteral("ID"), 3);
    // The first call selects every record, wherever the cursor was, then ends on row 0.
    data.EnabledSelectAll(3);
    EXPECT_EQ(selected(), QList<bool>({true, true, true, true, true}));
    EXPECT_EQ(data.CurrentRow(), 0) << "ends on the first record";
    // A second call with no flag flips everything back to unselected. With false, it clears even
    // when nothing is selected.
    data.EnabledSelectAll(3);
    EXPECT_EQ(selected(), QList<bool>({false, false, false, false, false}));
    data.EnabledSelectAll(3, false);
    EXPECT_EQ(selected(), QList<bool>({false, false, false, false, false}));
    EXPECT_TRUE(data.ReadOnly());
}

TEST_F(VirtualDataSet, EnabledSelectAll_ReachesRecordsThatMoveWhenChanged)
{
    // Sorted by SEL first, each record set to true moves to the end of the view, so a walk by row
    // would skip records. Every one must still end up selected.
    data.SetIndexFieldNames(QStringLiteral("SEL;ID"));
    data.EnabledSelectAll(3, true);
    EXPECT_EQ(selected(), QList<bool>({true, true, true, true, true}));
}

TEST_F(VirtualDataSet, EnabledSelect_FlipsTheCurrentRecord)
{
    data.Locate(QStringLiteral("ID"), 2);
    // Only the current record, id 2, flips, and a second call flips it back.
    data.EnabledSelect(QStringLiteral("SEL"));
    EXPECT_EQ(selected(), QList<bool>({false, true, false, false, false}));
    data.EnabledSelect(QStringLiteral("SEL"));
    EXPECT_EQ(selected(), QList<bool>({false, false, false, false, false}));
}

TEST_F(VirtualDataSet, EmptyTable_ReadsAndSelectsNothing)
{
    data.Reset();
    EXPECT_FALSE(data.IsDataActive());
    // With no record, GetInt64 gives -1 and GetBol gives false, and the helpers do nothing instead
    // of throwing.
    EXPECT_EQ(data.GetInt64(QStringLiteral("ID")), -1);
    EXPECT_FALSE(data.GetBol(QStringLiteral("SEL")));
    data.EnabledSelect(QStringLiteral("SEL"));
    data.EnabledSelectAll(3, true);
    data.DeleteFromArray({1}, QStringLiteral("ID"));
    int visited = 0;
    data.Scan([&visited] { ++visited; });
    EXPECT_EQ(visited, 0);
    EXPECT_TRUE(data.IsEmpty());
}

TEST_F(VirtualDataSet, Scan_VisitsEveryRecordAndReturnsToTheCurrentOne)
{
    data.Locate(QStringLiteral("ID"), 4);
    // Scan starts at the first record but leaves the cursor back on id 4.
    EXPECT_EQ(ids(), QList<qint64>({1, 2, 3, 4, 5}));
    EXPECT_EQ(data.GetInt64(QStringLiteral("ID")), 4);

    // PosCurrent restores the position after the callback moves it.
    data.PosCurrent([this] { data.Last(); });
    EXPECT_EQ(data.GetInt64(QStringLiteral("ID")), 4);
}

TEST_F(VirtualDataSet, Scan_PostsAPendingChangeFirst)
{
    // OpenAndAppend leaves the table writable, so a plain Edit can stay pending.
    data.OpenAndAppend();
    EXPECT_FALSE(data.ReadOnly());
    data.Locate(QStringLiteral("ID"), 2);
    data.Edit();
    data.FieldByName(QStringLiteral("VALOR"))->SetAsFloat(0.5);
    double total = 0;
    data.Scan([this, &total] { total += data.FieldByName(QStringLiteral("VALOR"))->AsFloat(); });
    // Scan posts first, so record 2 counts as 0.5: 10 + 0.5 + 30 + 40 + 50 = 130.5.
    EXPECT_DOUBLE_EQ(total, 130.5);
}

TEST_F(VirtualDataSet, AddIndexDesc_SortsTheFieldDescending)
{
    // The descending order shows in the scan with no further call.
    data.AddIndexDesc(QStringLiteral("ID"));
    EXPECT_EQ(ids(), QList<qint64>({5, 4, 3, 2, 1}));
}

TEST_F(VirtualDataSet, Formats_ApplyOnlyWithAMaskAndToTheRightField)
{
    TMemField *valor = data.FieldByName(QStringLiteral("VALOR"));
    // A blank mask sets no format.
    data.FormatNumeric(QStringLiteral("VALOR"), QStringLiteral("  "));
    EXPECT_TRUE(valor->DisplayFormat().isEmpty());
    // A numeric mask is not applied to a text field.
    data.FormatNumeric(QStringLiteral("NOME"), QStringLiteral("0.00"));
    EXPECT_TRUE(data.FieldByName(QStringLiteral("NOME"))->DisplayFormat().isEmpty()) << "texts take no number mask";
    data.FormatNumeric(QStringLiteral("VALOR"), QStringLiteral("###,###,##0.00"));
    // With comma decimals, 10 shows as 10,00, and the same mask becomes the edit format.
    EXPECT_EQ(valor->DisplayText(), QStringLiteral("10,00"));
    EXPECT_EQ(valor->EditFormat(), QStringLiteral("###,###,##0.00"));

    TQVRVirtualDataSet dates;
    dates.AddFieldDateTime(QStringLiteral("QUANDO"));
    dates.Reset();
    dates.ProcessData(1, [&dates] { dates.AppendRecord({QDateTime(QDate(2024, 3, 9), QTime(8, 5))}); });
    dates.First();
    TMemField *quando = dates.FieldByName(QStringLiteral("QUANDO"));
    // The default date-time text is day/month/year with seconds.
    EXPECT_EQ(quando->DisplayText(), QStringLiteral("09/03/2024 08:05:00"));
    // One argument sets the format for every date-time field, and mm here is the month.
    dates.FormatDateTime(QStringLiteral("dd/mm/yy"));
    EXPECT_EQ(quando->DisplayText(), QStringLiteral("09/03/24"));
    // Two arguments set one field's format and edit mask, overriding the table-wide format; nn
    // gives minutes.
    dates.FormatDateTime(QStringLiteral("QUANDO"), QStringLiteral("hh:nn"));
    EXPECT_EQ(quando->DisplayText(), QStringLiteral("08:05"));
    EXPECT_EQ(quando->EditMask(), QStringLiteral("hh:nn"));
    dates.FormatDateTime(QStringLiteral("QUANDO"), QString());
    EXPECT_EQ(quando->DisplayText(), QStringLiteral("08:05")) << "an empty mask changes nothing";
    // An empty one-argument call clears the table-wide format.
    dates.FormatDateTime(QString());
    EXPECT_TRUE(dates.DateTimeDisplayFormat().isEmpty());
}

TEST(VirtualDataSetFields, AddFieldMonetary_ShowsMoney)
{
    TQVRVirtualDataSet data;
    // A monetary field shows two decimals with dot thousands, so 1234567.5 becomes 1.234.567,50.
    // The 0.### mask drops trailing zeros, so 2.5 shows as 2,5.
    data.AddFieldMonetary(QStringLiteral("TOTAL"));
    data.AddFieldDouble(QStringLiteral("QTDE"), QStringLiteral("0.###"));
    data.Reset();
    data.ProcessData(1, [&data] { data.AppendRecord({1234567.5, 2.5}); });
    data.First();
    EXPECT_EQ(data.FieldByName(QStringLiteral("TOTAL"))->DisplayText(), QStringLiteral("1.234.567,50"));
    EXPECT_EQ(data.FieldByName(QStringLiteral("QTDE"))->DisplayText(), QStringLiteral("2,5"));
}

namespace {

TQVRVirtualDataSet *newNumbers(QObject *owner)
{
    // The table is owned by the given QObject, so each test's stack owner deletes it.
    auto *data = new TQVRVirtualDataSet(owner);
    data->AddFieldInt32(QStringLiteral("N"));
    return data;
}

QList<int> numbers(TMemTable &table)
{
    QList<int> result;
    // GetData walks every record through the callback and leaves the cursor on the first record.
    TQVRFillTurbo::GetData(table, [&table, &result] { result << table.FieldByName(QStringLiteral("N"))->AsInteger(); });
    return result;
}

} // namespace

TEST(QVRFillTurbo, SetMem_FillsInBatchAndEndsReadOnlyOnTheFirstRecord)
{
    QObject owner;
    TQVRVirtualDataSet *data = newNumbers(&owner);
    // SetMem fills in a batch and ends read-only on row 0. With no index, records keep the append
    // order 3, 2, 1.
    TQVRFillTurbo::SetMem(*data, 3, [data] {
        for (int n = 3; n >= 1; --n)
            data->AppendRecord({n});
    });
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_FALSE(data->InBatch());
    EXPECT_EQ(data->CurrentRow(), 0);
    EXPECT_EQ(numbers(*data), QList<int>({3, 2, 1}));

    // Filling again starts from an empty table; the other overloads hand the table over.
    TQVRFillTurbo::SetMem(static_cast<TMemTable &>(*data), 1, [](TMemTable &t) { t.AppendRecord({7}); });
    EXPECT_EQ(numbers(*data), QList<int>({7}));
    TQVRFillTurbo::SetMem(*data, 1, [](TQVRVirtualDataSet &t) { t.AppendRecord({8}); });
    EXPECT_EQ(numbers(*data), QList<int>({8}));
}

TEST(QVRFillTurbo, SetMem_FailureReachesTheCallerAndRestoresTheTable)
{
    QObject owner;
    TQVRVirtualDataSet *data = newNumbers(&owner);
    // The callback throws while an Append is still unposted. SetMem rethrows, cancels the open
    // record, ends the batch and returns to read-only.
    EXPECT_THROW(TQVRFillTurbo::SetMem(*data, 2,
                                       [data] {
                                           data->AppendRecord({1});
                                           data->Append();
                                           data->FieldByName(QStringLiteral("N"))->SetAsInteger(2);
                                           throw std::runtime_error("leitura falhou");
                                       }),
                 std::runtime_error);
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_FALSE(data->InBatch());
    EXPECT_EQ(data->State(), TDataSetState::Browse);
    EXPECT_EQ(numbers(*data), QList<int>({1})) << "the half-filled record is dropped";
}

TEST(QVRFillTurbo, NextData_AddsToTheRecordsAlreadyThere)
{
    QObject owner;
    TQVRVirtualDataSet *data = newNumbers(&owner);
    TQVRFillTurbo::SetMem(*data, 1, [data] { data->AppendRecord({1}); });
    // NextData appends after the existing records without emptying the table.
    TQVRFillTurbo::NextData(*data, 1, [data] { data->AppendRecord({2}); });
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_EQ(numbers(*data), QList<int>({1, 2}));
    // A failure in NextData also ends the batch and restores read-only.
    EXPECT_THROW(TQVRFillTurbo::NextData(*data, 1, [] { throw std::runtime_error("x"); }), std::runtime_error);
    EXPECT_TRUE(data->ReadOnly());
    EXPECT_FALSE(data->InBatch());
}

TEST(QVRFillTurbo, ScanAndGetData_VisitEveryRecord)
{
    QObject owner;
    TQVRVirtualDataSet *data = newNumbers(&owner);
    TQVRFillTurbo::SetMem(*data, 4, [data] {
        for (int n = 1; n <= 4; ++n)
            data->AppendRecord({n});
    });
    // Starting on row 2 shows that Scan returns there. The sum is 1 + 2 + 3 + 4 = 10.
    data->MoveTo(2);
    int sum = 0;
    TQVRFillTurbo::Scan(*data, [data, &sum] { sum += data->FieldByName(QStringLiteral("N"))->AsInteger(); });
    EXPECT_EQ(sum, 10);
    EXPECT_EQ(data->CurrentRow(), 2) << "Scan returns to the record it started on";
    EXPECT_EQ(numbers(*data), QList<int>({1, 2, 3, 4}));
    EXPECT_EQ(data->CurrentRow(), 0) << "GetData ends on the first record";
}
