#pragma once

#include <QWidget>

class QVBoxLayout;

// The decorative side of the wide sign-in and sign-up screens: a diagonal blue gradient with two
// faint circles cut by its corners, and content centred on it (white texts). It holds no controls.
class BrandingPanel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BrandingPanel)
public:
    explicit BrandingPanel(QWidget *parent = nullptr);

    // Where the screen puts its content, top to bottom, centred.
    QVBoxLayout *content() const { return m_content; }

    // A white label in one of the panel's text sizes; a soft one is slightly faded.
    static QWidget *text(const QString &text, int pixelSize, int weight, bool isSoft = false);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_content;
};
