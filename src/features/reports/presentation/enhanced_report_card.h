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
// casts a shadow in its colour. A change of look (selection, hover) fades over `transitionMs`. A
// click anywhere on it is reported as tapped.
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

    static constexpr int transitionMs = 150;

    explicit EnhancedReportCard(Look look, QWidget *parent = nullptr);

    // Takes a new look; what shows changes over the transition.
    void setLook(Look look);
    const Look &look() const { return m_look; }
    bool isSelected() const { return m_look.isSelected; }
    bool isHovered() const { return m_isHovered; }
    // The badge's text; empty when it shows none.
    QString badgeText() const;
    // Runs while the look changes.
    const QVariantAnimation &transition() const { return m_transition; }

signals:
    void tapped();

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the look draws; between two looks each part is mixed.
    struct Face
    {
        QColor background;
        QColor border;
        qreal borderWidth;
        QColor shadow;
    };

    Face faceFor(const Look &look, bool hovered) const;
    void changeLook();
    void showFace(const Face &face);
    void fillContent();
    void elide();

    Look m_look;
    bool m_isHovered = false;
    Face m_shown;
    Face m_from;
    Face m_to;
    QVariantAnimation m_transition;
    ElidedLabel *m_title;
    QLabel *m_description;
    QLabel *m_badge;
    QLabel *m_check;
    QLabel *m_icon;
};
