/*
 * Checks the picture and data-source helpers: a QImage goes through StreamToBase64 to JPEG bytes
 * and back through Base64ToStream, either into a QImage or into a blob field of a TMemTable.
 * TQVRSystem::RandomDataSource builds named models under a QObject owner. The picture cases check
 * size and colours after the round trip, and that blank or broken input leaves the target as it
 * was. The field cases run once per blob kind through a parameterised fixture.
 */
#include "DataSetModel.h"
#include "MemField.h"
#include "MemTable.h"
#include "QVRIOUtils.h"
#include "QVRSystem.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>

#include <cstdlib>

namespace {

// Left half red, right half blue: colours a lossy encoding must still keep apart.
QImage twoColourPicture()
{
    // Format_RGB32 starts with uninitialised pixels, so both halves are painted to give every
    // pixel a known colour.
    QImage image(40, 24, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(0, 0, 20, 24, QColor(220, 20, 20));
    painter.fillRect(20, 0, 20, 24, QColor(20, 20, 220));
    return image;
}

bool near(QRgb actual, QColor expected)
{
    // A JPEG decode shifts channel values, so each of red, green and blue may be off by up to 24.
    // The red and blue used here differ by 200 on two channels, so swapped halves would still
    // fail.
    const int tolerance = 24;
    return std::abs(qRed(actual) - expected.red()) <= tolerance
        && std::abs(qGreen(actual) - expected.green()) <= tolerance
        && std::abs(qBlue(actual) - expected.blue()) <= tolerance;
}

const QList<QByteArray> &blankTexts()
{
    // A null array, plain spaces, and mixed whitespace: each must count as no data.
    static const QList<QByteArray> texts{QByteArray(), QByteArray("   "), QByteArray(" \t\r\n ")};
    return texts;
}

} // namespace

TEST(IOUtilsPicture, PictureRoundTrip_ComesBackAsJpegWithItsSizeAndColours)
{
    const QByteArray bytes = TQVRIOUtils::StreamToBase64(twoColourPicture());
    // Despite the name, the result is raw JPEG bytes, which begin with the FF D8 FF start marker,
    // not Base64 text.
    ASSERT_TRUE(bytes.startsWith("\xFF\xD8\xFF")) << "not a JPEG stream";

    QImage loaded;
    ASSERT_TRUE(TQVRIOUtils::Base64ToStream(bytes, loaded));
    EXPECT_EQ(loaded.size(), QSize(40, 24));
    // Sampled well inside each half, at x 5 and x 34 of 40, to keep clear of the blurred edge at x
    // 20.
    EXPECT_TRUE(near(loaded.pixel(5, 12), QColor(220, 20, 20)));
    EXPECT_TRUE(near(loaded.pixel(34, 12), QColor(20, 20, 220)));
}

TEST(IOUtilsPicture, PictureWithTransparency_IsStillEncoded)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    // Half-transparent pixels: the encoder must still accept an alpha format, even though JPEG
    // keeps no alpha.
    image.fill(QColor(0, 200, 0, 128));

    QImage loaded;
    ASSERT_TRUE(TQVRIOUtils::Base64ToStream(TQVRIOUtils::StreamToBase64(image), loaded));
    EXPECT_EQ(loaded.size(), QSize(16, 16));
}

TEST(IOUtilsPicture, NullPicture_GivesNoBytes)
{
    EXPECT_TRUE(TQVRIOUtils::StreamToBase64(QImage()).isEmpty());
}

TEST(IOUtilsPicture, BlankData_LeavesPictureUntouched)
{
    const QImage original = twoColourPicture();
    for (const QByteArray &blank : blankTexts()) {
        // A fresh copy per case, so a change made by one call can't hide behind the next.
        QImage picture = original;
        EXPECT_FALSE(TQVRIOUtils::Base64ToStream(blank, picture)) << blank.toHex().constData();
        EXPECT_EQ(picture, original);
        EXPECT_FALSE(TQVRIOUtils::Base64ToStream(QString::fromLatin1(blank), picture));
        EXPECT_EQ(picture, original);
    }
}

TEST(IOUtilsPicture, BytesThatAreNoPicture_LeavePictureAsItWas)
{
    const QImage original = twoColourPicture();
    // Only the first 8 bytes of a real JPEG: a valid start with no image after it.
    QByteArray truncatedJpeg = TQVRIOUtils::StreamToBase64(original).left(8);
    for (const QByteArray &data : {QByteArray("não é uma imagem"), QByteArray("\x00\x01\x02", 3), truncatedJpeg}) {
        QImage picture = original;
        EXPECT_FALSE(TQVRIOUtils::Base64ToStream(data, picture)) << data.toHex().constData();
        EXPECT_EQ(picture, original);
    }
}

TEST(IOUtilsPicture, TextForm_TakesEachCharacterAsOneByte)
{
    // JPEG bytes above 127 survive only a one-byte-per-character conversion.
    const QByteArray bytes = TQVRIOUtils::StreamToBase64(twoColourPicture());
    QImage loaded;
    // fromLatin1 maps each byte 0–255 to one character, so the QString overload can turn them back
    // without loss.
    ASSERT_TRUE(TQVRIOUtils::Base64ToStream(QString::fromLatin1(bytes), loaded));
    EXPECT_EQ(loaded.size(), QSize(40, 24));
    EXPECT_TRUE(near(loaded.pixel(34, 12), QColor(20, 20, 220)));
}

class IOUtilsField : public ::testing::TestWithParam<TFieldType>
{
protected:
    // CONTEUDO gets the kind under test. The one record starts with known bytes and is left in
    // Edit so the helper can write to the field.
    void SetUp() override
    {
        table.AddField(QStringLiteral("CODIGO"), TFieldType::Integer);
        field = table.AddField(QStringLiteral("CONTEUDO"), GetParam());
        table.CreateDataSet();
        table.AppendRecord({1, QByteArray("anterior")});
        table.First();
        table.Edit();
    }

    TMemTable table;
    TMemField *field = nullptr;
};

TEST_P(IOUtilsField, Data_BecomesTheFieldContent)
{
    const QByteArray bytes = TQVRIOUtils::StreamToBase64(twoColourPicture());
    TQVRIOUtils::Base64ToStream(bytes, field);
    table.Post();

    // The field keeps the encoded bytes unchanged, and they still decode as a picture.
    EXPECT_EQ(table.ValueAt(0, QStringLiteral("CONTEUDO")).toByteArray(), bytes);
    QImage loaded;
    EXPECT_TRUE(TQVRIOUtils::Base64ToStream(field->AsBytes(), loaded));
}

TEST_P(IOUtilsField, BlankData_LeavesFieldUntouched)
{
    for (const QByteArray &blank : blankTexts()) {
        TQVRIOUtils::Base64ToStream(blank, field);
        EXPECT_EQ(field->AsBytes(), QByteArray("anterior")) << blank.toHex().constData();
    }
    table.Post();
    EXPECT_EQ(table.ValueAt(0, QStringLiteral("CONTEUDO")).toByteArray(), QByteArray("anterior"));
}

INSTANTIATE_TEST_SUITE_P(BlobKinds, IOUtilsField, ::testing::Values(TFieldType::Graphic, TFieldType::Blob),
                         [](const ::testing::TestParamInfo<TFieldType> &info) {
                             // Gives each instantiation a readable name in the test output.
                             return info.param == TFieldType::Graphic ? "Graphic" : "Blob";
                         });

TEST(IOUtilsDataSource, RandomDataSource_IsNamedAndOwnedByItsOwner)
{
    auto *owner = new QObject;
    QPointer<TDataSetModel> first = TQVRSystem::RandomDataSource(owner);
    QPointer<TDataSetModel> second = TQVRSystem::RandomDataSource(owner);

    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(first->parent(), owner);
    // The expected name is RCN, then one to nine digits, then _Ds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^RCN\\d{1,9}_Ds$")).match(first->objectName()).hasMatch())
        << first->objectName().toStdString();
    // Two calls with the same owner give two distinct models.
    EXPECT_NE(first.data(), second.data());
    EXPECT_EQ(first->DataSet(), nullptr);

    // Deleting the owner also deletes both models, which QPointer observes as null.
    delete owner;
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
}

TEST(IOUtilsDataSource, RandomDataSourceWithoutOwner_BelongsToTheCaller)
{
    // With no owner, nothing else deletes the model, so unique_ptr takes it.
    std::unique_ptr<TDataSetModel> source(TQVRSystem::RandomDataSource(nullptr));
    EXPECT_EQ(source->parent(), nullptr);
    EXPECT_TRUE(source->objectName().endsWith(QStringLiteral("_Ds")));
}
