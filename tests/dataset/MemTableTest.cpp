/*
 * Exercises TMemTable, an in-memory table with a cursor, edit states, typed fields, sorting,
 * filters, bookmarks, master-detail links, aggregates and change signals. Most cases start from
 * MakeProducts: six records whose CODIGO values read 1, 12, 120, 7, 33, 44 in insertion order,
 * checked through Codes. A change goes through a state: Append, Insert or Edit, then field
 * setters, then Post or Cancel, and moving the cursor settles a pending change. Sorting, filtering
 * and a master link all reshape the visible view on which CurrentRow, RecordCount and navigation
 * work.
 */
#include "DataSetError.h"
#include "SampleTables.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

TEST(MemTable, Cursor_WalksTheViewAndStopsAtBothEnds)
{
    // Fresh from MakeProducts, the cursor is on row 0 with Bof set, and Prior there stays put.
    auto table = MakeProducts();
    EXPECT_TRUE(table->Bof());
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->CurrentRow(), 0);
    table->Prior();
    EXPECT_TRUE(table->Bof());
    EXPECT_EQ(table->CurrentRow(), 0);

    // Last alone sets Eof, and a later Prior clears it again.
    table->Last();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 44);
    table->Next();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->CurrentRow(), 5) << "Next at the end stays on the last record";
    table->Prior();
    EXPECT_FALSE(table->Eof());
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 33);

    EXPECT_TRUE(table->MoveTo(2));
    EXPECT_EQ(table->FieldByName(QStringLiteral("DESCRICAO"))->AsString(), QStringLiteral("Meia"));
    // Six records give valid rows 0 to 5, so MoveTo(6) fails and leaves the cursor on row 2.
    EXPECT_FALSE(table->MoveTo(6));
    EXPECT_EQ(table->CurrentRow(), 2);
    // Navigation never reorders, so insertion order is unchanged.
    EXPECT_EQ(Codes(*table), QList<int>({1, 12, 120, 7, 33, 44}));
}

TEST(MemTable, EmptyTable_HasNoCurrentRecordAndReadsNull)
{
    TMemTable table;
    table.AddField(QStringLiteral("A"), TFieldType::Integer);
    // Before CreateDataSet the table is closed, and navigation throws.
    EXPECT_THROW(table.First(), TDataSetError) << "a closed table has no cursor";
    table.CreateDataSet();
    table.First();
    EXPECT_TRUE(table.Bof());
    EXPECT_TRUE(table.Eof());
    EXPECT_TRUE(table.IsEmpty());
    // With no record, CurrentRow is -1, an unset field reads as 0, and the bookmark is 0.
    EXPECT_EQ(table.CurrentRow(), -1);
    EXPECT_TRUE(table.FieldByName(QStringLiteral("A"))->IsNull());
    EXPECT_EQ(table.FieldByName(QStringLiteral("A"))->AsInteger(), 0);
    EXPECT_EQ(table.GetBookmark(), 0);
    // Deleting with nothing to delete throws.
    EXPECT_THROW(table.Delete(), TDataSetError);
}

TEST(MemTable, AppendAndCancel_OnlyPostedRecordsStay)
{
    auto table = MakeProducts();
    TMemField *codigo = table->FieldByName(QStringLiteral("CODIGO"));
    // Append starts Insert with every field null. Cancel discards it, so the count stays 6.
    table->Append();
    EXPECT_EQ(table->State(), TDataSetState::Insert);
    EXPECT_TRUE(codigo->IsNull());
    codigo->SetAsInteger(500);
    table->Cancel();
    EXPECT_EQ(table->RecordCount(), 6);
    EXPECT_EQ(table->State(), TDataSetState::Browse);

    table->Append();
    codigo->SetAsInteger(501);
    table->Post();
    EXPECT_EQ(table->RecordCount(), 7);
    // Post leaves the new record current, at the end on row 6.
    EXPECT_EQ(table->CurrentRow(), 6);
    EXPECT_EQ(codigo->AsInteger(), 501);

    // Moving away posts a changed record and drops an untouched one.
    table->Append();
    codigo->SetAsInteger(502);
    // First moves away from a changed append, so the append is posted and the count becomes 8.
    table->First();
    EXPECT_EQ(table->RecordCount(), 8);
    table->Append();
    // This append has no changes, so Last drops it, the count stays 8, and the cursor lands on
    // 502.
    table->Last();
    EXPECT_EQ(table->RecordCount(), 8);
    EXPECT_EQ(codigo->AsInteger(), 502);
}

TEST(MemTable, EditAndCancel_RestoreTheRecord)
{
    auto table = MakeProducts();
    TMemField *valor = table->FieldByName(QStringLiteral("VALOR"));
    // Row 1 holds VALOR 99.9 before the edit.
    table->MoveTo(1);
    table->Edit();
    valor->SetAsFloat(1.25);
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 1.25) << "the buffer is read back while editing";
    EXPECT_DOUBLE_EQ(table->ValueAt(1, valor->Index()).toDouble(), 1.25) << "grids show the edit";
    table->Cancel();
    // Cancel drops the buffer and restores the stored 99.9.
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 99.9);

    table->Edit();
    valor->SetAsFloat(2.5);
    table->Post();
    // Leaving and coming back rereads from storage, which proves Post stored 2.5.
    table->First();
    table->MoveTo(1);
    EXPECT_DOUBLE_EQ(valor->AsFloat(), 2.5);
}

TEST(MemTable, EditOnEmptyTable_StartsAnInsert)
{
    TMemTable table;
    table.AddField(QStringLiteral("A"), TFieldType::Integer);
    table.CreateDataSet();
    // Edit with no record to edit switches to Insert rather than failing.
    table.Edit();
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    table.FieldByName(QStringLiteral("A"))->SetAsInteger(3);
    table.Post();
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST(MemTable, Insert_PutsTheRecordBeforeTheCurrentOne)
{
    auto table = MakeProducts();
    table->MoveTo(2);
    // Insert at row 2 puts the new record at row 2 and pushes 120 down to row 3.
    table->Insert();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(99);
    table->Post();
    EXPECT_EQ(table->CurrentRow(), 2);
    EXPECT_EQ(Codes(*table), QList<int>({1, 12, 99, 120, 7, 33, 44}));
}

TEST(MemTable, Delete_MovesToTheNextRecordAndEofAfterTheLast)
{
    auto table = MakeProducts();
    table->MoveTo(1);
    // Deleting code 12 on row 1 makes the next record, 120, current.
    table->Delete();
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 120);
    EXPECT_FALSE(table->Eof());
    table->Last();
    // Deleting the last record leaves the new last one, 33, current with Eof set.
    table->Delete();
    EXPECT_TRUE(table->Eof());
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 33);

    // The usual delete-while-walking loop removes exactly the matching records.
    auto other = MakeProducts();
    other->First();
    // Delete already advances the cursor, so Next runs only when nothing was deleted. Calling both
    // would skip the record after each deleted one. Codes 1, 12, 7 and 44 are active and go.
    while (!other->Eof()) {
        if (other->FieldByName(QStringLiteral("ATIVO"))->AsBoolean())
            other->Delete();
        else
            other->Next();
    }
    EXPECT_EQ(Codes(*other), QList<int>({120, 33}));
}

TEST(MemTable, ReadOnly_RefusesEveryChange)
{
    auto table = MakeProducts();
    // Read-only blocks every state change and every field write; the data and the cursor stay as
    // they were.
    table->SetReadOnly(true);
    EXPECT_THROW(table->Append(), TDataSetError);
    EXPECT_THROW(table->Insert(), TDataSetError);
    EXPECT_THROW(table->Edit(), TDataSetError);
    EXPECT_THROW(table->Delete(), TDataSetError);
    EXPECT_THROW(table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(5), TDataSetError)
        << "values change only while editing";
    EXPECT_EQ(table->RecordCount(), 6);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
}

TEST(MemTable, RequiredField_BlocksThePostUntilFilled)
{
    TMemTable table;
    // The fourth argument marks the field required, and the error message names its display label.
    table.AddField(QStringLiteral("CODIGO"), TFieldType::Integer, 0, true)->SetDisplayLabel(QStringLiteral("Código"));
    table.CreateDataSet();
    table.Append();
    try {
        table.Post();
        FAIL() << "posted without the required field";
    } catch (const TDataSetError &error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Campo 'Código' deve ter um valor."));
    }
    // A failed Post keeps the insert open, so the field can be filled and Post tried again.
    EXPECT_EQ(table.State(), TDataSetState::Insert);
    table.FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(1);
    table.Post();
    EXPECT_EQ(table.RecordCount(), 1);
}

TEST(MemTable, FieldValues_AreConvertedToTheFieldKind)
{
    TMemTable table;
    // The text field is 4 characters long.
    TMemField *text = table.AddField(QStringLiteral("T"), TFieldType::String, 4);
    TMemField *integer = table.AddField(QStringLiteral("I"), TFieldType::Integer);
    TMemField *number = table.AddField(QStringLiteral("N"), TFieldType::Float);
    TMemField *date = table.AddField(QStringLiteral("D"), TFieldType::Date);
    TMemField *stamp = table.AddField(QStringLiteral("S"), TFieldType::DateTime);
    TMemField *flag = table.AddField(QStringLiteral("B"), TFieldType::Boolean);
    TMemField *large = table.AddField(QStringLiteral("L"), TFieldType::LargeInt);
    table.CreateDataSet();
    table.Append();

    text->SetAsString(QStringLiteral("abcdef"));
    EXPECT_EQ(text->AsString(), QStringLiteral("abcd")) << "texts are cut to the field size";
    integer->SetAsString(QStringLiteral("42"));
    // Text is parsed into the field's kind, so the stored variant is an int, not a string.
    EXPECT_EQ(integer->Value().typeId(), QMetaType::Int);
    EXPECT_EQ(integer->AsInteger(), 42);
    // Numbers use a comma as the decimal separator, both when parsed and when shown.
    number->SetAsString(QStringLiteral("12,5"));
    EXPECT_DOUBLE_EQ(number->AsFloat(), 12.5);
    EXPECT_EQ(number->AsString(), QStringLiteral("12,5"));
    number->SetAsString(QStringLiteral(" "));
    EXPECT_TRUE(number->IsNull()) << "a blank text empties a number";
    // Text that is not a number throws instead of storing zero or null.
    EXPECT_THROW(number->SetAsString(QStringLiteral("doze")), TDataSetError);
    date->SetValue(QDateTime(QDate(2024, 1, 2), QTime(15, 30)));
    // Dates read as day counts, and the 15:30 time part is dropped, leaving a whole 45293.
    EXPECT_DOUBLE_EQ(date->AsDateTime(), 45293.0) << "a date field keeps the day only";
    stamp->SetAsString(QStringLiteral("02/01/2024 12:00:00"));
    // Noon is half a day, so 12:00 on the same day reads 45293.5, and the text form is
    // day/month/year.
    EXPECT_DOUBLE_EQ(stamp->AsDateTime(), 45293.5);
    EXPECT_EQ(stamp->AsString(), QStringLiteral("02/01/2024 12:00:00"));
    // A boolean set from 1 reads true and shows as True.
    flag->SetValue(1);
    EXPECT_TRUE(flag->AsBoolean());
    EXPECT_EQ(flag->AsString(), QStringLiteral("True"));
    // 2^53 + 1 has no exact double, so any trip through a double would change it.
    large->SetAsLargeInt(9007199254740993LL);
    EXPECT_EQ(large->AsLargeInt(), 9007199254740993LL) << "64-bit values are not squeezed through a double";
    table.Post();
}

TEST(MemTable, Fields_AreFixedWhileOpenAndNamesAreUnique)
{
    auto table = MakeProducts();
    // AddField on an open table throws.
    EXPECT_THROW(table->AddField(QStringLiteral("NOVO"), TFieldType::Integer), TDataSetError);
    table->Close();
    // Names compare without case, so codigo clashes with CODIGO.
    EXPECT_THROW(table->AddField(QStringLiteral("codigo"), TFieldType::Integer), TDataSetError);
    EXPECT_NE(table->AddField(QStringLiteral("NOVO"), TFieldType::Integer), nullptr);
    // The products table has five fields at indexes 0–4, so the new field takes index 5. Lookup
    // also ignores case.
    EXPECT_EQ(table->FindField(QStringLiteral("novo"))->Index(), 5);
    EXPECT_EQ(table->FindField(QStringLiteral("NADA")), nullptr);
    // FindField returns null for an unknown name, while FieldByName throws.
    EXPECT_THROW(table->FieldByName(QStringLiteral("NADA")), TDataSetError);
    table->CreateDataSet();
    EXPECT_TRUE(table->IsEmpty()) << "closing drops the records";
}

TEST(MemTable, Locate_FindsByOneOrSeveralFields)
{
    auto table = MakeProducts();
    // Code 33 is on row 4 in insertion order.
    EXPECT_TRUE(table->Locate(QStringLiteral("CODIGO"), 33));
    EXPECT_EQ(table->CurrentRow(), 4);
    // Several fields are joined by semicolons, with one value each. All must match, which happens
    // here at code 1.
    EXPECT_TRUE(table->Locate(QStringLiteral("GRUPO;ATIVO"), {QStringLiteral("A"), true}));
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 1);
    // Text compares exactly by default, so lower-case meia misses and the cursor stays on row 0.
    EXPECT_FALSE(table->Locate(QStringLiteral("DESCRICAO"), QStringLiteral("meia")));
    EXPECT_EQ(table->CurrentRow(), 0) << "a failed search leaves the cursor";
    EXPECT_TRUE(table->Locate(QStringLiteral("DESCRICAO"), QStringLiteral("meia"), TLocateOption::CaseInsensitive));
    EXPECT_EQ(table->CurrentRow(), 2);
    // PartialKey matches a prefix, so Bon finds row 3.
    EXPECT_TRUE(table->Locate(QStringLiteral("DESCRICAO"), QStringLiteral("Bon"), TLocateOption::PartialKey));
    EXPECT_EQ(table->CurrentRow(), 3);
    // A null key matches a null VALOR, which row 3 holds.
    EXPECT_TRUE(table->Locate(QStringLiteral("VALOR"), QVariant()));
    EXPECT_EQ(table->CurrentRow(), 3) << "null finds the record without a value";
    // The text 120 is converted to the integer field's kind before comparing.
    EXPECT_TRUE(table->Locate(QStringLiteral("CODIGO"), QStringLiteral("120")));
    EXPECT_EQ(table->CurrentRow(), 2);
    // Fewer values than fields, or an unknown field, throws.
    EXPECT_THROW(table->Locate(QStringLiteral("CODIGO;GRUPO"), QVariantList{1}), TDataSetError);
    EXPECT_THROW(table->Locate(QStringLiteral("NADA"), 1), TDataSetError);
}

TEST(MemTable, IndexFieldNames_SortsAndKeepsTheCurrentRecord)
{
    auto table = MakeProducts();
    table->Locate(QStringLiteral("CODIGO"), 33);
    // After sorting by CODIGO, the current record is still 33, now on row 3 of 1, 7, 12, 33, 44,
    // 120.
    table->SetIndexFieldNames(QStringLiteral("CODIGO"));
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 33);
    EXPECT_EQ(table->CurrentRow(), 3);
    EXPECT_EQ(Codes(*table), QList<int>({1, 7, 12, 33, 44, 120}));

    // A :D suffix sorts that field descending.
    table->SetIndexFieldNames(QStringLiteral("CODIGO:D"));
    EXPECT_EQ(Codes(*table), QList<int>({120, 44, 33, 12, 7, 1}));

    // Several fields, nulls first, texts in Portuguese order whatever the case or accent.
    table->SetIndexFieldNames(QStringLiteral("GRUPO;VALOR:D"));
    EXPECT_EQ(Codes(*table), QList<int>({120, 44, 1, 7, 12, 33}));
    table->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    EXPECT_EQ(Codes(*table), QList<int>({7, 12, 1, 33, 120, 44}));

    // An empty list removes sorting.
    table->SetIndexFieldNames(QString());
    EXPECT_EQ(Codes(*table), QList<int>({1, 12, 120, 7, 33, 44})) << "no index: insertion order";
    // An unknown field throws.
    EXPECT_THROW(table->SetIndexFieldNames(QStringLiteral("NADA")), TDataSetError);
}

TEST(MemTable, NamedIndex_SortsLikeItsFields)
{
    auto table = MakeProducts();
    // The named index is defined but not yet active.
    table->AddIndex(QStringLiteral("PorCodigoDesc"), QStringLiteral("CODIGO:D"));
    EXPECT_EQ(Codes(*table), QList<int>({1, 12, 120, 7, 33, 44})) << "adding does not activate";
    table->SetIndexName(QStringLiteral("PorCodigoDesc"));
    EXPECT_EQ(table->IndexName(), QStringLiteral("PorCodigoDesc"));
    EXPECT_EQ(Codes(*table), QList<int>({120, 44, 33, 12, 7, 1}));
    // Setting field names clears the named index.
    table->SetIndexFieldNames(QStringLiteral("DESCRICAO"));
    EXPECT_TRUE(table->IndexName().isEmpty());
    // An unknown index name throws.
    EXPECT_THROW(table->SetIndexName(QStringLiteral("Nenhum")), TDataSetError);
}

TEST(MemTable, SortedTable_PlacesPostedRecords)
{
    auto table = MakeProducts();
    // With the table sorted by CODIGO, a posted record goes to its sorted place, so 10 lands
    // between 7 and 12 on row 2.
    table->SetIndexFieldNames(QStringLiteral("CODIGO"));
    table->Append();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(10);
    table->Post();
    EXPECT_EQ(table->CurrentRow(), 2);
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 10);

    table->Locate(QStringLiteral("CODIGO"), 1);
    // Editing code 1 to 100 moves it from row 0 to row 5, just before 120.
    table->Edit();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(100);
    table->Post();
    EXPECT_EQ(table->CurrentRow(), 5) << "the edited record moved and stays current";
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 100);
    EXPECT_EQ(Codes(*table), QList<int>({7, 10, 12, 33, 44, 100, 120}));
}

TEST(MemTable, FilteredTable_HidesPostedRecordsThatDoNotMatch)
{
    auto table = MakeProducts();
    table->SetFilter(QStringLiteral("GRUPO = 'A'"));
    table->SetFiltered(true);
    // Only the group A records, codes 1 and 7, are visible.
    ASSERT_EQ(Codes(*table), QList<int>({1, 7}));
    table->Append();
    table->FieldByName(QStringLiteral("CODIGO"))->SetAsInteger(2);
    table->FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("B"));
    table->Post();
    // The new record is in group B, so after Post it drops out of the view and the count stays 2.
    EXPECT_EQ(table->RecordCount(), 2);

    table->First();
    table->Edit();
    table->FieldByName(QStringLiteral("GRUPO"))->SetAsString(QStringLiteral("C"));
    // Moving code 1 to group C hides it too, leaving only 7.
    table->Post();
    EXPECT_EQ(Codes(*table), QList<int>({7}));
    table->SetFiltered(false);
    // Unfiltered, the 6 original records plus the appended one make 7.
    EXPECT_EQ(table->RecordCount(), 7);
}

TEST(MemTable, Bookmarks_SurviveSortingAndDieWithTheirRecord)
{
    auto table = MakeProducts();
    table->Locate(QStringLiteral("CODIGO"), 7);
    // Bookmarks identify records, not rows, so they still work after resorting.
    const TMemTable::TBookmark seven = table->GetBookmark();
    table->Locate(QStringLiteral("CODIGO"), 33);
    const TMemTable::TBookmark thirtyThree = table->GetBookmark();
    table->SetIndexFieldNames(QStringLiteral("DESCRICAO:D"));
    table->First();
    EXPECT_TRUE(table->GotoBookmark(seven));
    EXPECT_EQ(table->FieldByName(QStringLiteral("CODIGO"))->AsInteger(), 7);

    table->SetFilter(QStringLiteral("CODIGO <> 33"));
    table->SetFiltered(true);
    // Filtered out, the record still exists, so its bookmark stays valid but can't be reached.
    EXPECT_TRUE(table->BookmarkValid(thirtyThree));
    EXPECT_FALSE(table->GotoBookmark(thirtyThree)) << "a filtered-out record cannot be reached";

    table->GotoBookmark(seven);
    table->Delete();
    // Once the record is deleted, its bookmark is invalid, and 0 reaches no record either.
    EXPECT_FALSE(table->BookmarkValid(seven));
    EXPECT_FALSE(table->GotoBookmark(seven));
    EXPECT_FALSE(table->GotoBookmark(0));
}

TEST(MemTable, MasterDetail_DetailShowsTheCurrentMastersRecords)
{
    TMemTable items;
    items.AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    items.AddField(QStringLiteral("SEQUENCIA"), TFieldType::Smallint);
    items.AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    items.CreateDataSet();
    items.AppendRecord({10, 1, QStringLiteral("P1")});
    items.AppendRecord({10, 2, QStringLiteral("P2")});

    TMemTable grades;
    grades.AddField(QStringLiteral("PEDIDO"), TFieldType::Integer);
    grades.AddField(QStringLiteral("SEQUENCIA"), TFieldType::Smallint);
    grades.AddField(QStringLiteral("PRODUTO"), TFieldType::String, 50);
    grades.AddField(QStringLiteral("GRADE"), TFieldType::Smallint);
    grades.AddField(QStringLiteral("QUANTIDADE"), TFieldType::Float);
    grades.AddField(QStringLiteral("VALOR_ACRESCIMO"), TFieldType::Float);
    grades.CreateDataSet();
    grades.AppendRecord({10, 1, QStringLiteral("P1"), 1, 2.0, 1.5});
    grades.AppendRecord({10, 2, QStringLiteral("P2"), 1, 4.0, 0.0});
    grades.AppendRecord({10, 1, QStringLiteral("P1"), 2, 3.0, 2.0});
    grades.AppendRecord({10, 2, QStringLiteral("P1"), 3, 9.0, 9.0}); // other product, same line number
    grades.AddAggregate(QStringLiteral("TOTAL_ACRESCIMO"), QStringLiteral("sum(QUANTIDADE * VALOR_ACRESCIMO)"));
    grades.SetAggregatesActive(true);
    grades.SetIndexFieldNames(QStringLiteral("PEDIDO;SEQUENCIA;PRODUTO"));

    const QString link = QStringLiteral("PEDIDO;SEQUENCIA;PRODUTO");
    // Linked on all three fields, with the same names on both sides, the detail shows only grades
    // that match the current item.
    grades.SetMasterSource(&items, link, link);
    items.First();
    EXPECT_EQ(Codes(grades, QStringLiteral("GRADE")), QList<int>({1, 2}));
    // Aggregates cover only the visible detail: 2 × 1.5 + 3 × 2 = 9 for item P1.
    EXPECT_DOUBLE_EQ(grades.AggregateValue(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 9.0);

    items.Next();
    // Item (10, 2, P2) matches only grade 1, whose 4 × 0 gives 0. The (10, 2, P1) row differs in
    // PRODUTO.
    EXPECT_EQ(Codes(grades, QStringLiteral("GRADE")), QList<int>({1}));
    EXPECT_DOUBLE_EQ(grades.AggregateValue(QStringLiteral("TOTAL_ACRESCIMO")).toDouble(), 0.0);

    // A new detail record takes the master's key.
    grades.Append();
    grades.FieldByName(QStringLiteral("GRADE"))->SetAsInteger(2);
    grades.Post();
    EXPECT_EQ(grades.FieldByName(QStringLiteral("PRODUTO"))->AsString(), QStringLiteral("P2"));
    EXPECT_EQ(grades.FieldByName(QStringLiteral("SEQUENCIA"))->AsInteger(), 2);
    // The one existing detail plus the new record.
    EXPECT_EQ(grades.RecordCount(), 2);

    // Walking the master with controls off still moves the detail.
    items.DisableControls();
    items.First();
    EXPECT_EQ(grades.RecordCount(), 2);
    EXPECT_EQ(grades.FieldByName(QStringLiteral("PRODUTO"))->AsString(), QStringLiteral("P1"));
    items.EnableControls();

    items.EmptyDataSet();
    EXPECT_TRUE(grades.IsEmpty()) << "no master record, no details";
    grades.SetMasterSource(nullptr, QString());
    // Unlinked, the 4 original grades plus the appended one show, making 5.
    EXPECT_EQ(grades.RecordCount(), 5);
    // An unknown link field throws.
    EXPECT_THROW(grades.SetMasterSource(&items, QStringLiteral("NADA")), TDataSetError);
}

TEST(MemTable, MasterDestroyed_DetailShowsEverything)
{
    auto master = MakeProducts();
    auto detail = MakeProducts();
    // Linked on CODIGO to the master's current code 1, the detail shows one record.
    detail->SetMasterSource(master.get(), QStringLiteral("CODIGO"));
    ASSERT_EQ(detail->RecordCount(), 1);
    // Destroying the master must not leave the detail bound to it. After this, the detail reaches
    // all 6 records.
    master.reset();
    detail->First();
    detail->SetFiltered(false);
    EXPECT_EQ(detail->RecordCount(), 6);
}

TEST(MemTable, Batch_SendsOneResetAndSortsAtTheEnd)
{
    TMemTable table;
    table.AddField(QStringLiteral("N"), TFieldType::Integer);
    table.CreateDataSet();
    // Sorted descending, so a correct final sort puts 100 first.
    table.SetIndexFieldNames(QStringLiteral("N:D"));
    QSignalSpy aboutToReset(&table, &TMemTable::rowsAboutToReset);
    QSignalSpy reset(&table, &TMemTable::rowsReset);
    QSignalSpy inserted(&table, &TMemTable::rowInserted);

    // Inside a batch, appends are neither announced nor reset. EndBatch sends one reset pair and
    // no per-row inserts.
    table.BeginBatch();
    for (int n = 1; n <= 100; ++n)
        table.AppendRecord({n});
    EXPECT_EQ(reset.count(), 0);
    table.EndBatch();

    EXPECT_EQ(aboutToReset.count(), 1);
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(inserted.count(), 0);
    table.First();
    EXPECT_EQ(table.FieldByName(QStringLiteral("N"))->AsInteger(), 100);
    EXPECT_EQ(table.RecordCount(), 100);

    // Outside a batch every posted record is announced at its sorted place, after the
    // records with the same key.
    QSignalSpy aboutToInsert(&table, &TMemTable::rowAboutToBeInserted);
    table.AppendRecord({50});
    ASSERT_EQ(aboutToInsert.count(), 1);
    // Descending, the values 100 down to 51 fill rows 0–49 and the old 50 is on row 50, so the new
    // 50 goes after it on row 51.
    EXPECT_EQ(aboutToInsert.at(0).at(0).toInt(), 51);
    EXPECT_EQ(table.CurrentRow(), 51);
}

TEST(MemTable, ReadsDuringABatch_SeeTheSortedRecords)
{
    TMemTable table;
    table.AddField(QStringLiteral("N"), TFieldType::Integer);
    table.CreateDataSet();
    table.SetIndexFieldNames(QStringLiteral("N"));
    table.BeginBatch();
    // Reads inside the batch already see sorted order: after 3 and 1, value 1 is on row 0 and 3 is
    // on row 1.
    table.AppendRecord({3});
    table.AppendRecord({1});
    EXPECT_EQ(table.FieldByName(QStringLiteral("N"))->AsInteger(), 1) << "the posted record is current";
    EXPECT_TRUE(table.Locate(QStringLiteral("N"), 3));
    EXPECT_EQ(table.CurrentRow(), 1);
    table.AppendRecord({2});
    table.EndBatch();
    EXPECT_EQ(Codes(table, QStringLiteral("N")), QList<int>({1, 2, 3}));
}

TEST(MemTable, DisableControls_DefersNotificationsToOneReset)
{
    auto table = MakeProducts();
    QSignalSpy reset(table.get(), &TMemTable::rowsReset);
    QSignalSpy removed(table.get(), &TMemTable::rowRemoved);
    QSignalSpy current(table.get(), &TMemTable::currentChanged);
    // Disables nest, and each one needs a matching EnableControls.
    table->DisableControls();
    table->DisableControls();
    table->Last();
    table->Delete();
    table->First();
    table->EnableControls();
    EXPECT_EQ(reset.count(), 0) << "still disabled once";
    table->EnableControls();
    // On the last enable, the deferred changes become one reset, with no row removal and a single
    // currentChanged for the final row 0.
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(removed.count(), 0);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current.at(0).at(0).toInt(), 0);
}

TEST(MemTable, Events_RunAroundEditsAndPosts)
{
    TMemTable table;
    TMemField *quantidade = table.AddField(QStringLiteral("QUANTIDADE"), TFieldType::Float);
    TMemField *unitario = table.AddField(QStringLiteral("VALOR_UNITARIO"), TFieldType::Float);
    TMemField *total = table.AddField(QStringLiteral("VALOR_TOTAL"), TFieldType::Float);
    table.CreateDataSet();
    // Either input recomputes the total on every change, so Post sees 3 × 2.5 = 7.5, then 4 × 2.5
    // = 10.
    const auto recompute = [total, quantidade, unitario](TMemField &) {
        total->SetAsFloat(quantidade->AsFloat() * unitario->AsFloat());
    };
    quantidade->SetOnChange(recompute);
    unitario->SetOnChange(recompute);
    QList<double> posted;
    QList<double> beforeEdit;
    table.SetAfterPost([&posted, total](TMemTable &) { posted << total->AsFloat(); });
    // BeforeEdit runs for Edit but not for Append, so one value is logged.
    table.SetBeforeEdit([&beforeEdit, quantidade](TMemTable &) { beforeEdit << quantidade->AsFloat(); });

    table.Append();
    quantidade->SetAsFloat(3);
    unitario->SetAsFloat(2.5);
    table.Post();
    table.Edit();
    quantidade->SetAsFloat(4);
    table.Post();

    EXPECT_EQ(posted, QList<double>({7.5, 10.0}));
    EXPECT_EQ(beforeEdit, QList<double>({3.0})) << "before the edit the record still has its old value";
}

TEST(MemTable, AfterScroll_RunsWhenTheCursorMoves)
{
    auto table = MakeProducts();
    QList<int> rows;
    // AfterScroll logs only real moves: Next to row 1, Last to row 5, and the Locate of 12 back to
    // row 1.
    table->SetAfterScroll([&rows](TMemTable &t) { rows << t.CurrentRow(); });
    table->Next();
    table->Last();
    table->Next(); // already last: no move
    table->Locate(QStringLiteral("CODIGO"), 12);
    EXPECT_EQ(rows, QList<int>({1, 5, 1}));
}

TEST(MemTable, TextSort_IgnoresCaseAndAccentsInBothSortAndInsert)
{
    TMemTable table;
    TMemField *nome = table.AddField(QStringLiteral("NOME"), TFieldType::String, 20);
    table.CreateDataSet();
    for (const char *name : {"Bola", "Água", "abacaxi", "Ávila", "Zebra", "ÓCULOS", "oca"})
        table.AppendRecord({QString::fromUtf8(name)});
    // The full sort runs over the seven names above, and Álamo then tests placing a single record.
    table.SetIndexFieldNames(QStringLiteral("NOME"));
    table.AppendRecord({QStringLiteral("Álamo")}); // placed one by one, not by a full sort

    QStringList names;
    table.First();
    while (!table.Eof()) {
        names << nome->AsString();
        table.Next();
    }
    // Case and accents are ignored, so Água, Álamo and Ávila sort as plain a-words, and ÓCULOS
    // comes after oca.
    EXPECT_EQ(names.join(QLatin1Char(',')), QStringLiteral("abacaxi,Água,Álamo,Ávila,Bola,oca,ÓCULOS,Zebra"));
}
