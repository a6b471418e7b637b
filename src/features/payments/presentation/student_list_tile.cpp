/*
 * Shows one student as a button made of labels: an avatar letter, the name, and a line with phone
 * and grade. The constructor lays out the labels once; afterwards setHighlightText replaces just
 * the name's rich text. The labels let the mouse through, so the whole row acts as one button, and
 * paintEvent adds a tint behind them.
 */
#include "features/payments/presentation/student_list_tile.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"

namespace {

const QString gradePrefix = QStringLiteral("الصف ");

// The start of the line in the program's direction, whatever the script of the text.
Qt::Alignment leading()
{
    // AlignAbsolute stops Qt from mirroring left and right in a right-to-left layout, which would
    // undo the side chosen here.
    return (QGuiApplication::layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft)
        | Qt::AlignAbsolute | Qt::AlignVCenter;
}

// Takes finished HTML and does not escape it, so plain text has to be escaped by the caller.
QString semiBold(const QString &html)
{
    return QStringLiteral("<span style=\"font-weight:600\">") + html + QStringLiteral("</span>");
}

} // namespace

StudentListTile::StudentListTile(Student student, QWidget *parent)
    : QAbstractButton(parent)
    , m_student(std::move(student))
{
    setObjectName(QStringLiteral("studentTile"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_student.name);

    auto *avatar = new QLabel(m_student.name.isEmpty() ? QStringLiteral("?") : m_student.name.left(1));
    avatar->setObjectName(QStringLiteral("studentTileAvatar"));
    avatar->setAlignment(Qt::AlignCenter);
    avatar->setFixedSize(40, 40);
    const ToneColors blue = ToneColors::of(Tone::blue);
    avatar->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:20px; font-weight:600;")
                              .arg(blue.tint.name(), blue.deep.name()));

    m_name = new QLabel;
    m_name->setObjectName(QStringLiteral("studentTileName"));
    m_name->setTextFormat(Qt::RichText);
    m_name->setAlignment(leading());
    // Needs m_name to exist. The empty text gives the name without a mark.
    setHighlightText(QString());

    // One line: the phone, then the grade without its "الصف ".
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("studentTileDetails"));
    auto *detailsRow = new QHBoxLayout(details);
    detailsRow->setContentsMargins(0, 0, 0, 0);
    detailsRow->setSpacing(4);
    const QColor muted = ToneColors::of(Tone::grey).strong;
    if (!m_student.phone.isEmpty()) {
        auto *phone = new QLabel(QStringLiteral("☎ ") + m_student.phone);
        StyleRole::set(phone, StyleRole::mutedText);
        detailsRow->addWidget(phone);
        detailsRow->addSpacing(10);
    }
    if (!m_student.stage.isEmpty()) {
        QString stage = m_student.stage;
        // Cut at the start alone, so a stage with the prefix further in is shown whole.
        if (stage.startsWith(gradePrefix))
            stage.remove(0, gradePrefix.size());
        auto *school = new QLabel;
        school->setPixmap(AppIcons::pixmap(AppIcon::school, 14, muted, devicePixelRatioF()));
        detailsRow->addWidget(school);
        auto *grade = new QLabel(stage);
        StyleRole::set(grade, StyleRole::mutedText);
        // The grade's own width is ignored, so a long one is cut off instead of widening the tile.
        grade->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        grade->setAlignment(leading());
        grade->setMinimumWidth(0);
        detailsRow->addWidget(grade, 1);
    } else {
        // Takes the place of the grade's stretch, so that the phone stays at the start of the
        // line.
        detailsRow->addStretch(1);
    }
    auto *arrow = new QLabel;
    // One icon serves both directions: a quarter turn clockwise for right-to-left,
    // counter-clockwise otherwise.
    arrow->setPixmap(
        AppIcons::pixmap(AppIcon::expandMore, 18, ToneColors::of(Tone::grey).strong, devicePixelRatioF())
            .transformed(QTransform().rotate(layoutDirection() == Qt::RightToLeft ? 90 : -90)));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(details);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    row->addWidget(avatar);
    row->addLayout(texts, 1);
    row->addWidget(arrow);
    // Comes last because it reaches just the labels that are already children of the tile, those
    // inside `details` included.
    for (QLabel *label : findChildren<QLabel *>())
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StudentListTile::setHighlightText(const QString &highlightText)
{
    m_name->setText(_buildHighlightedText(m_student.name, highlightText));
}

// For "Mona Ali" and "ali" the match is at 5: "Mona " stays plain, "Ali" is marked and nothing
// follows. The name is cut before the parts are escaped, so an "&" turning into "&amp;" cannot
// shift the positions. Without a match, as when a phone number was searched, the name is unmarked.
QString StudentListTile::_buildHighlightedText(const QString &name, const QString &searchText)
{
    // An empty text would be found at 0, so it is treated as no match.
    const qsizetype at = searchText.isEmpty() ? -1 : name.toLower().indexOf(searchText.toLower());
    if (at < 0)
        return semiBold(name.toHtmlEscaped());
    const QString match = QStringLiteral("<span style=\"color:#000000; background-color:#FFF59D\">")
        + name.mid(at, searchText.size()).toHtmlEscaped() + QStringLiteral("</span>");
    return semiBold(name.left(at).toHtmlEscaped() + match + name.mid(at + searchText.size()).toHtmlEscaped());
}

// Relies on the row layout that the constructor installs.
QSize StudentListTile::sizeHint() const
{
    return layout()->sizeHint();
}

// Paints just the tint, as the labels draw themselves. The focus counts like the mouse, so
// keyboard users see where they are.
void StudentListTile::paintEvent(QPaintEvent *)
{
    if (!underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor hover = palette().color(QPalette::Highlight);
    hover.setAlpha(28);
    painter.setPen(Qt::NoPen);
    painter.setBrush(hover);
    painter.drawRoundedRect(rect().adjusted(2, 1, -2, -1), 8, 8);
}
