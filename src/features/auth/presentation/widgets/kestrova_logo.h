#pragma once

#include <QWidget>

class QSvgRenderer;

// The product's logo image, drawn from its vector file at any size.
class KestrovaLogo final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KestrovaLogo)
public:
    explicit KestrovaLogo(int size, QWidget *parent = nullptr);

    static QString resourcePath();
    // True when the vector file was found and read.
    bool isLoaded() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Read on the first paint: a logo of a layout not shown never reads its file.
    QSvgRenderer &renderer() const;

    mutable QSvgRenderer *m_renderer = nullptr;
};

// The logo image above the product name "Kestrova": the small brand mark of narrow windows.
class CompactLogo final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CompactLogo)
public:
    explicit CompactLogo(QWidget *parent = nullptr);
};
