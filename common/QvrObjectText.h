#pragma once

#include <QString>

class QObject;

// A readable text form of an object tree: class, name, stored properties and
// children, laid out as
//   object Name: ClassName
//     Caption = 'Texto'#13#10'linha'
//     object Child: QObject
//     end
//   end
// Reading finds a class by name among the registered pointer meta types
// (qRegisterMetaType<T *>()); the class needs a Q_INVOKABLE constructor taking
// the parent (as QObject has).
class TQvrObjectText
{
public:
    static QString Write(const QObject *AObject);
    // A new object tree owned by the caller; nullptr when the text cannot be read.
    static QObject *Read(const QString &AText);
};
