/*
 * Paints a round student picture of fixed size, twice the radius each way. The constructor settles
 * its form: an address that is not blank goes to fetch(), otherwise a letter is stored for
 * paintEvent(). A local file is read at once, while an http or https photo arrives later and asks
 * for a repaint; until then the blue disc stands alone.
 */
#include "features/students/presentation/details/student_avatar.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrl>

#include "features/students/presentation/widgets/roster_style.h"

StudentAvatar::StudentAvatar(
    const QString &name, const std::optional<QString> &imageUrl, int radius, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("studentAvatar"));
    setFixedSize(sizeHint());
    // An address made only of spaces counts as none, so the letter is used.
    m_hasPhotoAddress = imageUrl && !imageUrl->trimmed().isEmpty();
    if (m_hasPhotoAddress)
        fetch(imageUrl->trimmed());
    else
        m_initial = name.isEmpty() ? QStringLiteral("?") : name.left(1);
}

QSize StudentAvatar::sizeHint() const
{
    return { 2 * m_radius, 2 * m_radius };
}

void StudentAvatar::fetch(const QString &address)
{
    const QUrl url = QUrl::fromUserInput(address);
    if (url.isLocalFile()) {
        // Runs within the constructor, before the first paint, so no update() is needed.
        m_photo.load(url.toLocalFile());
        return;
    }
    if (url.scheme() != QStringLiteral("http") && url.scheme() != QStringLiteral("https"))
        return;
    m_network = new QNetworkAccessManager(this);
    QNetworkReply *reply = m_network->get(QNetworkRequest(url));
    // With the avatar as context, the handler is dropped if the avatar is destroyed before the
    // reply ends.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() == QNetworkReply::NoError && m_photo.loadFromData(reply->readAll()))
            update();
    });
}

void StudentAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF circle(0, 0, 2 * m_radius, 2 * m_radius);
    painter.setPen(Qt::NoPen);
    painter.setBrush(RosterStyle::blue);
    painter.drawEllipse(circle);
    if (!m_photo.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        // Keeps the photo's corners from painting outside the disc.
        painter.setClipPath(clip);
        painter.drawImage(circle,
            m_photo.scaled(circle.size().toSize() * devicePixelRatioF(), Qt::KeepAspectRatioByExpanding,
                Qt::SmoothTransformation));
        return;
    }
    QFont font = painter.font();
    font.setBold(true);
    // The letter grows with the disc: a radius of 32 gives 24 pixels.
    font.setPixelSize(qRound(m_radius * 0.75));
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(circle, Qt::AlignCenter, m_initial);
}
