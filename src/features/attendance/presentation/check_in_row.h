#pragma once

#include <QFrame>
#include <QString>

class QLabel;

// One student who checked in to a QR session: a round clock (late) or check mark, the name, a
// second line (the time), and an orange "متأخر" tag for a late arrival.
class CheckInRow final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckInRow)
public:
    CheckInRow(const QString &name, const QString &detail, bool late, QWidget *parent = nullptr);

    QString name() const;
    QString detail() const;
    bool isLate() const { return m_late; }

private:
    bool m_late;
    QLabel *m_name;
    QLabel *m_detail;
};
