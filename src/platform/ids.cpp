#include "platform/ids.h"

#include <QRandomGenerator>
#include <QUuid>

QString Ids::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

QString Ids::initialPassword()
{
    static constexpr QStringView alphabet = u"ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnpqrstuvwxyz23456789";
    constexpr int length = 6;
    // system() draws from the operating system's entropy source, never from a seeded generator.
    QRandomGenerator *random = QRandomGenerator::system();
    QString password;
    password.reserve(length);
    for (int i = 0; i < length; ++i)
        password.append(alphabet.at(random->bounded(int(alphabet.size()))));
    return password;
}
