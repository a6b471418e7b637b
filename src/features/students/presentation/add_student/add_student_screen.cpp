/*
 * Builds the form for adding or editing a student and keeps it in step with the state of its bloc.
 * The constructor creates the widgets, fills them from an edited student if there is one, draws
 * the first state and then asks the bloc to load. User actions on subjects and the save button go
 * to the bloc as events, and each state it reports comes back through render, which redraws the
 * chips, summary and button and starts a dialog or navigation when the step changes. The grade and
 * discount type live in the screen's own members, from which the widgets are refreshed and form()
 * reads.
 */
#include "features/students/presentation/add_student/add_student_screen.h"

#include <QComboBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "core/providers/center_provider.h"
#include "core/routing/app_router.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/tone_colors.h"
#include "features/students/presentation/add_student/student_save_dialogs.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/flow_layout.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

// About 60 frames a second, as each fade frame schedules the next one.
constexpr qint64 fadeFrameMs = 16;

// These texts are stored in the form's discount type and compared again by
// StudentForm::firstRefusal, so both places have to use the same spelling.
const QString none = QStringLiteral("none");
const QString percentage = QStringLiteral("percentage");
const QString fixedAmount = QStringLiteral("fixed");

// Each text is both a chip's label and the reason it writes into the field; refreshDiscount marks
// a chip by comparing the two.
QStringList readyReasons()
{
    return { QStringLiteral("أبناء معلمين"), QStringLiteral("خصم أشقاء / توأم"),
        QStringLiteral("خصم تفوق أكاديمي"), QStringLiteral("حالة خاصة إنسانية"),
        QStringLiteral("خصم مواظبة وأخلاق") };
}

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setFont(AppTypography::titleMediumStyle().withWeight(700).font());
    return label;
}

QLabel *badge(const QString &text, Tone tone)
{
    auto *label = new QLabel(text);
    const ToneColors colors = ToneColors::of(tone);
    label->setStyleSheet(QStringLiteral("background:%1; color:%2; border-radius:8px; padding:2px 8px;")
                             .arg(colors.tint.name(), colors.deep.name()));
    return label;
}

QFrame *card(const QString &objectName)
{
    auto *frame = new QFrame;
    frame->setObjectName(objectName);
    StyleRole::set(frame, StyleRole::card);
    return frame;
}

QLabel *iconLabel(AppIcon icon, Tone tone, qreal ratio)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, 22, ToneColors::of(tone).strong, ratio));
    return label;
}

// A whole number without a decimal part, any other in its shortest decimal form.
QString valueText(double value)
{
    // 20.0 fills the field as "20" and 12.5 as "12.5". Fifteen digits keep binary rounding noise
    // out of the text, so 0.1 reads "0.1".
    return value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'g', 15);
}

} // namespace

// The student is first copied into m_student and then moved into the bloc. Members are initialised
// in the order the class declares them, so m_student has to stay declared before m_bloc, or it
// would copy a student that was already moved from.
AddStudentScreen::AddStudentScreen(StudentsRepository &students, SubjectsRepository &subjects,
    CenterProvider &center, std::optional<Student> student, QWidget *parent)
    : QWidget(parent)
    , m_center(center)
    , m_student(student)
    , m_bloc(students, subjects, std::move(student))
{
    setObjectName(QStringLiteral("addStudentScreen"));
    StyleRole::set(this, StyleRole::page);

    m_body = new QWidget;
    m_body->setObjectName(QStringLiteral("addStudentBody"));
    auto *column = new QVBoxLayout(m_body);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(16);
    column->addWidget(_buildPremiumHeader());
    auto *row = new QHBoxLayout;
    row->setSpacing(16);
    auto *cards = new QVBoxLayout;
    cards->setSpacing(16);
    cards->addWidget(_buildEssentialInfoCard());
    cards->addWidget(_buildSubjectSelectionCard());
    cards->addWidget(_buildDiscountCard());
    cards->addWidget(_buildParentInfoCard());
    cards->addWidget(_buildOptionalFieldsCard());
    cards->addStretch(1);
    row->addLayout(cards, 3);
    auto *side = new QVBoxLayout;
    side->addWidget(_buildLiveSummary());
    side->addStretch(1);
    row->addLayout(side, 1);
    column->addLayout(row, 1);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("addStudentScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(m_body);
    scroll->viewport()->setAutoFillBackground(false);
    m_body->setAutoFillBackground(false);

    auto *loading = new QWidget;
    auto *centred = new QVBoxLayout(loading);
    centred->addWidget(new LoadingIndicator, 0, Qt::AlignCenter);

    m_stack = new QStackedWidget;
    // render chooses the page by number, so the order matters: the loading page is 0 and the form
    // is 1.
    m_stack->addWidget(loading);
    m_stack->addWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    connect(&m_center, &CenterProvider::changed, this, &AddStudentScreen::refreshStages);
    connect(&m_bloc, &AddStudentBloc::stateChanged, this, &AddStudentScreen::render);
    connect(&m_bloc, &AddStudentBloc::notice, this, &AddStudentScreen::onNotice);
    // Filling comes after the whole widget tree is attached, because it looks up a button with
    // findChild and its setText calls run the refresh handlers, which touch the discount and
    // summary widgets. It comes before refreshStages, which selects the grade that filling puts
    // into _selectedStage.
    if (m_student)
        _populateDataForEditing();
    refreshStages();
    refreshDiscount();
    render();
    // Loading is requested last, with the signals connected and every widget in place, so a state
    // reported at once would already find a screen that render can draw.
    m_bloc.add(LoadStudentForm {});
    startFade();
}

AddStudentScreen::~AddStudentScreen() = default;

QWidget *AddStudentScreen::_buildPremiumHeader()
{
    auto *header = card(QStringLiteral("addStudentHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 16);
    row->setSpacing(14);
    const qreal ratio = devicePixelRatioF();
    row->addWidget(iconLabel(m_student ? AppIcon::edit : AppIcon::person, Tone::blue, ratio));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title
        = new QLabel(m_student ? QStringLiteral("تعديل بيانات الطالب") : QStringLiteral("إضافة طالب جديد"));
    title->setObjectName(QStringLiteral("addStudentTitle"));
    title->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *subtitle = new QLabel(m_student ? QStringLiteral("تحديث المعلومات الشخصية والبيانات الأساسية")
                                          : QStringLiteral("أدخل بيانات الطالب لإضافته للنظام"));
    subtitle->setObjectName(QStringLiteral("addStudentSubtitle"));
    StyleRole::set(subtitle, StyleRole::mutedText);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(AppIcon::bolt, Tone::orange, ratio));
    return header;
}

// The caption and field go into the given column, which may not belong to a widget yet. In that
// case they get their parent when the caller adds the column to a layout that has one, so a column
// that is never added would leave them without an owner.
QLineEdit *AddStudentScreen::_buildPremiumTextField(
    QVBoxLayout *into, const QString &objectName, const QString &label, const QString &hint)
{
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    // A screen reader names the field by the caption shown above it.
    caption->setBuddy(field);
    into->addWidget(caption);
    into->addWidget(field);
    return field;
}

QComboBox *AddStudentScreen::_buildPremiumDropdown(
    QVBoxLayout *into, const QString &objectName, const QString &label, const QStringList &items)
{
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->addItems(items);
    // Adding items to an empty combo box selects the first of them; -1 takes that back, so nothing
    // counts as chosen until the user picks.
    combo->setCurrentIndex(-1);
    caption->setBuddy(combo);
    into->addWidget(caption);
    into->addWidget(combo);
    return combo;
}

QWidget *AddStudentScreen::_buildEssentialInfoCard()
{
    auto *frame = card(QStringLiteral("essentialInfoCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(AppIcon::person, Tone::blue, devicePixelRatioF()));
    title->addWidget(heading(QStringLiteral("البيانات الأساسية")), 1);
    title->addWidget(badge(QStringLiteral("مطلوب"), Tone::red));
    column->addLayout(title);

    auto *grid = new QHBoxLayout;
    grid->setSpacing(16);
    auto *start = new QVBoxLayout;
    auto *end = new QVBoxLayout;
    _nameController = _buildPremiumTextField(start, QStringLiteral("studentName"),
        QStringLiteral("اسم الطالب"), QStringLiteral("أدخل الاسم الثلاثي"));
    m_stage
        = _buildPremiumDropdown(end, QStringLiteral("studentStage"), QStringLiteral("المرحلة الدراسية"), {});
    // _selectedStage, not the combo box, is the record of the chosen grade: the summary, form()
    // and refreshStages all read it.
    connect(m_stage, &QComboBox::currentIndexChanged, this, [this](int index) {
        // Index -1 means no selection. Its item text is empty and would wipe the remembered grade.
        if (index < 0)
            return;
        _selectedStage = m_stage->itemText(index);
        refreshSummary();
    });
    _phoneController = _buildPremiumTextField(start, QStringLiteral("studentPhone"),
        QStringLiteral("رقم هاتف الطالب"), QStringLiteral("01XXXXXXXXX"));
    _parentPhoneController = _buildPremiumTextField(end, QStringLiteral("parentPhone"),
        QStringLiteral("رقم هاتف ولي الأمر"), QStringLiteral("01XXXXXXXXX"));
    for (QLineEdit *phone : { _phoneController, _parentPhoneController })
        phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    grid->addLayout(start, 1);
    grid->addLayout(end, 1);
    column->addLayout(grid);
    return frame;
}

QWidget *AddStudentScreen::_buildSubjectSelectionCard()
{
    auto *frame = card(QStringLiteral("subjectSelectionCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(AppIcon::book, Tone::purple, devicePixelRatioF()));
    title->addWidget(heading(QStringLiteral("اختيار المواد")), 1);
    m_subjectCount = badge({}, Tone::purple);
    m_subjectCount->setObjectName(QStringLiteral("subjectCountBadge"));
    title->addWidget(m_subjectCount);
    column->addLayout(title);
    m_noSubjects = new QLabel(QStringLiteral("لا توجد مواد متاحة"));
    m_noSubjects->setObjectName(QStringLiteral("noSubjects"));
    m_noSubjects->setAlignment(Qt::AlignCenter);
    StyleRole::set(m_noSubjects, StyleRole::mutedText);
    column->addWidget(m_noSubjects);
    m_subjectChips = new QWidget;
    m_subjectChips->setObjectName(QStringLiteral("subjectChips"));
    // The layout installs itself on the widget passed to it, and refreshSubjects gets it back
    // through layout(). The chips are created there, once the bloc's state has subjects.
    new FlowLayout(8, 8, m_subjectChips);
    column->addWidget(m_subjectChips);
    return frame;
}

QWidget *AddStudentScreen::_buildDiscountCard()
{
    auto *frame = card(QStringLiteral("discountCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 16, 20, 20);
    column->setSpacing(12);
    auto *title = new QHBoxLayout;
    title->addWidget(iconLabel(AppIcon::priceTag, Tone::green, devicePixelRatioF()));
    title->addWidget(heading(QStringLiteral("الخصم الدائم للطالب (تلقائي)")), 1);
    m_discountBadge = badge(QStringLiteral("✓ مُفعَّل"), Tone::green);
    m_discountBadge->setObjectName(QStringLiteral("discountActiveBadge"));
    title->addWidget(m_discountBadge);
    column->addLayout(title);
    auto *note = new QLabel(QStringLiteral(
        "سيتم تطبيق هذا الخصم تلقائياً في شاشة الفاتورة الذكية والدفع عند حساب مستحقات هذا الطالب."));
    note->setWordWrap(true);
    StyleRole::set(note, StyleRole::mutedText);
    column->addWidget(note);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(10);
    const struct
    {
        QString type;
        QString label;
        AppIcon icon;
    } types[] = { { none, QStringLiteral("بدون خصم"), AppIcon::close },
        { percentage, QStringLiteral("نسبة مئوية (%)"), AppIcon::analytics },
        { fixedAmount, QStringLiteral("مبلغ ثابت (ج.م)"), AppIcon::money } };
    for (const auto &[type, label, icon] : types) {
        auto *tile = new QPushButton(label);
        tile->setObjectName(QStringLiteral("discountType_") + type);
        StyleRole::set(tile, StyleRole::chip);
        tile->setIcon(AppIcons::icon(icon, ToneColors::of(Tone::green).strong));
        tile->setCheckable(true);
        // refreshDiscount reads this property to decide which tile is checked, so the visible
        // label can change without affecting the choice.
        tile->setProperty("discountType", type);
        // The clicked signal comes from a press and not from setChecked, so refreshDiscount can
        // set the tiles without starting this handler again. Pressing the tile already chosen
        // makes Qt uncheck it, and the refresh inside setDiscountType checks it again, which keeps
        // one tile marked without a button group.
        connect(tile, &QPushButton::clicked, this, [this, type] { setDiscountType(type); });
        tiles->addWidget(tile, 1);
        m_typeTiles.append(tile);
    }
    column->addLayout(tiles);

    m_discountFields = new QWidget;
    m_discountFields->setObjectName(QStringLiteral("discountFields"));
    auto *fields = new QVBoxLayout(m_discountFields);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(10);
    auto *pair = new QHBoxLayout;
    pair->setSpacing(16);
    auto *valueColumn = new QVBoxLayout;
    m_valueLabel = new QLabel;
    StyleRole::set(m_valueLabel, StyleRole::fieldLabel);
    _discountValueController = new QLineEdit;
    _discountValueController->setObjectName(QStringLiteral("discountValue"));
    _discountValueController->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Digits with at most one decimal point and no sign; anything else never reaches the field.
    _discountValueController->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), _discountValueController));
    // The handler reads the type tiles, reason chips and preview, some of which are created
    // further down. That works because the field's text is first set after all cards are built;
    // setting a text here would reach widgets that do not exist yet.
    connect(_discountValueController, &QLineEdit::textChanged, this, [this] {
        refreshDiscount();
        refreshSummary();
    });
    valueColumn->addWidget(m_valueLabel);
    valueColumn->addWidget(_discountValueController);
    auto *reasonColumn = new QVBoxLayout;
    _discountReasonController = _buildPremiumTextField(reasonColumn, QStringLiteral("discountReason"),
        QStringLiteral("سبب الخصم (اختياري)"), QStringLiteral("مثال: أبناء معلمين / خصم أشقاء..."));
    connect(_discountReasonController, &QLineEdit::textChanged, this, &AddStudentScreen::refreshDiscount);
    pair->addLayout(valueColumn, 2);
    pair->addLayout(reasonColumn, 3);
    fields->addLayout(pair);

    auto *reasons = new QWidget;
    new FlowLayout(8, 8, reasons);
    const QStringList ready = readyReasons();
    for (qsizetype i = 0; i < ready.size(); ++i) {
        auto *chip = new QPushButton(ready[i]);
        chip->setObjectName(QStringLiteral("reasonChip%1").arg(i));
        StyleRole::set(chip, StyleRole::chip);
        chip->setCheckable(true);
        connect(chip, &QPushButton::clicked, this, [this, reason = ready[i]] {
            _discountReasonController->setText(reason);
            // Setting a new text already refreshes through textChanged. Pressing the chip whose
            // reason is in the field changes no text and sends no signal, yet Qt has just
            // unchecked the chip; this call checks it again.
            refreshDiscount();
        });
        reasons->layout()->addWidget(chip);
        m_reasonChips.append(chip);
    }
    fields->addWidget(reasons);

    m_preview = new QFrame;
    m_preview->setObjectName(QStringLiteral("discountPreview"));
    const ToneColors green = ToneColors::of(Tone::green);
    // The id selector limits the background and rounded corners to the frame itself. A bare rule
    // would also be inherited by the labels inside it.
    m_preview->setStyleSheet(
        QStringLiteral("#discountPreview { background:%1; border-radius:10px; }").arg(green.tint.name()));
    auto *previewRow = new QHBoxLayout(m_preview);
    previewRow->setContentsMargins(12, 8, 12, 8);
    m_previewText = new QLabel;
    m_previewText->setObjectName(QStringLiteral("discountPreviewText"));
    m_previewText->setWordWrap(true);
    m_previewText->setStyleSheet(QStringLiteral("color:%1;").arg(green.deep.name()));
    m_previewSaving = badge({}, Tone::green);
    m_previewSaving->setObjectName(QStringLiteral("discountSaving"));
    previewRow->addWidget(iconLabel(AppIcon::analytics, Tone::green, devicePixelRatioF()));
    previewRow->addWidget(m_previewText, 1);
    previewRow->addWidget(m_previewSaving);
    fields->addWidget(m_preview);
    column->addWidget(m_discountFields);
    return frame;
}

QWidget *AddStudentScreen::_buildParentInfoCard()
{
    auto *frame = card(QStringLiteral("parentInfoCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 12, 20, 16);
    auto *toggle = new QPushButton(QStringLiteral("بيانات ولي الأمر  •  اختياري  ▾"));
    toggle->setObjectName(QStringLiteral("parentInfoToggle"));
    StyleRole::set(toggle, StyleRole::textButton);
    column->addWidget(toggle);
    m_parentFields = new QWidget;
    auto *row = new QHBoxLayout(m_parentFields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    auto *nameColumn = new QVBoxLayout;
    auto *relationColumn = new QVBoxLayout;
    _parentNameController = _buildPremiumTextField(nameColumn, QStringLiteral("parentName"),
        QStringLiteral("اسم ولي الأمر"), QStringLiteral("الاسم الكامل"));
    m_relation = _buildPremiumDropdown(relationColumn, QStringLiteral("parentRelation"),
        QStringLiteral("صلة القرابة"),
        { QStringLiteral("الأب"), QStringLiteral("الأم"), QStringLiteral("الأخ/الأخت"),
            QStringLiteral("آخر") });
    row->addLayout(nameColumn, 3);
    row->addLayout(relationColumn, 2);
    m_parentFields->hide();
    column->addWidget(m_parentFields);
    connect(toggle, &QPushButton::clicked, this, [this, toggle] {
        // isHidden tells whether the section itself was hidden, whatever its ancestors do.
        // isVisible would also be false while the screen has not been shown, and could not serve
        // as the toggle's state.
        m_parentFields->setVisible(m_parentFields->isHidden());
        toggle->setText(
            QStringLiteral("بيانات ولي الأمر  •  اختياري  ") + (m_parentFields->isHidden() ? u'▾' : u'▴'));
    });
    return frame;
}

QWidget *AddStudentScreen::_buildOptionalFieldsCard()
{
    auto *frame = card(QStringLiteral("optionalFieldsCard"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(20, 12, 20, 16);
    auto *toggle = new QPushButton(QStringLiteral("بيانات إضافية  ▾"));
    toggle->setObjectName(QStringLiteral("optionalFieldsToggle"));
    StyleRole::set(toggle, StyleRole::textButton);
    column->addWidget(toggle);
    m_optionalFields = new QWidget;
    auto *fields = new QVBoxLayout(m_optionalFields);
    fields->setContentsMargins(0, 0, 0, 0);
    _emailController = _buildPremiumTextField(fields, QStringLiteral("studentEmail"),
        QStringLiteral("البريد الإلكتروني"), QStringLiteral("student@example.com"));
    _emailController->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _addressController = _buildPremiumTextField(fields, QStringLiteral("studentAddress"),
        QStringLiteral("العنوان"), QStringLiteral("المدينة - المنطقة"));
    _schoolNameController = _buildPremiumTextField(fields, QStringLiteral("schoolName"),
        QStringLiteral("اسم المدرسة"), QStringLiteral("أدخل اسم المدرسة"));
    _academicYearController = _buildPremiumTextField(fields, QStringLiteral("academicYear"),
        QStringLiteral("العام الدراسي"), QStringLiteral("مثال: 2023-2024"));
    m_optionalFields->hide();
    column->addWidget(m_optionalFields);
    // The arrow is taken from the section's hidden state, so flip has to run after setVisible; run
    // before it, the arrow would show the previous state.
    auto flip = [this, toggle] {
        toggle->setText(QStringLiteral("بيانات إضافية  ") + (m_optionalFields->isHidden() ? u'▾' : u'▴'));
    };
    connect(toggle, &QPushButton::clicked, this, [this, flip] {
        m_optionalFields->setVisible(m_optionalFields->isHidden());
        flip();
    });
    return frame;
}

QWidget *AddStudentScreen::_buildLiveSummary()
{
    auto *frame = card(QStringLiteral("liveSummary"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(18, 16, 18, 18);
    column->setSpacing(12);
    column->addWidget(heading(QStringLiteral("ملخص التسجيل")));
    // Adds one caption and value row and returns the value label, which stays empty until
    // refreshSummary fills it. The name given to it is its object name and is not shown.
    auto item = [column](const QString &name, const QString &label) {
        auto *row = new QHBoxLayout;
        auto *caption = new QLabel(label);
        StyleRole::set(caption, StyleRole::mutedText);
        auto *value = new QLabel;
        value->setObjectName(name);
        value->setWordWrap(true);
        value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        row->addWidget(caption);
        row->addWidget(value, 1);
        column->addLayout(row);
        return value;
    };
    m_summaryName = item(QStringLiteral("summaryStudent"), QStringLiteral("الطالب"));
    m_summaryStage = item(QStringLiteral("summaryStage"), QStringLiteral("المرحلة"));
    m_summarySubjects = item(QStringLiteral("summarySubjects"), QStringLiteral("المواد"));
    auto *tinted = new QFrame;
    tinted->setObjectName(QStringLiteral("summaryTinted"));
    const ToneColors blue = ToneColors::of(Tone::blue);
    tinted->setStyleSheet(
        QStringLiteral("#summaryTinted { background:%1; border-radius:10px; } QLabel { color:%2; }")
            .arg(blue.tint.name(), blue.deep.name()));
    auto *tintedRow = new QHBoxLayout(tinted);
    tintedRow->setContentsMargins(12, 8, 12, 8);
    tintedRow->addWidget(new QLabel(QStringLiteral("المواد المختارة")), 1);
    m_summaryCount = new QLabel;
    m_summaryCount->setObjectName(QStringLiteral("summaryCount"));
    tintedRow->addWidget(m_summaryCount);
    column->addWidget(tinted);
    m_save = new AppButton(QStringLiteral("✓ حفظ الطالب"), AppButtonType::primary, AppButtonSize::large);
    m_save->setObjectName(QStringLiteral("saveStudentButton"));
    connect(m_save, &AppButton::clicked, this, [this] {
        // The name field has no change handler of its own, so the press reads it into the summary
        // before the form is handed over. The bloc gets a snapshot of the fields, and typing after
        // the press does not alter what was submitted.
        refreshSummary();
        m_bloc.add(SaveStudentForm { form() });
    });
    column->addWidget(m_save);
    return frame;
}

void AddStudentScreen::_populateDataForEditing()
{
    const Student &student = *m_student;
    _nameController->setText(student.name);
    _phoneController->setText(student.phone);
    _addressController->setText(student.address);
    _parentPhoneController->setText(student.parentPhone.value_or(QString()));
    _emailController->setText(student.email.value_or(QString()));
    _schoolNameController->setText(student.schoolName.value_or(QString()));
    _academicYearController->setText(student.academicYear.value_or(QString()));
    _selectedStage = student.stage;
    // The type is set before the value, because setting the value's text runs refreshDiscount,
    // which words the label, hint and preview by the type.
    _discountType = student.discountType;
    // A value of 0 leaves the field empty, so its example text shows instead of a "0" the user
    // would have to delete.
    _discountValueController->setText(
        student.discountValue > 0 ? valueText(student.discountValue) : QString());
    _discountReasonController->setText(student.discountReason.value_or(QString()));
    if (!_emailController->text().isEmpty() || !_addressController->text().isEmpty())
        findChild<QPushButton *>(QStringLiteral("optionalFieldsToggle"))->click();
}

// Fades the form in from fully transparent. The start time is kept and each frame works out its
// opacity from the time elapsed, so a late frame jumps to the right opacity and does not make the
// fade longer.
void AddStudentScreen::startFade()
{
    m_fade = new QGraphicsOpacityEffect(m_body);
    m_fade->setOpacity(0);
    // The body takes ownership of the effect, so m_fade is a plain pointer that is usable only
    // while the effect is installed.
    m_body->setGraphicsEffect(m_fade);
    m_fadeTimer = new ClockTimer(this);
    connect(m_fadeTimer, &ClockTimer::timeout, this, &AddStudentScreen::onFadeFrame);
    m_fadeStartMs = Clock::instance().now().toMSecsSinceEpoch();
    m_fadeTimer->start(fadeFrameMs, false);
}

void AddStudentScreen::onFadeFrame()
{
    const qint64 elapsed = Clock::instance().now().toMSecsSinceEpoch() - m_fadeStartMs;
    const double t = std::clamp(double(elapsed) / fadeMs, 0.0, 1.0);
    if (t >= 1.0) {
        // Removing the effect deletes it, hence the pointer is cleared. No further frame is
        // scheduled, which ends the fade, and the body is painted directly again without the cost
        // of going through an effect.
        m_body->setGraphicsEffect(nullptr);
        m_fade = nullptr;
        return;
    }
    // A cubic ease-out, fast at first and slow at the end: halfway through, t = 0.5 gives 1 -
    // 0.125 = 0.875.
    m_fade->setOpacity(1 - (1 - t) * (1 - t) * (1 - t));
    // The last wait is cut to the time left: with 5 ms to go the next frame comes after 5 ms, not
    // 16. The return above ensures that the remainder is greater than 0 here.
    m_fadeTimer->start(std::min(fadeFrameMs, fadeMs - elapsed), false);
}

QColor AddStudentScreen::_getSubjectColor(const QString &subjectId)
{
    static const QList<QRgb> colors { 0xFF6366F1, 0xFFEC4899, 0xFF14B8A6, 0xFFF59E0B, 0xFF8B5CF6,
        0xFF06B6D4 };
    // FNV-1a over the id's UTF-8 bytes: the same colour on every run.
    quint32 hash = 2166136261u;
    for (const char byte : subjectId.toUtf8()) {
        // The cast keeps bytes above 127, as in Arabic text, from being sign-extended into the
        // upper bits on platforms where char is signed. The multiplication wraps modulo 2^32, as
        // unsigned arithmetic does and the hash expects.
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    // The remainder is an index from 0 to 5. An empty id leaves the starting value, and 2166136261
    // % 6 = 1 picks the second colour. Adding, removing or reordering colours would give existing
    // subjects different ones.
    return QColor::fromRgba(colors[hash % colors.size()]);
}

// The price of a lesson that costs 100 after the discount. A percentage of 20 gives 80 and a fixed
// amount of 30 gives 70; a fixed amount of 150 would give -50, which the clamp turns into 0.
double AddStudentScreen::previewPrice(const QString &type, double value)
{
    const double price = type == percentage ? 100 - (100 * value / 100) : 100 - value;
    return std::clamp(price, 0.0, 100.0);
}

// The typed value survives a change of type, so a 20 entered as a percentage is then read as an
// amount of 20. Both refreshes follow at once, since the label, hint and preview depend on the
// type.
void AddStudentScreen::setDiscountType(const QString &type)
{
    _discountType = type;
    refreshDiscount();
    refreshSummary();
}

// Rebuilds the grade list when the centre changes, as well as once from the constructor, while
// keeping the user's choice.
void AddStudentScreen::refreshStages()
{
    QStringList grades = m_center.availableGrades();
    // An edited student's grade that the centre no longer offers stays until another is chosen.
    if (!_selectedStage.isEmpty() && !grades.contains(_selectedStage))
        grades.append(_selectedStage);
    // Clearing and refilling the box moves its current index, and the first item added becomes
    // current. Without the blocker, the box's handler would take that first grade as the user's
    // choice and overwrite _selectedStage.
    const QSignalBlocker quiet(m_stage);
    m_stage->clear();
    m_stage->addItems(grades);
    // A remembered grade is certain to be found, as it was appended above if the centre's list
    // lacked it. With none remembered, -1 leaves the box without a choice.
    m_stage->setCurrentIndex(_selectedStage.isEmpty() ? -1 : int(grades.indexOf(_selectedStage)));
}

void AddStudentScreen::refreshSubjects()
{
    const QList<Subject> &subjects = m_bloc.state().subjects;
    const QStringList &selected = m_bloc.state().selectedSubjectIds;
    m_noSubjects->setVisible(subjects.isEmpty());
    m_subjectChips->setVisible(!subjects.isEmpty());
    QLayout *flow = m_subjectChips->layout();
    // When there are as many chips as subjects, the buttons are kept and just restyled below. A
    // render caused by pressing a chip can therefore run while that chip's click is still being
    // handled, without deleting it.
    if (m_subjectChips->findChildren<QPushButton *>().size() != subjects.size()) {
        for (QPushButton *old : m_subjectChips->findChildren<QPushButton *>())
            delete old;
        for (const Subject &subject : subjects) {
            auto *chip = new QPushButton(subject.name);
            chip->setObjectName(QStringLiteral("subjectChip_") + subject.id);
            StyleRole::set(chip, StyleRole::chip);
            chip->setCheckable(true);
            chip->setProperty("subjectId", subject.id);
            // The click just reports the id. Whether the chip ends up checked is decided by the
            // bloc's selection on the next render, which overrides the state Qt toggled on the
            // press.
            connect(chip, &QPushButton::clicked, this,
                [this, id = subject.id] { m_bloc.add(ToggleStudentSubject { id }); });
            flow->addWidget(chip);
        }
    }
    for (QPushButton *chip : m_subjectChips->findChildren<QPushButton *>()) {
        const QString id = chip->property("subjectId").toString();
        const bool chosen = selected.contains(id);
        chip->setChecked(chosen);
        // The mark is two characters long, the tick and a blank. It is taken off before it is put
        // on again, so repeated renders turn "✓ X" into "✓ X" and not into "✓ ✓ X".
        const QString name
            = chip->text().startsWith(QStringLiteral("✓ ")) ? chip->text().mid(2) : chip->text();
        chip->setText(chosen ? QStringLiteral("✓ ") + name : name);
        chip->setStyleSheet(chosen
                ? QStringLiteral("QPushButton { border: 2px solid %1; }").arg(_getSubjectColor(id).name())
                : QString());
    }
    m_subjectCount->setVisible(!selected.isEmpty());
    // Counts the selected ids rather than the checked chips, so the badge agrees with the summary,
    // which counts the same list.
    m_subjectCount->setText(QString::number(selected.size()) + QStringLiteral(" مادة"));
}

double AddStudentScreen::discountValue() const
{
    return StudentForm::amountOf(_discountValueController->text());
}

// Redraws the discount card from _discountType and the two text fields. It changes no field text,
// so the text handlers that call it are not set off again.
void AddStudentScreen::refreshDiscount()
{
    for (QAbstractButton *tile : std::as_const(m_typeTiles))
        tile->setChecked(tile->property("discountType").toString() == _discountType);
    const bool active = _discountType != none;
    m_discountBadge->setVisible(active);
    m_discountFields->setVisible(active);
    const bool isPercentage = _discountType == percentage;
    m_valueLabel->setText(
        isPercentage ? QStringLiteral("نسبة الخصم (%)") : QStringLiteral("مبلغ الخصم (جنيه)"));
    _discountValueController->setPlaceholderText(
        isPercentage ? QStringLiteral("مثال: 20") : QStringLiteral("مثال: 50"));
    const QString reason = _discountReasonController->text().trimmed();
    for (QAbstractButton *chip : std::as_const(m_reasonChips))
        chip->setChecked(chip->text() == reason);
    const double value = discountValue();
    // An empty field or a lone "." reads as 0 and hides the preview, whose old text then stays
    // unseen until the next positive value replaces it.
    m_preview->setVisible(value > 0);
    if (value > 0) {
        const double price = previewPrice(_discountType, value);
        // Both figures are rounded to whole pounds for display only: 33.4 percent gives a price of
        // 66.6, shown as 67, and a saving of 33.4, shown as 33. The form keeps the text as typed.
        m_previewText->setText(QStringLiteral("معاينة حية: درس بقيمة 100 ج.م سيصبح بـ ")
            + QString::number(std::llround(price)) + QStringLiteral(" ج.م"));
        m_previewSaving->setText(
            QStringLiteral("وفر ") + QString::number(std::llround(100 - price)) + QStringLiteral(" ج.م"));
    }
}

void AddStudentScreen::refreshSummary()
{
    const QString dash = QStringLiteral("—");
    const QString name = _nameController->text();
    m_summaryName->setText(name.isEmpty() ? dash : name);
    m_summaryStage->setText(_selectedStage.isEmpty() ? dash : _selectedStage);
    const QStringList &selected = m_bloc.state().selectedSubjectIds;
    const QString count = QString::number(selected.size()) + QStringLiteral(" مادة");
    // With no subject chosen this row shows a dash, like the other empty rows, while the tinted
    // line below it shows the count of 0.
    m_summarySubjects->setText(selected.isEmpty() ? dash : count);
    m_summaryCount->setText(count);
}

// Texts are handed over untrimmed, as StudentForm expects; its own checks do the trimming where a
// rule calls for it.
StudentForm AddStudentScreen::form() const
{
    StudentForm form;
    form.name = _nameController->text();
    form.phone = _phoneController->text();
    form.parentPhone = _parentPhoneController->text();
    form.stage = _selectedStage;
    form.email = _emailController->text();
    form.address = _addressController->text();
    form.schoolName = _schoolNameController->text();
    form.academicYear = _academicYearController->text();
    form.discountType = _discountType;
    form.discountValue = _discountValueController->text();
    form.discountReason = _discountReasonController->text();
    return form;
}

// Runs once from the constructor and then on every state change. The part up to the step check can
// be repeated freely; what follows it opens dialogs or leaves the screen and must happen once per
// step.
void AddStudentScreen::render()
{
    const AddStudentState &state = m_bloc.state();
    m_stack->setCurrentIndex(state.step == AddStudentStep::loading ? 0 : 1);
    refreshSubjects();
    refreshSummary();
    // While saving, the button shows its progress and is disabled, so a second press cannot submit
    // the form again.
    m_save->setLoading(state.isSaving());
    m_save->setEnabled(!state.isSaving());
    // Several states can share a step, for example when a subject is toggled during editing.
    // Without this check, each such state would open the step's dialog or navigate again.
    if (state.step == m_shownStep)
        return;
    // Recorded before the switch, because starting a dialog runs code that could lead to another
    // render; that render then already sees this step as handled.
    m_shownStep = state.step;
    switch (state.step) {
    case AddStudentStep::placementReport:
        // The dialog coroutine takes the report by value, so it keeps its own copy after the bloc
        // has moved on to another state.
        Async::start(_showAllocationReportDialog(state.placementReport));
        break;
    case AddStudentStep::invitationCodes:
        // This step requires the state to carry codes, since the optional is read without a check.
        Async::start(_showInvitationCodeDialog(*state.codes));
        break;
    case AddStudentStep::openStudentsList:
        // Navigation may take this screen away, so both navigating cases leave the switch without
        // touching any member afterwards. A screen placed outside a router stays where it is.
        if (AppRouter *router = AppRouter::of(this))
            router->go(QStringLiteral("/students"));
        break;
    case AddStudentStep::closeSaved:
        if (AppRouter *router = AppRouter::of(this))
            router->pop(true);
        break;
    case AddStudentStep::loading:
    case AddStudentStep::editing:
    case AddStudentStep::saving:
        break;
    }
}

void AddStudentScreen::onNotice(const QString &message, bool isFailure)
{
    if (isFailure)
        SnackBar::show(this, message, SnackBarKind::failure);
    else
        SnackBar::show(this, message, SnackBarKind::success, 4000);
}

// Waits for the report to be closed and then tells the bloc, which decides on the next step; the
// screen itself does not know whether the codes or the list come next.
QCoro::Task<> AddStudentScreen::_showAllocationReportDialog(PlacementReport rows)
{
    // The screen can be destroyed while the dialog is open, and the bloc is one of its members.
    // The guarded pointer turns null in that case, so the coroutine ends without touching either.
    QPointer<AddStudentScreen> self(this);
    co_await StudentSaveDialogs::placementReport(this, std::move(rows));
    if (self)
        m_bloc.add(PlacementReportClosed {});
}

// Works like the placement report: the guard is taken before the wait and checked after it, so a
// screen that has gone receives no event.
QCoro::Task<> AddStudentScreen::_showInvitationCodeDialog(NewStudentCodes codes)
{
    QPointer<AddStudentScreen> self(this);
    // The parent's code is passed before the student's. If the two have the same type, swapping
    // them would still compile and show each code under the other's heading.
    co_await StudentSaveDialogs::invitationCodes(
        this, codes.student, codes.parentCode, codes.studentCode, codes.savedOffline);
    if (self)
        m_bloc.add(InvitationCodesClosed {});
}
