#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

// A QR code drawn on white with a quiet zone of four modules: the three finder patterns in a given
// colour, every other dark module near-black, scaled to a side given in design units. A payload
// too long for any QR code leaves the white square empty.
class QrView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QrView)
public:
    static constexpr int quietZoneModules = 4;

    QrView(const QString &payload, qreal designSize, const QColor &finderColor = QColor(0x1A1A1A),
        QWidget *parent = nullptr);

    QString payload() const { return m_payload; }
    void setPayload(const QString &payload);
    void setFinderColor(const QColor &color);
    // The modules across the code itself, quiet zone left out; 0 when nothing could be encoded.
    int moduleCount() const { return m_modules.width(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void encode();

    QString m_payload;
    qreal m_designSize;
    QColor m_finderColor;
    // One pixel per module: black where the module is dark.
    QImage m_modules;
};
