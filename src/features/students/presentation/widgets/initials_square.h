#pragma once

#include <QLabel>

// A rounded square on a blue gradient showing a name's first two characters in white bold, or the
// whole name when it is that short.
class InitialsSquare final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InitialsSquare)
public:
    static constexpr int side = 44;

    explicit InitialsSquare(QWidget *parent = nullptr);

    void setName(const QString &name);
    // The first two characters, or the whole name; a letter written as two code units stays whole.
    static QString initialsOf(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
};
