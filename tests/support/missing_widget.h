#pragma once

#include <QString>
#include <QWidget>

#include <stdexcept>

// What the tests' finders throw when a widget that a test needs is not there. Google Test reports
// an exception from a test as that test's failure, with its text: the test stops there, where a
// null pointer would have crashed the whole test program a line later and lost its output.
class MissingWidget : public std::runtime_error
{
public:
    // `lookedFor` says what was wanted; `root` is where it was looked for (every window shown when
    // it is null), whose visible contents the message lists.
    MissingWidget(const QString &lookedFor, const QWidget *root);
};

// The visible widgets under `root` (every window shown when it is null) that carry an object name
// or a text, one a line, for a failure message.
QString describeShown(const QWidget *root);

// `found` when there is one; otherwise the test stops with a failure naming what was looked for.
template<typename T> T *required(T *found, const QString &lookedFor, const QWidget *root = nullptr)
{
    if (!found)
        throw MissingWidget(lookedFor, root);
    return found;
}

// The child of type T named `name` inside `in` (the first of the type when `name` is empty); the
// test stops when there is none.
template<typename T> T *requiredChild(const QWidget *in, const QString &name = {})
{
    required(in,
        QStringLiteral("a widget to look for %1 \"%2\" in")
            .arg(QLatin1String(T::staticMetaObject.className()), name));
    return required(in->findChild<T *>(name.isEmpty() ? QString() : name),
        QStringLiteral("%1 \"%2\"").arg(QLatin1String(T::staticMetaObject.className()), name), in);
}
