#pragma once

#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

// The card every dashboard chart sits in: a title row, a gap, then the chart. Light theme: a
// white-to-pale vertical gradient; dark theme: plain slate; a thin border in both.
class ChartCard : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChartCard)
public:
    ChartCard(const QString &title, int gapBelowTitle, QWidget *parent = nullptr);

    QString title() const;

protected:
    QHBoxLayout *titleRow() const { return m_titleRow; }
    void setBody(QWidget *body);
    // Called when the theme changes; charts recolour their drawing here.
    virtual void applyTheme();
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QHBoxLayout *m_titleRow;
    QVBoxLayout *m_column;
};

// Texts that more than one chart writes.
namespace ChartText {

// The first three characters of an axis label (the whole text when it is shorter), after the
// Arabic article "ال": every day name begins with it, and "الأحد" and "الأربعاء" would both read "الأ".
QString shortLabel(const QString &text);

// A number as the backend's readers hand it over, printed the way the charts' tooltips expect:
// a whole-number type as is ("750"), a real with at least one decimal ("750.0", "999.5").
QString numberText(const QVariant &number);

} // namespace ChartText
