#pragma once

#include <QWidget>

class QLabel;
class QPushButton;

// A line of text followed by a link, centred: "ليس لديك حساب؟ سجّل الآن".
class LinkRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkRow)
public:
    // The link is named `linkName`; the row `linkName` + "Row".
    LinkRow(const QString &text, const QString &linkText, const QString &linkName, QWidget *parent = nullptr);

    QPushButton *link() const { return m_link; }
    void setTexts(const QString &text, const QString &linkText);

    // A borderless button in the accent colour, for links that stand on their own.
    static QPushButton *makeLink(const QString &text, const QString &objectName);

private:
    QLabel *m_text;
    QPushButton *m_link;
};
