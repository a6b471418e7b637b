#pragma once

#include <QColor>
#include <QString>
#include <QToolButton>

// The flat arrow at the start of a page's bar that closes the page (the router's top page). It
// points back in its own reading direction and turns when that direction changes.
class BackButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BackButton)
public:
    // `page` is the page the button closes; the button is named "backButton". Without a colour
    // the arrow takes the text colour of the palette and follows the theme.
    BackButton(QWidget *page, const QColor &color = {}, const QString &toolTip = QStringLiteral("عودة"),
        QWidget *parent = nullptr);

    void setColor(const QColor &color);

protected:
    bool event(QEvent *event) override;

private:
    void drawArrow();

    QColor m_color;
};
