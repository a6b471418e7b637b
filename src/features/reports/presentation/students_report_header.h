#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The students report's title bar over a diagonal gradient, with its export action. It is 140
// high at the top of the page and shrinks to a 64-high bar, which stays, as the page scrolls.
class StudentsReportHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsReportHeader)
public:
    static constexpr int expandedHeight = 140;
    static constexpr int collapsedHeight = 64;

    explicit StudentsReportHeader(QWidget *parent = nullptr);

    // How far the page below has scrolled.
    void setScrolled(int offset);

signals:
    void exportClicked();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void applyTheme();

    QLabel *m_title;
    QToolButton *m_export;
};
