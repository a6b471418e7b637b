#pragma once

#include <QWidget>

class QLabel;
class QToolButton;

// The statement's pinned teal band: the back arrow, the title, the export and share actions and
// the student's name. It shrinks from its full height to a toolbar as the page scrolls.
class StatementHeader final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatementHeader)
public:
    static constexpr int expandedHeight = 200;
    static constexpr int collapsedHeight = 64;

    explicit StatementHeader(const QString &studentName, QWidget *parent = nullptr);

    QToolButton *backButton() const { return m_back; }
    QToolButton *exportButton() const { return m_export; }
    QToolButton *shareButton() const { return m_share; }
    // Texts and arrow of the language now chosen.
    void retranslate();
    // `offset` pixels scrolled: the band loses as many, down to its toolbar.
    void setScrolled(int offset);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_back;
    QToolButton *m_export;
    QToolButton *m_share;
    QLabel *m_title;
    QLabel *m_name;
};
