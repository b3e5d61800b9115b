// The operations of the common utility classes that need pictures or datasets.
#include "DataSetModel.h"
#include "MemField.h"
#include "QVRIOUtils.h"
#include "QVRSystem.h"

#include <QBuffer>
#include <QImage>

QByteArray TQVRIOUtils::StreamToBase64(const QImage &Data)
{
    // A null image yields an empty array without encoding.
    if (Data.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The result is the encoded JPEG bytes exactly as saved, and any failure to save returns an
    // empty array.
    if (!Data.save(&buffer, "JPEG"))
        return {};
    return bytes;
}

bool TQVRIOUtils::Base64ToStream(const QByteArray &Data, QImage &Picture)
{
    if (TQVRSystem::IsEmpty(Data))
        return false;
    // Decoding into a local image leaves Picture unchanged when the data cannot be read;
    // loadFromData picks the format from the bytes.
    QImage loaded;
    if (!loaded.loadFromData(Data))
        return false;
    Picture = loaded;
    return true;
}

bool TQVRIOUtils::Base64ToStream(const QString &Data, QImage &Picture)
{
    // Characters outside Latin-1 do not survive toLatin1.
    return Base64ToStream(Data.toLatin1(), Picture);
}

void TQVRIOUtils::Base64ToStream(const QByteArray &Data, TMemField *Field)
{
    // A null field or empty data leaves the field's value as it was.
    if (Field == nullptr || TQVRSystem::IsEmpty(Data))
        return;
    Field->SetAsBytes(Data);
}

TDataSetModel *TQVRSystem::RandomDataSource(QObject *AOwner)
{
    // AOwner becomes the QObject parent, and the name gets the "Ds" prefix.
    auto *source = new TDataSetModel(AOwner);
    source->setObjectName(RandomComponentName(QStringLiteral("Ds")));
    return source;
}
