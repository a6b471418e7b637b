#include "platform/ids.h"

#include <QUuid>

QString Ids::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}
