#pragma once

#include <QString>
#include <QWidget>

// The page for a location that matches no route.
class NotFoundPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NotFoundPage)
public:
    explicit NotFoundPage(const QString &location, QWidget *parent = nullptr);

signals:
    void homeRequested();
};
