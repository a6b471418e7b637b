/*
 * Lays a widget over the whole window, dims it and holds the content at the bottom. The open
 * function shows, raises and focuses it, so that Escape reaches keyPressEvent. An event filter on
 * the window calls place again at each resize. Escape or a press outside the content emits
 * dismissed and then calls close, which emits closed and leaves the deletion to WA_DeleteOnClose.
 */
#include "shared/widgets/bottom_sheet.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>

namespace {

constexpr int kMaxWidth = 640;

} // namespace

BottomSheet *BottomSheet::open(QWidget *anchor, QWidget *content, qreal heightFactor, int topRadius)
{
    auto *sheet = new BottomSheet(anchor->window(), content, heightFactor, topRadius);
    sheet->show();
    sheet->raise();
    sheet->setFocus();
    return sheet;
}

BottomSheet::BottomSheet(QWidget *window, QWidget *content, qreal heightFactor, int topRadius)
    : QWidget(window)
    , m_window(window)
    , m_content(content)
    , m_heightFactor(heightFactor)
    , m_topRadius(topRadius)
{
    setObjectName(QStringLiteral("bottomSheet"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
    // It takes the focus as it opens: a screen reader names it by its content's title, as it
    // names a dialog by its own.
    setAccessibleName(content->windowTitle());
    // The content now belongs to the sheet and is deleted with it.
    content->setParent(this);
    window->installEventFilter(this);
    place();
}

QRect BottomSheet::sheetGeometry() const
{
    // In a 1000 by 800 window a factor of 0.5 gives 640 by 400 at (180, 400); a window 500 wide is
    // filled from side to side.
    const int height = qRound(this->height() * m_heightFactor);
    const int width = qMin(this->width(), kMaxWidth);
    return QRect((this->width() - width) / 2, this->height() - height, width, height);
}

void BottomSheet::place()
{
    if (m_window)
        setGeometry(m_window->rect());
    // Read after setGeometry, because it is worked out from the sheet's own new size.
    const QRect sheet = sheetGeometry();
    m_content->setGeometry(sheet);
    // The top corners are cut round; the content paints its own background.
    QPainterPath shape;
    // The shape is one radius taller than the content, so its lower round corners fall below the
    // edge and the bottom stays square.
    shape.addRoundedRect(QRectF(0, 0, sheet.width(), sheet.height() + m_topRadius), m_topRadius, m_topRadius);
    m_content->setMask(QRegion(shape.toFillPolygon().toPolygon()));
}

void BottomSheet::close()
{
    // A receiver of dismissed may itself call close; the second call then stops here and closed is
    // emitted once.
    if (m_closing)
        return;
    m_closing = true;
    if (m_window)
        m_window->removeEventFilter(this);
    emit closed();
    QWidget::close();
}

void BottomSheet::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), QColor(0, 0, 0, 138));
}

void BottomSheet::mousePressEvent(QMouseEvent *event)
{
    // Presses that the content leaves unhandled arrive here too, hence the test.
    if (!sheetGeometry().contains(event->position().toPoint())) {
        emit dismissed();
        close();
        return;
    }
    QWidget::mousePressEvent(event);
}

void BottomSheet::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        emit dismissed();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool BottomSheet::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}
