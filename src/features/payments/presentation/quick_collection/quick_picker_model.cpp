/*
 * Supplies a list of students to a Qt view and paints each row by hand. The model holds the list
 * and swaps it as a whole through a reset. The delegate takes the Student behind an index straight
 * from that model, not through roles, so the two have to be used together. Positions in a row are
 * computed from its rectangle and the layout direction: the avatar at the leading end, the button
 * at the trailing end, the texts in what remains.
 */
#include "features/payments/presentation/quick_collection/quick_picker_model.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"

// The list changes between the two reset calls, so that views drop their indexes into the old rows
// before reading the new ones. A reset also clears a view's current row, so the keyboard position
// does not survive a new list.
void QuickPickerModel::setStudents(QList<Student> students)
{
    beginResetModel();
    m_students = std::move(students);
    endResetModel();
}

int QuickPickerModel::rowCount(const QModelIndex &parent) const
{
    // Qt asks for the children of a row through a valid parent; a flat list has to answer 0 there.
    return parent.isValid() ? 0 : int(m_students.size());
}

QVariant QuickPickerModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_students.size())
        return {};
    const Student &student = m_students.at(index.row());
    // paint() takes nothing from here: these roles serve the view's tooltips, accessibility and
    // search by typing.
    switch (role) {
    case Qt::DisplayRole:
        return student.name;
    case Qt::ToolTipRole:
    case Qt::AccessibleDescriptionRole:
        return student.stage + QStringLiteral(" • 📱 ") + student.phone;
    default:
        return {};
    }
}

QSize QuickPickerDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    return { option.rect.width(), rowHeight };
}

// Plain arithmetic on the row, as the button is only painted and is no widget. In a row spanning x
// 0 to 499 and y 0 to 67 it starts at y 33 - 17 = 16, and at x 16 right-to-left or 499 - 16 - 76 =
// 407 left-to-right.
QRect QuickPickerDelegate::chooseButtonRect(const QRect &row, Qt::LayoutDirection direction)
{
    const QSize size(76, 34);
    const int y = row.center().y() - size.height() / 2;
    const int x = direction == Qt::RightToLeft ? row.left() + 16 : row.right() - 16 - size.width();
    return { QPoint(x, y), size };
}

void QuickPickerDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast gives null for a proxy or another model class, and the row then stays unpainted.
    const auto *model = qobject_cast<const QuickPickerModel *>(index.model());
    if (!model)
        return;
    const Student &student = model->student(index.row());
    const AppTheme &theme = ThemeManager::instance().theme();
    const ToneColors blue = ToneColors::of(Tone::blue);
    const bool rtl = option.direction == Qt::RightToLeft;
    const QRect row = option.rect;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The row the keyboard is on looks hovered, and has the focus ring's colour round it.
    const bool keyboardOn = option.state & QStyle::State_HasFocus;
    if ((option.state & QStyle::State_MouseOver) || keyboardOn)
        painter->fillRect(row, blue.tint);
    if (keyboardOn) {
        // The pen straddles its path, so the inset of 2 keeps the 2-pixel ring within the row.
        painter->setPen(QPen(theme.components.accent, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(row).adjusted(2, 2, -2, -2), 8, 8);
    }
    // The thin divider under every row.
    painter->setPen(QPen(theme.components.line, 1));
    painter->drawLine(row.bottomLeft() + QPoint(16, 0), row.bottomRight() - QPoint(16, 0));

    const int avatarSize = 42;
    const QRect avatar(rtl ? row.right() - 16 - avatarSize : row.left() + 16,
        row.center().y() - avatarSize / 2, avatarSize, avatarSize);
    painter->setPen(Qt::NoPen);
    painter->setBrush(blue.tint);
    painter->drawEllipse(avatar);
    QFont font = option.font;
    font.setBold(true);
    font.setPixelSize(17);
    painter->setFont(font);
    painter->setPen(blue.deep);
    // A student without a name gets a question mark.
    painter->drawText(
        avatar, Qt::AlignCenter, student.name.isEmpty() ? QStringLiteral("?") : student.name.left(1));

    const QRect button = chooseButtonRect(row, option.direction);
    QPainterPath pill;
    pill.addRoundedRect(QRectF(button), 8, 8);
    painter->fillPath(pill, blue.filled);
    font.setPixelSize(14);
    painter->setFont(font);
    painter->setPen(blue.onFilled);
    painter->drawText(button, Qt::AlignCenter, chooseText);

    // The texts fill the gap between avatar and button, 12 pixels clear of both. In a 500-pixel
    // row from x 0, left-to-right gives 69 to 395 and right-to-left 103 to 429, so 326 pixels
    // either way.
    const int textStart = rtl ? button.right() + 12 : avatar.right() + 12;
    const int textEnd = rtl ? avatar.left() - 12 : button.left() - 12;
    const QRect texts(textStart, row.top() + 10, textEnd - textStart, row.height() - 20);
    // The painter mirrors a leading alignment in a right-to-left view.
    const Qt::Alignment align = Qt::AlignLeading | Qt::AlignVCenter;
    font.setPixelSize(15);
    painter->setFont(font);
    painter->setPen(theme.components.text);
    const QRect nameRect(texts.left(), texts.top(), texts.width(), texts.height() / 2);
    painter->drawText(
        nameRect, align, painter->fontMetrics().elidedText(student.name, Qt::ElideRight, nameRect.width()));

    font.setBold(false);
    font.setPixelSize(13);
    painter->setFont(font);
    const QRect detailRect(texts.left(), texts.top() + texts.height() / 2, texts.width(), texts.height() / 2);
    const QString stage = student.stage;
    const QString rest = QStringLiteral(" • 📱 ") + student.phone;
    // Measured after the 13-pixel font is set, since fontMetrics() follows the painter's current
    // font. The grade is drawn unshortened and the phone part is elided into the rest: of 326
    // pixels, a grade 80 wide leaves 246.
    const int stageWidth = painter->fontMetrics().horizontalAdvance(stage);
    const QRect stageRect = rtl
        ? QRect(detailRect.right() - stageWidth, detailRect.top(), stageWidth, detailRect.height())
        : QRect(detailRect.left(), detailRect.top(), stageWidth, detailRect.height());
    painter->setPen(theme.colorScheme.primary);
    painter->drawText(stageRect, align, stage);
    const QRect restRect = rtl
        ? QRect(detailRect.left(), detailRect.top(), detailRect.width() - stageWidth, detailRect.height())
        : QRect(
            stageRect.right() + 1, detailRect.top(), detailRect.width() - stageWidth, detailRect.height());
    painter->setPen(ToneColors::of(Tone::grey).strong);
    painter->drawText(
        restRect, align, painter->fontMetrics().elidedText(rest, Qt::ElideRight, restRect.width()));
    painter->restore();
}
