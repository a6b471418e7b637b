#pragma once

#include <QColor>
#include <QFrame>
#include <QIcon>
#include <QVariantAnimation>

#include <optional>

class ElidedLabel;
class QLabel;

// One kind of report to choose: its title on one line, its description on at most two (both cut
// with an ellipsis) and a badge with its last figure when there is one. Selected, it is tinted with
// a thick border in its accent colour and a check mark; hovered, a half-strength border; either
// casts a shadow in its colour. A change of look (selection, hover) moves every part of it together
// over `transitionMs`, each from what shows towards the new look and never past it. A click
// anywhere on it is reported as tapped.
class EnhancedReportCard final : public QFrame
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EnhancedReportCard)
public:
    struct Look
    {
        QString title;
        QString description;
        QIcon icon;
        QColor color;
        bool isSelected = false;
        bool isDark = false;
        // The badge's text; none shows no badge.
        std::optional<QString> lastValue;
    };

    // What a look draws; between two looks each part is mixed. The colours are opaque: a tint is
    // the accent laid over the card's surface, so a mix of two never looks stronger than either.
    struct Face
    {
        QColor background;
        QColor border;
        qreal borderWidth = 1;
        QColor shadow;
        // 0 hides the check mark, 1 shows it whole.
        qreal check = 0;
    };

    static constexpr int transitionMs = 150;
    static constexpr int cornerRadius = 14;

    explicit EnhancedReportCard(Look look, QWidget *parent = nullptr);

    // Takes a new look; what shows changes over the transition.
    void setLook(Look look);
    const Look &look() const { return m_look; }
    bool isSelected() const { return m_look.isSelected; }
    bool isHovered() const { return m_isHovered; }
    // The badge's text; empty when it shows none.
    QString badgeText() const;
    // Runs while the look changes.
    QVariantAnimation &transition() { return m_transition; }
    // What is drawn now, and what a look ends in.
    const Face &shownFace() const { return m_shown; }
    Face faceFor(const Look &look, bool hovered) const;

signals:
    void tapped();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void changeLook();
    void showFace(const Face &face);
    void fillContent();
    void elide();

    Look m_look;
    bool m_isHovered = false;
    Face m_shown;
    Face m_from;
    Face m_to;
    // How much of the check mark its picture shows; none drawn yet.
    qreal m_checkDrawn = -1;
    QVariantAnimation m_transition;
    ElidedLabel *m_title;
    QLabel *m_description;
    QLabel *m_badge;
    QLabel *m_check;
    QLabel *m_icon;
};
