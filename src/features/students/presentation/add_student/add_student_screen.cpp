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
#include "core/utils/form_validators.h"
#include "core/utils/wire_formats.h"
#include "features/students/data/students_repository.h"
#include "features/students/presentation/add_student/student_save_dialogs.h"
#include "shared/widgets/flow_layout.h"
#include "features/subjects/data/subjects_repository.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/ids.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/snack_bar.h"

namespace {

constexpr qint64 fadeFrameMs = 16;

const QString none = QStringLiteral("none");
const QString percentage = QStringLiteral("percentage");
const QString fixedAmount = QStringLiteral("fixed");

QStringList readyReasons()
{
    return {QStringLiteral("أبناء معلمين"), QStringLiteral("خصم أشقاء / توأم"), QStringLiteral("خصم تفوق أكاديمي"),
            QStringLiteral("حالة خاصة إنسانية"), QStringLiteral("خصم مواظبة وأخلاق")};
}

QString rule()
{
    return QStringLiteral("\n") + QString(60, QLatin1Char('=')) + QStringLiteral("\n");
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
    return value == std::floor(value) ? QString::number(qint64(value)) : QString::number(value, 'g', 15);
}

std::optional<QString> trimmedOrNone(const QLineEdit *field)
{
    const QString text = field->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

QString savedText()
{
    return QStringLiteral("تم تحديث بيانات الطالب بنجاح ✅");
}

QString saveFailedText(const QString &error)
{
    return QStringLiteral("خطأ في حفظ البيانات: ") + error;
}

QString optionalText(const QJsonObject &object, const char *key)
{
    return object.value(QLatin1String(key)).toVariant().toString();
}

} // namespace

AddStudentScreen::AddStudentScreen(StudentsRepository &students, SubjectsRepository &subjects, CenterProvider &center,
                                   std::optional<Student> student, QWidget *parent)
    : QWidget(parent)
    , m_students(students)
    , m_subjectsRepository(subjects)
    , m_center(center)
    , m_student(std::move(student))
{
    setObjectName(QStringLiteral("addStudentScreen"));
    StyleRole::set(this, StyleRole::page);
    _isEditMode = m_student.has_value();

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
    m_stack->addWidget(loading);
    m_stack->addWidget(scroll);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_stack);

    connect(&m_center, &CenterProvider::changed, this, &AddStudentScreen::refreshStages);
    if (_isEditMode)
        _populateDataForEditing();
    refreshStages();
    refreshSubjects();
    refreshDiscount();
    refreshSummary();
    Async::start(_loadInitialData());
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
    row->addWidget(iconLabel(_isEditMode ? AppIcon::edit : AppIcon::person, Tone::blue, ratio));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *title = new QLabel(_isEditMode ? QStringLiteral("تعديل بيانات الطالب") : QStringLiteral("إضافة طالب جديد"));
    title->setObjectName(QStringLiteral("addStudentTitle"));
    title->setFont(AppTypography::headlineSmallStyle().withWeight(700).font());
    auto *subtitle = new QLabel(_isEditMode ? QStringLiteral("تحديث المعلومات الشخصية والبيانات الأساسية")
                                            : QStringLiteral("أدخل بيانات الطالب لإضافته للنظام"));
    subtitle->setObjectName(QStringLiteral("addStudentSubtitle"));
    StyleRole::set(subtitle, StyleRole::mutedText);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    row->addLayout(texts, 1);
    row->addWidget(iconLabel(AppIcon::bolt, Tone::orange, ratio));
    return header;
}

QLineEdit *AddStudentScreen::_buildPremiumTextField(QVBoxLayout *into, const QString &objectName, const QString &label,
                                                    const QString &hint)
{
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    auto *field = new QLineEdit;
    field->setObjectName(objectName);
    field->setPlaceholderText(hint);
    into->addWidget(caption);
    into->addWidget(field);
    return field;
}

QComboBox *AddStudentScreen::_buildPremiumDropdown(QVBoxLayout *into, const QString &objectName, const QString &label,
                                                   const QStringList &items)
{
    auto *caption = new QLabel(label);
    StyleRole::set(caption, StyleRole::fieldLabel);
    auto *combo = new QComboBox;
    combo->setObjectName(objectName);
    combo->addItems(items);
    combo->setCurrentIndex(-1);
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
    _nameController = _buildPremiumTextField(start, QStringLiteral("studentName"), QStringLiteral("اسم الطالب"),
                                             QStringLiteral("أدخل الاسم الثلاثي"));
    m_stage = _buildPremiumDropdown(end, QStringLiteral("studentStage"), QStringLiteral("المرحلة الدراسية"), {});
    connect(m_stage, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index < 0)
            return;
        _selectedStage = m_stage->itemText(index);
        refreshSummary();
    });
    _phoneController = _buildPremiumTextField(start, QStringLiteral("studentPhone"), QStringLiteral("رقم هاتف الطالب"),
                                              QStringLiteral("01XXXXXXXXX"));
    _parentPhoneController = _buildPremiumTextField(end, QStringLiteral("parentPhone"),
                                                    QStringLiteral("رقم هاتف ولي الأمر"), QStringLiteral("01XXXXXXXXX"));
    for (QLineEdit *phone : {_phoneController, _parentPhoneController})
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
    auto *note = new QLabel(
        QStringLiteral("سيتم تطبيق هذا الخصم تلقائياً في شاشة الفاتورة الذكية والدفع عند حساب مستحقات هذا الطالب."));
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
    } types[] = {{none, QStringLiteral("بدون خصم"), AppIcon::close},
                 {percentage, QStringLiteral("نسبة مئوية (%)"), AppIcon::analytics},
                 {fixedAmount, QStringLiteral("مبلغ ثابت (ج.م)"), AppIcon::money}};
    for (const auto &[type, label, icon] : types) {
        auto *tile = new QPushButton(label);
        tile->setObjectName(QStringLiteral("discountType_") + type);
        StyleRole::set(tile, StyleRole::chip);
        tile->setIcon(AppIcons::icon(icon, ToneColors::of(Tone::green).strong));
        tile->setCheckable(true);
        tile->setProperty("discountType", type);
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
    _discountValueController->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*\\.?\\d*")), _discountValueController));
    connect(_discountValueController, &QLineEdit::textChanged, this, [this] {
        refreshDiscount();
        refreshSummary();
    });
    valueColumn->addWidget(m_valueLabel);
    valueColumn->addWidget(_discountValueController);
    auto *reasonColumn = new QVBoxLayout;
    _discountReasonController =
        _buildPremiumTextField(reasonColumn, QStringLiteral("discountReason"), QStringLiteral("سبب الخصم (اختياري)"),
                               QStringLiteral("مثال: أبناء معلمين / خصم أشقاء..."));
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
            refreshDiscount();
        });
        reasons->layout()->addWidget(chip);
        m_reasonChips.append(chip);
    }
    fields->addWidget(reasons);

    m_preview = new QFrame;
    m_preview->setObjectName(QStringLiteral("discountPreview"));
    const ToneColors green = ToneColors::of(Tone::green);
    m_preview->setStyleSheet(QStringLiteral("#discountPreview { background:%1; border-radius:10px; }").arg(green.tint.name()));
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
    m_relation = _buildPremiumDropdown(relationColumn, QStringLiteral("parentRelation"), QStringLiteral("صلة القرابة"),
                                       {QStringLiteral("الأب"), QStringLiteral("الأم"), QStringLiteral("الأخ/الأخت"),
                                        QStringLiteral("آخر")});
    row->addLayout(nameColumn, 3);
    row->addLayout(relationColumn, 2);
    m_parentFields->hide();
    column->addWidget(m_parentFields);
    connect(toggle, &QPushButton::clicked, this, [this, toggle] {
        m_parentFields->setVisible(m_parentFields->isHidden());
        toggle->setText(QStringLiteral("بيانات ولي الأمر  •  اختياري  ") + (m_parentFields->isHidden() ? u'▾' : u'▴'));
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
    _emailController = _buildPremiumTextField(fields, QStringLiteral("studentEmail"), QStringLiteral("البريد الإلكتروني"),
                                              QStringLiteral("student@example.com"));
    _emailController->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    _addressController = _buildPremiumTextField(fields, QStringLiteral("studentAddress"), QStringLiteral("العنوان"),
                                                QStringLiteral("المدينة - المنطقة"));
    _schoolNameController = _buildPremiumTextField(fields, QStringLiteral("schoolName"), QStringLiteral("اسم المدرسة"),
                                                   QStringLiteral("أدخل اسم المدرسة"));
    _academicYearController = _buildPremiumTextField(fields, QStringLiteral("academicYear"),
                                                     QStringLiteral("العام الدراسي"), QStringLiteral("مثال: 2023-2024"));
    m_optionalFields->hide();
    column->addWidget(m_optionalFields);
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
    tinted->setStyleSheet(QStringLiteral("#summaryTinted { background:%1; border-radius:10px; } QLabel { color:%2; }")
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
    connect(m_save, &AppButton::clicked, this, [this] { Async::start(_handleSave()); });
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
    _discountType = student.discountType;
    _discountValueController->setText(student.discountValue > 0 ? valueText(student.discountValue) : QString());
    _discountReasonController->setText(student.discountReason.value_or(QString()));
    if (!_emailController->text().isEmpty() || !_addressController->text().isEmpty())
        findChild<QPushButton *>(QStringLiteral("optionalFieldsToggle"))->click();
}

QCoro::Task<> AddStudentScreen::_loadInitialData()
{
    QPointer<AddStudentScreen> self(this);
    // A read that fails anyway leaves its list empty; the form still opens.
    auto guarded = [](auto task, auto fallback, QString what) -> QCoro::Task<decltype(fallback)> {
        try {
            co_return co_await std::move(task);
        } catch (const std::exception &error) {
            Console::print(QStringLiteral("⚠️ [AddStudent] ") + what + QStringLiteral(": ") + QString::fromUtf8(error.what()));
            co_return fallback;
        }
    };
    auto subjectsTask = guarded(m_subjectsRepository.getSubjects(), QList<Subject>{}, QStringLiteral("subjects"));
    auto studentsTask = guarded(m_students.getStudents(), QList<Student>{}, QStringLiteral("students"));
    std::optional<QCoro::Task<QStringList>> idsTask;
    if (_isEditMode)
        idsTask.emplace(guarded(m_students.getStudentSubjectIds(m_student->id), QStringList{}, QStringLiteral("subject ids")));
    QList<Subject> subjects = co_await std::move(subjectsTask);
    QList<Student> students = co_await std::move(studentsTask);
    QStringList ids;
    if (idsTask)
        ids = co_await std::move(*idsTask);
    if (!self)
        co_return;
    _subjects = std::move(subjects);
    _existingStudents = std::move(students);
    m_loadedSubjectIds = ids;
    for (const QString &id : std::as_const(ids)) {
        if (!_selectedSubjectIds.contains(id))
            _selectedSubjectIds.append(id);
    }
    if (_selectedSubjectIds.isEmpty() && _subjects.size() == 1)
        _selectedSubjectIds.append(_subjects.first().id);
    _isLoadingData = false;
    refreshSubjects();
    refreshSummary();
    m_stack->setCurrentIndex(1);
}

void AddStudentScreen::startFade()
{
    m_fade = new QGraphicsOpacityEffect(m_body);
    m_fade->setOpacity(0);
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
        m_body->setGraphicsEffect(nullptr);
        m_fade = nullptr;
        return;
    }
    m_fade->setOpacity(1 - (1 - t) * (1 - t) * (1 - t));
    m_fadeTimer->start(std::min(fadeFrameMs, fadeMs - elapsed), false);
}

QColor AddStudentScreen::_getSubjectColor(const QString &subjectId)
{
    static const QList<QRgb> colors{0xFF6366F1, 0xFFEC4899, 0xFF14B8A6, 0xFFF59E0B, 0xFF8B5CF6, 0xFF06B6D4};
    // FNV-1a over the id's UTF-8 bytes: the same colour on every run.
    quint32 hash = 2166136261u;
    for (const char byte : subjectId.toUtf8()) {
        hash ^= quint8(byte);
        hash *= 16777619u;
    }
    return QColor::fromRgba(colors[hash % colors.size()]);
}

double AddStudentScreen::previewPrice(const QString &type, double value)
{
    const double price = type == percentage ? 100 - (100 * value / 100) : 100 - value;
    return std::clamp(price, 0.0, 100.0);
}

void AddStudentScreen::toggleSubject(const QString &id)
{
    if (_selectedSubjectIds.contains(id))
        _selectedSubjectIds.removeAll(id);
    else
        _selectedSubjectIds.append(id);
    refreshSubjects();
    refreshSummary();
}

void AddStudentScreen::setDiscountType(const QString &type)
{
    _discountType = type;
    refreshDiscount();
    refreshSummary();
}

void AddStudentScreen::refreshStages()
{
    QStringList grades = m_center.availableGrades();
    // An edited student's grade that the centre no longer offers stays until another is chosen.
    if (!_selectedStage.isEmpty() && !grades.contains(_selectedStage))
        grades.append(_selectedStage);
    const QSignalBlocker quiet(m_stage);
    m_stage->clear();
    m_stage->addItems(grades);
    m_stage->setCurrentIndex(_selectedStage.isEmpty() ? -1 : int(grades.indexOf(_selectedStage)));
}

void AddStudentScreen::refreshSubjects()
{
    m_noSubjects->setVisible(_subjects.isEmpty());
    m_subjectChips->setVisible(!_subjects.isEmpty());
    QLayout *flow = m_subjectChips->layout();
    if (m_subjectChips->findChildren<QPushButton *>().size() != _subjects.size()) {
        for (QPushButton *old : m_subjectChips->findChildren<QPushButton *>())
            delete old;
        for (const Subject &subject : std::as_const(_subjects)) {
            auto *chip = new QPushButton(subject.name);
            chip->setObjectName(QStringLiteral("subjectChip_") + subject.id);
            StyleRole::set(chip, StyleRole::chip);
            chip->setCheckable(true);
            chip->setProperty("subjectId", subject.id);
            connect(chip, &QPushButton::clicked, this, [this, id = subject.id] { toggleSubject(id); });
            flow->addWidget(chip);
        }
    }
    for (QPushButton *chip : m_subjectChips->findChildren<QPushButton *>()) {
        const QString id = chip->property("subjectId").toString();
        const bool chosen = _selectedSubjectIds.contains(id);
        chip->setChecked(chosen);
        const QString name = chip->text().startsWith(QStringLiteral("✓ ")) ? chip->text().mid(2) : chip->text();
        chip->setText(chosen ? QStringLiteral("✓ ") + name : name);
        chip->setStyleSheet(chosen ? QStringLiteral("QPushButton { border: 2px solid %1; }")
                                         .arg(_getSubjectColor(id).name())
                                   : QString());
    }
    m_subjectCount->setVisible(!_selectedSubjectIds.isEmpty());
    m_subjectCount->setText(QString::number(_selectedSubjectIds.size()) + QStringLiteral(" مادة"));
}

double AddStudentScreen::discountValue() const
{
    bool ok = false;
    const double value = _discountValueController->text().trimmed().toDouble(&ok);
    return ok ? value : 0;
}

void AddStudentScreen::refreshDiscount()
{
    for (QAbstractButton *tile : std::as_const(m_typeTiles))
        tile->setChecked(tile->property("discountType").toString() == _discountType);
    const bool active = _discountType != none;
    m_discountBadge->setVisible(active);
    m_discountFields->setVisible(active);
    const bool isPercentage = _discountType == percentage;
    m_valueLabel->setText(isPercentage ? QStringLiteral("نسبة الخصم (%)") : QStringLiteral("مبلغ الخصم (جنيه)"));
    _discountValueController->setPlaceholderText(isPercentage ? QStringLiteral("مثال: 20") : QStringLiteral("مثال: 50"));
    const QString reason = _discountReasonController->text().trimmed();
    for (QAbstractButton *chip : std::as_const(m_reasonChips))
        chip->setChecked(chip->text() == reason);
    const double value = discountValue();
    m_preview->setVisible(value > 0);
    if (value > 0) {
        const double price = previewPrice(_discountType, value);
        m_previewText->setText(QStringLiteral("معاينة حية: درس بقيمة 100 ج.م سيصبح بـ ")
                               + QString::number(std::llround(price)) + QStringLiteral(" ج.م"));
        m_previewSaving->setText(QStringLiteral("وفر ") + QString::number(std::llround(100 - price))
                                 + QStringLiteral(" ج.م"));
    }
}

void AddStudentScreen::refreshSummary()
{
    const QString dash = QStringLiteral("—");
    const QString name = _nameController->text();
    m_summaryName->setText(name.isEmpty() ? dash : name);
    m_summaryStage->setText(_selectedStage.isEmpty() ? dash : _selectedStage);
    const QString count = QString::number(_selectedSubjectIds.size()) + QStringLiteral(" مادة");
    m_summarySubjects->setText(_selectedSubjectIds.isEmpty() ? dash : count);
    m_summaryCount->setText(count);
}

std::optional<QString> AddStudentScreen::firstRefusal() const
{
    const QString name = _nameController->text().trimmed();
    if (name.isEmpty())
        return QStringLiteral("يرجى إدخال اسم الطالب");
    const QString phone = _phoneController->text();
    if (phone.isEmpty() || FormValidators::phone(phone))
        return QStringLiteral("يرجى إدخال رقم هاتف صالح");
    if (_selectedStage.isEmpty())
        return QStringLiteral("يرجى اختيار المرحلة الدراسية");
    const QString parentPhone = _parentPhoneController->text().trimmed();
    if (parentPhone.isEmpty() || FormValidators::phone(parentPhone))
        return QStringLiteral("يرجى إدخال رقم هاتف ولي الأمر بشكل صالح");
    const QString lowered = name.toLower();
    for (const Student &other : _existingStudents) {
        if (_isEditMode && other.id == m_student->id)
            continue;
        if (other.name.trimmed().toLower() == lowered)
            return QStringLiteral("هذا الاسم موجود بالفعل");
    }
    // A permanent discount is bounded, so no invoice can lose more than its total.
    if (_discountType != none) {
        if (_discountValueController->text().trimmed().isEmpty())
            return QStringLiteral("مطلوب");
        const double value = discountValue();
        if (value <= 0)
            return QStringLiteral("قيمة غير صالحة");
        if (_discountType == percentage && value > 100)
            return QStringLiteral("النسبة لا تزيد عن 100%");
    }
    return std::nullopt;
}

void AddStudentScreen::_showError(const QString &message)
{
    SnackBar::show(this, message, SnackBarKind::failure);
}

void AddStudentScreen::setSaving(bool saving)
{
    _isSaving = saving;
    m_save->setLoading(saving);
    m_save->setEnabled(!saving);
}

QCoro::Task<> AddStudentScreen::_handleSave()
{
    if (_isSaving)
        co_return;
    refreshSummary();
    if (const std::optional<QString> refusal = firstRefusal()) {
        _showError(*refusal);
        co_return;
    }
    setSaving(true);
    QPointer<AddStudentScreen> self(this);
    // Held in the frame: the screen may be gone when a call comes back.
    StudentsRepository *students = &m_students;
    const QString name = _nameController->text().trimmed();
    const QString phone = _phoneController->text().trimmed();
    const QString parentPhone = _parentPhoneController->text().trimmed();
    const double value = discountValue();
    try {
        QList<QJsonObject> rows;
        if (!_isEditMode) {
            Console::print(rule() + QStringLiteral("[STUDENT_FLOW] بدء عملية إضافة طالب جديد (handleSave - Add Mode)"));
            Console::print(QStringLiteral("[STUDENT_FLOW] اسم الطالب: ") + name);
            Console::print(QStringLiteral("[STUDENT_FLOW] رقم الهاتف: ") + phone);
            Console::print(QStringLiteral("[STUDENT_FLOW] المرحلة: ") + _selectedStage + rule());
            Student student;
            student.id = Ids::newUuid();
            student.name = name;
            student.phone = phone;
            const QDateTime now = Clock::instance().now();
            student.studentCode = QStringLiteral("STD") + QString::number(now.toMSecsSinceEpoch());
            student.email = trimmedOrNone(_emailController);
            student.address = _addressController->text().trimmed();
            student.stage = _selectedStage;
            student.subjectIds = _selectedSubjectIds;
            student.parentPhone = parentPhone;
            student.status = StudentStatus::active;
            student.createdAt = now;
            student.schoolName = trimmedOrNone(_schoolNameController);
            student.academicYear = trimmedOrNone(_academicYearController);
            student.discountType = _discountType;
            student.discountValue = value;
            student.discountReason = trimmedOrNone(_discountReasonController);
            const QStringList chosen = _selectedSubjectIds;

            // The subjects go in through the placement, which places only the courses new to the
            // student: handed in with the add, they would already be there and nothing be placed.
            Student created = student;
            if (!chosen.isEmpty())
                created.subjectIds.clear();
            const QJsonObject result = co_await students->addStudent(created);
            Console::print(rule() + QStringLiteral("[STUDENT_FLOW] ✅ تمت إضافة الطالب بنجاح!"));
            Console::print(QStringLiteral("[STUDENT_FLOW] النتيجة المرجعة:"));
            Console::print(QStringLiteral("[STUDENT_FLOW]   - student_code: ") + optionalText(result, "student_code"));
            Console::print(QStringLiteral("[STUDENT_FLOW]   - parent_code: ") + optionalText(result, "parent_code"));
            Console::print(QStringLiteral("[STUDENT_FLOW]   - student_id: ") + optionalText(result, "student_id") + rule());
            if (!chosen.isEmpty())
                rows = co_await students->updateStudentSubjects(student.id, chosen);
            if (!self)
                co_return;
            if (!rows.isEmpty())
                co_await _showAllocationReportDialog(rows);
            if (!self)
                co_return;
            auto code = [&result](const char *key) -> std::optional<QString> {
                const QString text = optionalText(result, key);
                return text.isEmpty() ? std::nullopt : std::optional(text);
            };
            Console::print(QStringLiteral("[STUDENT_UI] جاري عرض ديالوج أكواد الطالب (handleSave)"));
            Console::print(QStringLiteral("[STUDENT_UI]   - student_code: ") + optionalText(result, "student_code"));
            Console::print(QStringLiteral("[STUDENT_UI]   - parent_code: ") + optionalText(result, "parent_code"));
            co_await _showInvitationCodeDialog(student, code("parent_code"), code("student_code"));
            if (!self)
                co_return;
            if (AppRouter *router = AppRouter::of(this))
                router->go(QStringLiteral("/students"));
        } else {
            Console::print(rule() + QStringLiteral("[STUDENT_FLOW] بدء عملية تحديث بيانات الطالب (handleSave - Edit Mode)"));
            Console::print(QStringLiteral("[STUDENT_FLOW] اسم الطالب: ") + name + QStringLiteral(" (ID: ") + m_student->id
                           + QStringLiteral(")") + rule());
            // A plain copy: an emptied optional field clears the stored value.
            Student edited = *m_student;
            edited.name = name;
            edited.phone = phone;
            edited.email = trimmedOrNone(_emailController);
            edited.address = _addressController->text().trimmed();
            edited.stage = _selectedStage;
            // Chosen subjects go in through the placement (as for an add), which places only the
            // courses new to the student; none chosen changes no enrolment.
            const QStringList chosen = _selectedSubjectIds;
            edited.subjectIds = chosen.isEmpty() ? chosen : m_loadedSubjectIds;
            edited.parentPhone = parentPhone;
            edited.schoolName = trimmedOrNone(_schoolNameController);
            edited.academicYear = trimmedOrNone(_academicYearController);
            edited.discountType = _discountType;
            edited.discountValue = value;
            edited.discountReason = trimmedOrNone(_discountReasonController);
            co_await students->updateStudent(edited);
            if (!chosen.isEmpty())
                rows = co_await students->updateStudentSubjects(edited.id, chosen);
            if (!self)
                co_return;
            if (!rows.isEmpty())
                co_await _showAllocationReportDialog(rows);
            if (!self)
                co_return;
            SnackBar::show(this, savedText(), SnackBarKind::success, 4000);
            setSaving(false);
            if (AppRouter *router = AppRouter::of(this))
                router->pop(true);
            co_return;
        }
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        Console::print(QStringLiteral("[STUDENT_FLOW] ❌ خطأ في عملية الحفظ: ") + text);
        if (self)
            _showError(saveFailedText(text));
    }
    if (self)
        setSaving(false);
}

QCoro::Task<> AddStudentScreen::_showAllocationReportDialog(QList<QJsonObject> rows)
{
    co_await StudentSaveDialogs::placementReport(this, rows);
}

QCoro::Task<> AddStudentScreen::_showInvitationCodeDialog(Student student, std::optional<QString> parentCode,
                                                          std::optional<QString> studentCode)
{
    Console::print(QStringLiteral("[INVITATION_CODE] عرض ديالوج أكواد الدعوة للطالب: ") + student.name);
    Console::print(QStringLiteral("[INVITATION_CODE] كود الطالب: ") + studentCode.value_or(QStringLiteral("null")));
    Console::print(QStringLiteral("[INVITATION_CODE] كود ولي الأمر: ") + parentCode.value_or(QStringLiteral("null")));
    co_await StudentSaveDialogs::invitationCodes(this, student, parentCode, studentCode);
}
