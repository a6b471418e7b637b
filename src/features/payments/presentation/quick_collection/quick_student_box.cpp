/*
 * Shows the chosen student, or an invitation to find one, inside a single large button. The
 * constructor builds the child widgets for both looks once; setStudent() then fills them, hides
 * those that do not belong to the current look and calls restyle(), which sets colours and icons.
 * A theme change runs restyle() alone, which relies on the m_hasStudent flag that setStudent()
 * left behind. The background and border are painted by the box itself, from the same flag,
 * beneath the children.
 */
#include "features/payments/presentation/quick_collection/quick_student_box.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/theme/app_icons.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"

// The children start without a parent and are adopted when their layouts are attached to the box.
// Labels and frames let mouse presses through to their parent, which is what makes the whole
// surface clickable; the clear button keeps its own clicks, so clearing does not also click the
// box.
QuickStudentBox::QuickStudentBox(QWidget *parent)
    : QAbstractButton(parent)
    , m_icon(new QLabel)
    , m_title(new QLabel)
    , m_hint(new QLabel(QStringLiteral("يمكنك كتابة أي حرف من الاسم أو رقم الهاتف للوصول الفوري")))
    , m_stage(new QLabel)
    , m_phone(new QLabel)
    , m_searchTag(new QFrame)
    , m_searchIcon(new QLabel)
    , m_searchText(new QLabel(QStringLiteral("بحث سريع")))
    , m_clear(new QToolButton)
{
    setObjectName(QStringLiteral("studentBox"));
    setCursor(Qt::PointingHandCursor);
    m_title->setObjectName(QStringLiteral("studentBoxTitle"));
    m_hint->setObjectName(QStringLiteral("studentBoxHint"));
    m_stage->setObjectName(QStringLiteral("studentBoxStage"));
    m_phone->setObjectName(QStringLiteral("studentBoxPhone"));
    m_searchTag->setObjectName(QStringLiteral("quickSearchTag"));
    m_clear->setObjectName(QStringLiteral("clearStudentButton"));
    m_clear->setToolTip(QStringLiteral("إلغاء واختيار طالب آخر"));
    m_clear->setAccessibleName(m_clear->toolTip());
    m_clear->setAutoRaise(true);
    m_clear->setIconSize(QSize(20, 20));
    m_hint->setWordWrap(true);
    m_title->setWordWrap(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(18, 14, 18, 14);
    row->setSpacing(14);
    row->addWidget(m_icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(m_title);
    texts->addWidget(m_hint);
    auto *tags = new QHBoxLayout;
    tags->setSpacing(10);
    tags->addWidget(m_stage);
    tags->addWidget(m_phone);
    // The stretch takes the spare width, so that the grade and phone keep their natural size at
    // the leading edge.
    tags->addStretch(1);
    texts->addLayout(tags);
    row->addLayout(texts, 1);
    auto *tag = new QHBoxLayout(m_searchTag);
    tag->setContentsMargins(10, 5, 10, 5);
    tag->setSpacing(6);
    tag->addWidget(m_searchIcon);
    tag->addWidget(m_searchText);
    row->addWidget(m_searchTag, 0, Qt::AlignVCenter);
    row->addWidget(m_clear);

    connect(m_clear, &QToolButton::clicked, this, &QuickStudentBox::clearRequested);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &QuickStudentBox::restyle);
    // Puts the box into its empty look. It has to follow the layout code: setVisible(true) on a
    // label that has no parent yet would open it as a window of its own.
    setStudent(std::nullopt);
}

void QuickStudentBox::setStudent(const std::optional<Student> &student)
{
    // Set before restyle() runs below, because both it and paintEvent() choose their look by this
    // flag.
    m_hasStudent = student.has_value();
    m_title->setText(
        student ? student->name : QStringLiteral("اضغط للبحث عن طالب أو استخدم قارئ الباركود..."));
    // Announced by what it shows: the chosen student, or the invitation to find one.
    setAccessibleName(m_title->text());
    m_stage->setText(student ? student->stage : QString());
    m_phone->setText(student ? QStringLiteral("📱 ") + student->phone : QString());
    m_hint->setVisible(!student);
    // An empty grade is hidden because its label has a background and padding, and would still
    // show as a small coloured patch.
    m_stage->setVisible(student && !student->stage.isEmpty());
    m_phone->setVisible(student.has_value());
    m_searchTag->setVisible(!student);
    m_clear->setVisible(student.has_value());
    restyle();
}

void QuickStudentBox::restyle()
{
    const ToneColors blue = ToneColors::of(Tone::blue);
    const ToneColors grey = ToneColors::of(Tone::grey);
    // The pixmaps are drawn for the screen's pixel ratio as it is at this call.
    const qreal ratio = devicePixelRatioF();
    m_icon->setPixmap(AppIcons::pixmap(m_hasStudent ? AppIcon::person : AppIcon::barcode, 32,
        m_hasStudent ? blue.strong : grey.strong, ratio));
    m_title->setStyleSheet(m_hasStudent ? QStringLiteral("font-size: 17px; font-weight: bold;")
                                        : QStringLiteral("font-size: 15px; font-weight: 600;"));
    m_hint->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
    m_stage->setStyleSheet(QStringLiteral("background: %1; color: %2; border-radius: 6px; padding: 2px 8px;")
                               .arg(blue.tint.name(), blue.deep.name()));
    m_phone->setStyleSheet(QStringLiteral("color: %1;").arg(grey.strong.name()));
    // The id selector confines the background and rounding to the frame; a bare rule would also
    // reach the icon and text labels inside it.
    m_searchTag->setStyleSheet(
        QStringLiteral("#quickSearchTag { background: %1; border-radius: 8px; }").arg(blue.tint.name()));
    m_searchText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(blue.deep.name()));
    m_searchIcon->setPixmap(AppIcons::pixmap(AppIcon::search, 16, blue.deep, ratio));
    m_clear->setIcon(AppIcons::icon(AppIcon::close, ToneColors::of(Tone::red).strong));
    // The style sheets above touch only the children, so the box's own background and border need
    // this repaint.
    update();
}

QSize QuickStudentBox::sizeHint() const
{
    // The constructor installs the layout, so layout() is not null here.
    return layout()->sizeHint();
}

void QuickStudentBox::paintEvent(QPaintEvent *)
{
    const ToneColors blue = ToneColors::of(Tone::blue);
    const QColor surface = ThemeManager::instance().theme().components.surface;
    const QColor line = ThemeManager::instance().theme().components.line;
    // A pen is centred on its path, so the rectangle is inset by half the border. The 2-pixel
    // border is inset by 1 and covers pixels 0 to 2 from the edge; without the inset its outer
    // half would be cut off.
    const qreal border = m_hasStudent ? 2.0 : 1.0;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2), 12, 12);
    p.fillPath(path, m_hasStudent ? blue.tint : surface);
    p.setPen(QPen(m_hasStudent ? blue.strong : line, border));
    p.drawPath(path);
}
