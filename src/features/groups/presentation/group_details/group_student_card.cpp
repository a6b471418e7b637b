/*
 * Shows one enrolled student as a row and turns clicks into signals that carry the stored
 * enrollment. PaymentMark::of() first reduces the payment row to a status and two amounts, and the
 * chip, the amount text and the collect button all follow from those. The card copies the
 * enrollment and the mark and has no setter for them, so a changed payment needs a new card.
 * applyTheme() supplies the colours and the button icons, at construction and again on each theme
 * change.
 */
#include "features/groups/presentation/group_details/group_student_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/utils/form_utils.h"

// Without a row both amounts stay 0, so the card shows no amount and offers no collection. A row's
// status is copied as it is; text() and tone() treat whatever is neither paid nor partial as
// pending.
PaymentMark PaymentMark::of(const std::optional<GroupPaymentStatus> &row)
{
    PaymentMark mark;
    mark.status = QStringLiteral("pending");
    if (!row)
        return mark;
    mark.status = row->invoiceStatus;
    mark.total = row->totalAmount;
    mark.remaining = row->remaining;
    return mark;
}

QString PaymentMark::text() const
{
    if (isPaid())
        return QStringLiteral("مدفوع");
    if (status == QStringLiteral("partial"))
        return QStringLiteral("جزئي");
    return QStringLiteral("معلق");
}

// Tests the status in the same order as text(), so the words and the colour of the chip agree. A
// new status has to be added to both.
Tone PaymentMark::tone() const
{
    if (isPaid())
        return Tone::green;
    return status == QStringLiteral("partial") ? Tone::orange : Tone::red;
}

// With a total of 300 and 120 remaining, a partial payment shows the 120 and a paid one shows the
// 300. The constructor creates no label for an empty result.
QString PaymentMark::amountText() const
{
    if (total <= 0)
        return {};
    if (isPaid())
        return QStringLiteral("جنيه ") + FormUtils::fixedHalfUp(total, 0);
    return QStringLiteral("متبقي: جنيه ") + FormUtils::fixedHalfUp(remaining, 0);
}

GroupStudentCard::GroupStudentCard(
    const StudentGroupEnrollment &enrollment, const PaymentMark &mark, QWidget *parent)
    : QFrame(parent)
    , m_enrollment(enrollment)
    , m_mark(mark)
    , m_menuButton(new QToolButton)
{
    setObjectName(QStringLiteral("groupStudentCard"));
    StyleRole::set(this, StyleRole::outlinedCard);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(14, 10, 10, 10);
    row->setSpacing(12);

    const QString name = enrollment.studentName.value_or(QString());
    // A missing or empty name gives a fixed letter, so the circle is not blank.
    auto *avatar = new QLabel(name.isEmpty() ? QStringLiteral("ط") : name.left(1));
    avatar->setObjectName(QStringLiteral("studentAvatar"));
    avatar->setFixedSize(42, 42);
    avatar->setAlignment(Qt::AlignCenter);
    row->addWidget(avatar);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *nameLabel = new QLabel(enrollment.studentName ? name : QStringLiteral("طالب"));
    nameLabel->setObjectName(QStringLiteral("studentName"));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    texts->addWidget(nameLabel);
    auto *marks = new QHBoxLayout;
    marks->setSpacing(8);
    auto *chip = new QLabel(mark.text());
    chip->setObjectName(QStringLiteral("paymentMark"));
    chip->setProperty("tone", int(mark.tone()));
    marks->addWidget(chip);
    if (const QString amount = mark.amountText(); !amount.isEmpty()) {
        auto *amountLabel = new QLabel(amount);
        amountLabel->setObjectName(QStringLiteral("paymentAmount"));
        StyleRole::set(amountLabel, StyleRole::mutedText);
        marks->addWidget(amountLabel);
    }
    marks->addStretch(1);
    texts->addLayout(marks);
    row->addLayout(texts, 1);

    // For a paid fee, or one with no amount due, m_collect stays null, and applyTheme() has to
    // check for that.
    if (mark.canCollect()) {
        m_collect = new QToolButton;
        m_collect->setObjectName(QStringLiteral("quickCollectButton"));
        m_collect->setToolTip(QStringLiteral("تحصيل سريع"));
        m_collect->setAccessibleName(m_collect->toolTip());
        m_collect->setAutoRaise(true);
        m_collect->setIconSize(QSize(22, 22));
        m_collect->setCursor(Qt::PointingHandCursor);
        // The signal passes a reference into this card, so a receiver that needs the enrollment
        // after the card is gone must copy it.
        connect(m_collect, &QToolButton::clicked, this, [this] { emit collectRequested(m_enrollment); });
        row->addWidget(m_collect);
    }
    m_menuButton->setObjectName(QStringLiteral("studentMenuButton"));
    m_menuButton->setToolTip(QStringLiteral("خيارات"));
    m_menuButton->setAccessibleName(m_menuButton->toolTip());
    m_menuButton->setAutoRaise(true);
    m_menuButton->setIconSize(QSize(20, 20));
    m_menuButton->setCursor(Qt::PointingHandCursor);
    connect(m_menuButton, &QToolButton::clicked, this, &GroupStudentCard::openMenu);
    row->addWidget(m_menuButton);

    // The buttons get their icons only here, so without this call they would stay blank until the
    // theme changed.
    applyTheme();
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &GroupStudentCard::applyTheme);
}

QString GroupStudentCard::nameOf(const StudentGroupEnrollment &enrollment)
{
    return enrollment.studentName.value_or(QStringLiteral("طالب"));
}

// Builds a new menu for each click, so its icons take the colours of the current theme. m_menu is
// a QPointer and turns null when a closed menu is deleted, so the test finds only a menu that
// still exists.
void GroupStudentCard::openMenu()
{
    if (m_menu)
        m_menu->deleteLater();
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("studentMenu"));
    m_menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt does not pass a widget's layout direction on to child windows, and a menu is a window of
    // its own.
    m_menu->setLayoutDirection(layoutDirection());
    m_menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 36px; padding: 6px 16px; }"));
    QAction *transfer
        = m_menu->addAction(AppIcons::icon(AppIcon::arrowForward, ToneColors::of(Tone::blue).strong),
            QStringLiteral("نقل لمجموعة أخرى"));
    transfer->setObjectName(QStringLiteral("transferAction"));
    QAction *withdraw
        = m_menu->addAction(AppIcons::icon(AppIcon::logout, ToneColors::of(Tone::orange).strong),
            QStringLiteral("سحب من المجموعة"));
    withdraw->setObjectName(QStringLiteral("withdrawAction"));
    connect(transfer, &QAction::triggered, this, [this] { emit transferRequested(m_enrollment); });
    connect(withdraw, &QAction::triggered, this, [this] { emit withdrawRequested(m_enrollment); });
    // Opened without waiting: the menu reports its choice through the actions.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // From right to left, the menu's left edge lines up with the button's left edge; otherwise
    // their right edges line up.
    const QPoint corner = rtl ? m_menuButton->rect().bottomLeft() : m_menuButton->rect().bottomRight();
    QPoint at = m_menuButton->mapToGlobal(corner);
    // The popup position is the menu's top left corner, so its width is taken off: a button ending
    // at x 800 and a menu 180 wide give x 620.
    if (!rtl)
        at.rx() -= m_menu->sizeHint().width();
    m_menu->popup(at);
}

// Finds the avatar and the chip by object name, so the names here must match those set in the
// constructor. The avatar's radius of 21px is half its fixed size of 42, which makes it a circle.
void GroupStudentCard::applyTheme()
{
    const ToneColors purple = ToneColors::of(Tone::purple);
    const ToneColors markTone = ToneColors::of(m_mark.tone());
    const ToneColors green = ToneColors::of(Tone::green);
    if (auto *avatar = findChild<QLabel *>(QStringLiteral("studentAvatar")))
        avatar->setStyleSheet(
            QStringLiteral("background: %1; color: %2; border-radius: 21px; font-weight: bold;")
                .arg(purple.tint.name(), purple.deep.name()));
    if (auto *chip = findChild<QLabel *>(QStringLiteral("paymentMark")))
        chip->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 2px 8px;")
                                .arg(markTone.tint.name(), markTone.deep.name()));
    // The selector names this card because QLabel is a QFrame too, and a plain QFrame rule would
    // put the border on the labels as well. The mark is fixed for the card's life, so the border
    // never has to be taken off.
    if (m_mark.isPaid())
        setStyleSheet(
            QStringLiteral("QFrame#groupStudentCard { border: 1px solid %1; }").arg(green.border.name()));
    if (m_collect)
        m_collect->setIcon(AppIcons::icon(AppIcon::money, green.strong));
    m_menuButton->setIcon(AppIcons::icon(AppIcon::menu, ToneColors::of(Tone::grey).strong));
}
