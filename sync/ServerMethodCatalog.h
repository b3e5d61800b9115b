#pragma once

#include "ServerMethod.h"

#include <QString>
#include <QStringView>

#include <vector>

// Every method of the sixteen back-office server classes, described once: the
// client classes and the generic call path read their descriptions from here.
class TServerMethodCatalog
{
public:
    static const std::vector<TServerMethod> &All();
    // The methods of one server class, in declaration order.
    static std::vector<const TServerMethod *> OfClass(QStringView serverClass);
};
