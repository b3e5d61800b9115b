#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

class TMemTable;

// How a lookup combo box is tied to a list: filled by the data layer, applied to
// the widget by the screen (the data layer has no widgets).
struct TLookupBinding {
    int Width = 0; // the box's own width in pixels, given by the screen

    TMemTable *ListSource = nullptr;
    QString KeyField;
    QString ListField; // the drop-down's fields, "A; B"
    int ListFieldIndex = 0; // the one the box shows
    QVariant KeyValue; // the chosen key; null when none
    bool HandPointCursor = false;
    int DropDownRows = 0; // 0: the widget's own
    int DropDownWidth = 0; // 0: the box's width
    QHash<QString, int> DisplayWidths; // per list field, in characters
};
