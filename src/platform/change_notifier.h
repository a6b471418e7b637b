#pragma once

#include <QObject>

// A source of change notifications for the views that show it; listeners connect to changed().
class ChangeNotifier : public QObject
{
    Q_OBJECT
public:
    explicit ChangeNotifier(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

signals:
    void changed();

protected:
    void notifyListeners() { emit changed(); }
};
