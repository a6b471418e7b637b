#include "features/students/presentation/students_list.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "core/l10n/app_strings.h"
#include "core/routing/app_router.h"
#include "core/theme/app_typography.h"
#include "core/theme/contrast.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "features/students/bloc/students_bloc.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/key_activation.h"
#include "shared/widgets/results_stack.h"

namespace {

constexpr double badgeTint = 0.12;

struct BadgeLook
{
    QString text;
    QColor color;
};

BadgeLook badgeOf(StudentStatus status, const AppStrings &strings)
{
    switch (status) {
    case StudentStatus::active:
        return { strings.pick(u"نشط", u"Active"), QColor(0x22C55E) };
    case StudentStatus::suspended:
        return { strings.pick(u"معلق", u"Suspended"), QColor(0xF59E0B) };
    case StudentStatus::overdue:
        return { strings.pick(u"متأخر", u"Overdue"), QColor(0xEF4444) };
    case StudentStatus::inactive:
        break;
    }
    return { strings.pick(u"غير نشط", u"Inactive"), QColor(0x9E9E9E) };
}

// The status in bold in its colour on a rounded box tinted and bordered with it. On a light card
// the pale colours (amber, grey) would not read, so the text takes the nearest shade that does.
class StatusBadge final : public QLabel
{
public:
    StatusBadge(StudentStatus status, const AppStrings &strings)
    {
        const BadgeLook look = badgeOf(status, strings);
        m_color = look.color;
        setObjectName(QStringLiteral("statusBadge"));
        setText(look.text);
        setFont(AppTypography::labelSmallStyle().withWeight(700).font());
        setContentsMargins(10, 4, 10, 4);
        setAlignment(Qt::AlignCenter);
        applyShade();
    }

protected:
    void changeEvent(QEvent *event) override
    {
        QLabel::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            applyShade();
    }

    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor border = m_color;
        border.setAlphaF(0.6f);
        painter.setPen(QPen(border, 1));
        painter.setBrush(Contrast::blend(palette().color(QPalette::Window), m_color, badgeTint));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        painter.end();
        QLabel::paintEvent(event);
    }

private:
    void applyShade()
    {
        const QColor behind = Contrast::blend(palette().color(QPalette::Window), m_color, badgeTint);
        QPalette shaded = palette();
        shaded.setColor(QPalette::WindowText, Contrast::readableShade(m_color, behind));
        // Setting the palette sends a palette change of its own; the shade is the same then.
        if (shaded.color(QPalette::WindowText) != palette().color(QPalette::WindowText))
            setPalette(shaded);
    }

    QColor m_color;
};

// The round avatar with the name's first character, "?" for an empty name.
class InitialAvatar final : public QLabel
{
public:
    explicit InitialAvatar(const QString &name)
    {
        setObjectName(QStringLiteral("studentAvatar"));
        // A letter written as two code units stays whole.
        const int length = !name.isEmpty() && name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
        setText(name.isEmpty() ? QStringLiteral("?") : name.left(length));
        setFixedSize(40, 40);
        setAlignment(Qt::AlignCenter);
        setFont(AppTypography::titleMediumStyle().withWeight(700).font());
        QPalette white = palette();
        white.setColor(QPalette::WindowText, ThemeManager::instance().theme().roles.onFilled);
        setPalette(white);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ThemeManager::instance().theme().roles.badgeStart);
        painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        painter.end();
        QLabel::paintEvent(event);
    }
};

// One student: avatar, bold name, "stage • phone", and the status badge. A click opens the
// student's details in place of the current location, so going back does not return here.
class StudentCard final : public QFrame
{
public:
    explicit StudentCard(const Student &student)
        : m_studentId(student.id)
    {
        setObjectName(QStringLiteral("studentCard_") + student.id);
        StyleRole::set(this, StyleRole::card);
        setCursor(Qt::PointingHandCursor);
        const AppStrings strings = AppStrings::of();

        auto *name = new ElidedLabel(QStringLiteral("studentName"));
        name->setFullText(student.name);
        name->setFont(AppTypography::bodyLargeStyle().withWeight(700).font());
        // Both lines stand at the start side, whatever script the name or the digits are written in.
        auto *details = new ElidedLabel(QStringLiteral("studentDetails"));
        details->setFullText(student.stage + QStringLiteral(" • ") + student.phone);
        details->setFont(AppTypography::bodySmallStyle().font());
        StyleRole::set(details, StyleRole::mutedText);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        texts->addWidget(name);
        texts->addWidget(details);

        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 12, 8);
        row->setSpacing(12);
        row->addWidget(new InitialAvatar(student.name));
        row->addLayout(texts, 1);
        row->addWidget(new StatusBadge(student.status, strings), 0, Qt::AlignVCenter);
        // Tab reaches the card and Return or Space opens the student, as a click does.
        KeyActivation::install(this, student.name, [this] { open(); });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            open();
            return;
        }
        QFrame::mouseReleaseEvent(event);
    }

private:
    void open()
    {
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/students/") + m_studentId);
    }

    QString m_studentId;
};

} // namespace

StudentsList::StudentsList(StudentsBloc &bloc, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_results(new ResultsStack(QStringLiteral("studentsList")))
{
    setObjectName(QStringLiteral("studentsList"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_results);
    connect(&m_bloc, &StateHolderBase::stateChanged, this, &StudentsList::render);
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &StudentsList::render);
    render();
}

void StudentsList::render()
{
    const StudentsState &state = m_bloc.state();
    if (state.status == StudentsStatus::loading) {
        m_results->showLoading();
    } else if (state.filteredStudents.isEmpty()) {
        m_results->showNoResults(AppStrings::of().noStudents());
    } else {
        QList<QWidget *> cards;
        for (const Student &student : state.filteredStudents)
            cards.append(new StudentCard(student));
        m_results->showCards(cards);
    }
}
