#pragma once

#include <QAbstractButton>
#include <QColor>

class QVariantAnimation;

enum class AppButtonType {
    primary,
    secondary,
    outlined,
    text,
    danger,
    success,
};

enum class AppButtonSize {
    small,
    medium,
    large,
};

// Where the icon stands in reading order: before the label (the usual place) or after it.
enum class IconPosition {
    left,
    right,
};

// Colours and sizes of a button in one state; what AppButton paints.
struct AppButtonLook
{
    QColor background;
    QColor foreground; // label, icon and spinner
    qreal borderWidth = 0;
    QColor borderColor;
    int height = 44;
    int paddingX = 16;
    int paddingY = 12;
    int iconSize = 18; // also the spinner's square

    // `enabled` is false for a button that nobody listens to.
    static AppButtonLook of(AppButtonType type, AppButtonSize size, bool enabled, bool hovered);

    bool operator==(const AppButtonLook &) const = default;
};

// The program's own button: six variants, three sizes, an optional icon, a loading state (a
// spinner in place of the content; clicks are refused) and a disabled state (grey, no hover).
// A screen that has nothing to do on a click disables it, the way a missing callback would. Its
// text is a button's text as Qt reads it (ButtonText): it shows what a screen reader says.
class AppButton final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppButton)
public:
    explicit AppButton(const QString &text, AppButtonType type = AppButtonType::primary,
        AppButtonSize size = AppButtonSize::medium, QWidget *parent = nullptr);

    AppButtonType type() const { return m_type; }
    void setType(AppButtonType type);
    AppButtonSize buttonSize() const { return m_size; }
    void setButtonSize(AppButtonSize size);
    IconPosition iconPosition() const { return m_iconPosition; }
    void setIconPosition(IconPosition position);
    bool isLoading() const { return m_loading; }
    void setLoading(bool loading);
    bool isFullWidth() const { return m_fullWidth; }
    void setFullWidth(bool fullWidth);
    bool isHovered() const { return m_hovered; }

    // The look of the current state, hover included (colour changes animate towards it).
    AppButtonLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void setHovered(bool hovered);
    void refreshGeometry();
    QFont labelFont() const;

    AppButtonType m_type;
    AppButtonSize m_size;
    IconPosition m_iconPosition = IconPosition::left;
    bool m_loading = false;
    bool m_fullWidth = false;
    bool m_hovered = false;
    QVariantAnimation *m_hoverFade; // 0 plain .. 1 hovered, over 150 ms
    QVariantAnimation *m_spin;
};
