/*
 * Builds a filter form from a list of options and keeps a working copy of the values, m_values,
 * which the controls both edit and show. The constructor builds header, body and footer, then
 * calls render(), which needs the count label and the controls made by those steps. A user's edit
 * goes through updateFilterValue(), which stores the value and renders again, so render() must not
 * set off the edit handlers itself. Apply emits the working copy; Reset empties it and emits a
 * signal of its own.
 */
#include "shared/widgets/filter_panel.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "core/l10n/app_strings.h"
#include "core/theme/app_icons.h"
#include "core/theme/app_typography.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/flow_layout.h"

namespace {

// Shared by the header and the panel's own background, so that both curves coincide.
constexpr int kTopRadius = 24;
constexpr int kSliderSteps = 10000; // a continuous 0..100 in hundredths

// Runs clockwise from the bottom left corner. arcTo() counts degrees counter-clockwise from three
// o'clock, so a start of 180 with a sweep of -90 leads from the left edge up to the top one. The
// corners stay apart while the rect is at least 2 * radius wide, 48 pixels for kTopRadius.
QPainterPath topRoundedPath(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    path.moveTo(rect.left(), rect.bottom());
    path.lineTo(rect.left(), rect.top() + radius);
    path.arcTo(QRectF(rect.left(), rect.top(), 2 * radius, 2 * radius), 180, -90);
    path.lineTo(rect.right() - radius, rect.top());
    path.arcTo(QRectF(rect.right() - 2 * radius, rect.top(), 2 * radius, 2 * radius), 90, -90);
    path.lineTo(rect.right(), rect.bottom());
    path.closeSubpath();
    return path;
}

// The purple band on top of the panel.
class Header final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The gradient runs from the top corner on the layout's start side to the opposite bottom
        // corner, so a right-to-left layout gets the mirror image.
        QLinearGradient g(rtl ? QPointF(width(), 0) : QPointF(0, 0),
            rtl ? QPointF(0, height()) : QPointF(width(), height()));
        const RoleColors &roles = ThemeManager::instance().theme().roles;
        g.setColorAt(0, roles.filterStart);
        g.setColorAt(1, roles.filterEnd);
        p.fillPath(topRoundedPath(rect(), kTopRadius), g);
    }
};

// The header's shadow, laid over the top of the body so it can fall onto it.
class HeaderShadow final : public QWidget
{
public:
    explicit HeaderShadow(QWidget *parent)
        : QWidget(parent)
    {
        // The shadow lies above the list, so without this it would catch the clicks and wheel
        // turns meant for the strip under it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        QLinearGradient g(0, 0, 0, height());
        QColor c = ThemeManager::instance().theme().roles.filterAction;
        c.setAlphaF(0.30);
        g.setColorAt(0, c);
        // The same colour at zero alpha, so that only the opacity changes on the way down and not
        // the hue.
        c.setAlphaF(0);
        g.setColorAt(1, c);
        p.fillRect(rect(), g);
    }
};

// The footer strip: a light grey (a dark one in the dark theme) with a hairline on top.
class Footer final : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const RoleColors &roles = ThemeManager::instance().theme().roles;
        p.fillRect(rect(), roles.filterFooter);
        // Painted after the background fill, which would otherwise cover the line.
        p.fillRect(QRect(0, 0, width(), 1), roles.filterFooterLine);
    }
};

QLabel *titleLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setFont(AppTypography::titleMediumStyle().font());
    return label;
}

} // namespace

// Edits change m_values, a copy, so the caller's initialValues stay as they were. m_datePicker
// starts as the real dialog, and selectDate() opens its picker through that member.
FilterPanel::FilterPanel(
    const QList<FilterOption> &filters, const FilterValues &initialValues, QWidget *parent)
    : QWidget(parent)
    , m_filters(filters)
    , m_values(initialValues)
    , m_datePicker(&DatePickerDialog::pick)
{
    setObjectName(QStringLiteral("filterPanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());
    // The stretch factor gives the body the spare height, while the header and the footer keep
    // their own.
    column->addWidget(buildBody(), 1);
    column->addWidget(buildFooter());
    // The panel, header, shadow and footer look up their colours while painting, so a repaint is
    // enough to bring in the new theme's.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
    render();
}

// Besides the visible band this creates m_countLabel, which render() fills and hides, so it has to
// run before the first render().
QWidget *FilterPanel::buildHeader()
{
    auto *header = new Header(this);
    header->setObjectName(QStringLiteral("filterPanelHeader"));

    auto *tile = new QLabel(header);
    const QColor onHeader = ThemeManager::instance().theme().roles.onFilled;
    tile->setPixmap(AppIcons::pixmap(AppIcon::filter, 24, onHeader, devicePixelRatioF()));
    tile->setFixedSize(44, 44);
    tile->setAlignment(Qt::AlignCenter);
    StyleRole::set(tile, StyleRole::onColorTile);
    tile->setStyleSheet(QStringLiteral("border-radius: 12px;"));

    setWindowTitle(QStringLiteral("خيارات الفلترة"));
    auto *title = new QLabel(windowTitle(), header);
    title->setObjectName(QStringLiteral("filterPanelTitle"));
    QFont titleFont = AppTypography::headlineMediumStyle().withWeight(700).font();
    title->setFont(titleFont);
    StyleRole::set(title, StyleRole::onColorText);

    m_countLabel = new QLabel(header);
    m_countLabel->setObjectName(QStringLiteral("filterActiveCount"));
    m_countLabel->setFont(AppTypography::bodySmallStyle().font());
    StyleRole::set(m_countLabel, StyleRole::onColorSoftText);

    m_closeButton = new QToolButton(header);
    m_closeButton->setObjectName(QStringLiteral("filterCloseButton"));
    m_closeButton->setIcon(AppIcons::icon(AppIcon::close, onHeader));
    m_closeButton->setIconSize(QSize(24, 24));
    m_closeButton->setAutoRaise(true);
    m_closeButton->setToolTip(QStringLiteral("إغلاق"));
    m_closeButton->setAccessibleName(AppStrings::of().pick(u"إغلاق", u"Close"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    connect(m_closeButton, &QToolButton::clicked, this, &FilterPanel::closeRequested);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    // Without AlignAbsolute, AlignLeft means the start side: the layout mirrors it to the right in
    // a right-to-left layout.
    texts->addWidget(title, 0, Qt::AlignLeft);
    texts->addWidget(m_countLabel, 0, Qt::AlignLeft);

    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 20, 20, 20);
    row->setSpacing(0);
    row->addWidget(tile);
    row->addSpacing(16);
    row->addLayout(texts, 1);
    row->addWidget(m_closeButton);
    return header;
}

QWidget *FilterPanel::buildBody()
{
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("filterPanelBody"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, so that the background painted by FilterPanel::paintEvent() shows behind the
    // controls. The object names confine the rule to the scroll area and its list.
    scroll->setStyleSheet(QStringLiteral(
        "QScrollArea#filterPanelBody, QScrollArea#filterPanelBody > QWidget > QWidget#filterPanelList { background: transparent; }"));

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("filterPanelList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(16, 16, 16, 0);
    column->setSpacing(0);
    for (const FilterOption &option : std::as_const(m_filters)) {
        column->addWidget(buildControl(option));
        column->addSpacing(16);
    }
    // Takes the height left over, so that a few filters stay together at the top.
    column->addStretch();
    scroll->setWidget(list);

    // A child of the scroll area and not of the list, so the shadow stays under the header while
    // the list scrolls.
    auto *shadow = new HeaderShadow(scroll);
    // The generous fixed width saves following each resize: the scroll area clips what reaches
    // past its edge.
    shadow->setGeometry(0, 0, 4000, 8);
    // Puts the shadow above the viewport, which would otherwise paint the list over it.
    shadow->raise();
    return scroll;
}

QWidget *FilterPanel::buildFooter()
{
    auto *footer = new Footer(this);
    footer->setObjectName(QStringLiteral("filterPanelFooter"));

    m_resetButton = new QPushButton(QStringLiteral("إعادة تعيين"), footer);
    m_resetButton->setObjectName(QStringLiteral("filterResetButton"));
    StyleRole::set(m_resetButton, StyleRole::outlinedButton);
    m_resetButton->setIcon(
        AppIcons::icon(AppIcon::refresh, ThemeManager::instance().theme().components.accent));
    m_resetButton->setIconSize(QSize(18, 18));
    m_resetButton->setStyleSheet(
        QStringLiteral("QPushButton { padding: 13px 8px; border-radius: 12px; text-align: center; }"));
    m_resetButton->setCursor(Qt::PointingHandCursor);

    m_applyButton = new QPushButton(QStringLiteral("تطبيق"), footer);
    m_applyButton->setObjectName(QStringLiteral("filterApplyButton"));
    m_applyButton->setIcon(AppIcons::icon(AppIcon::check, ThemeManager::instance().theme().roles.onFilled));
    m_applyButton->setIconSize(QSize(18, 18));
    StyleRole::set(m_applyButton, StyleRole::filterAction);
    m_applyButton->setStyleSheet(
        QStringLiteral("QPushButton { padding: 14px 8px; border-radius: 12px; text-align: center; }"));
    m_applyButton->setCursor(Qt::PointingHandCursor);

    connect(m_resetButton, &QPushButton::clicked, this, &FilterPanel::resetFilters);
    connect(m_applyButton, &QPushButton::clicked, this, &FilterPanel::applyFilters);

    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    // Factors of 1 and 2 share out the row's width, so the apply button gets about twice the room
    // of the reset button.
    row->addWidget(m_resetButton, 1);
    row->addWidget(m_applyButton, 2);
    return footer;
}

// Makes the widgets of one filter, connects their edits to updateFilterValue() under the filter's
// key, and records them in m_controls for render(). The record is appended at the end, once the
// pointers for its type are filled in; a new filter type needs a case here and a matching one in
// render().
QWidget *FilterPanel::buildControl(const FilterOption &option)
{
    Control control;
    control.option = option;
    const QString key = option.key;
    const QString name = QStringLiteral("filter_") + key;
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    switch (option.type) {
    case FilterType::text: {
        auto *label = new QLabel(option.label, box);
        StyleRole::set(label, StyleRole::fieldLabel);
        control.text = new QLineEdit(box);
        control.text->setObjectName(name);
        control.text->setAccessibleName(option.label);
        // textEdited() is emitted for the user's typing and not for setText(), so render() can
        // write to the field without coming back here.
        connect(control.text, &QLineEdit::textEdited, this,
            [this, key](const QString &text) { updateFilterValue(key, text); });
        column->setSpacing(4);
        column->addWidget(label, 0, Qt::AlignLeft);
        column->addWidget(control.text);
        break;
    }
    case FilterType::dropdown: {
        auto *card = new QFrame(box);
        card->setObjectName(name + QStringLiteral("_card"));
        StyleRole::set(card, StyleRole::outlinedCard);
        auto *inner = new QVBoxLayout(card);
        inner->setContentsMargins(12, 4, 12, 4);
        inner->setSpacing(0);
        auto *label = new QLabel(option.label, card);
        StyleRole::set(label, StyleRole::fieldLabel);
        control.combo = new QComboBox(card);
        control.combo->setObjectName(name);
        control.combo->setAccessibleName(option.label);
        control.combo->setPlaceholderText(option.label);
        control.combo->setStyleSheet(
            QStringLiteral("QComboBox { border: none; background: transparent; padding: 4px 0px; }"));
        // The label is what the user sees, while the value travels as item data: the handler below
        // stores it and render() finds the item by it.
        for (const FilterOptionItem &item : option.options)
            control.combo->addItem(item.label, item.value);
        // activated() reports a choice by the user, not an index set in code, so render() does not
        // trigger it.
        connect(control.combo, &QComboBox::activated, this, [this, key, combo = control.combo](int index) {
            if (index >= 0)
                updateFilterValue(key, combo->itemData(index).toString());
        });
        inner->addWidget(label, 0, Qt::AlignLeft);
        inner->addWidget(control.combo);
        column->addWidget(card);
        break;
    }
    case FilterType::dateRange: {
        column->addWidget(titleLabel(option.label, box), 0, Qt::AlignLeft);
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        for (const bool start : { true, false }) {
            auto *side = new QVBoxLayout;
            side->setSpacing(4);
            auto *sideLabel = new QLabel(start ? QStringLiteral("من") : QStringLiteral("إلى"), box);
            StyleRole::set(sideLabel, StyleRole::fieldLabel);
            auto *field = new QLineEdit(box);
            field->setObjectName(name + (start ? QStringLiteral("_from") : QStringLiteral("_to")));
            // Typing is shut out, so the text changes only through render(), from the dates held
            // in m_values.
            field->setReadOnly(true);
            field->setAccessibleName(start ? QStringLiteral("من") : QStringLiteral("إلى"));
            field->setCursor(Qt::PointingHandCursor);
            // One event filter serves both date fields of each range filter; these two properties
            // tell it which filter and which end of the range a field stands for.
            field->setProperty("filterKey", key);
            field->setProperty("rangeStart", start);
            field->installEventFilter(this);
            (start ? control.from : control.to) = field;
            side->addWidget(sideLabel, 0, Qt::AlignLeft);
            side->addWidget(field);
            row->addLayout(side, 1);
        }
        column->addLayout(row);
        break;
    }
    case FilterType::checkbox: {
        column->addWidget(titleLabel(option.label, box), 0, Qt::AlignLeft);
        auto *chips = new QWidget(box);
        auto *flow = new FlowLayout(8, 4, chips);
        for (const FilterOptionItem &item : option.options) {
            auto *chip = new QPushButton(item.label, chips);
            chip->setObjectName(name + QLatin1Char('_') + item.value);
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            StyleRole::set(chip, StyleRole::chip);
            // Starts from the stored list, or from an empty one when the key is missing or holds
            // another kind of value. New choices go to the end, which keeps the order of choosing:
            // with [a, c] held, ticking b gives [a, c, b], and then unticking a gives [c, b].
            connect(chip, &QPushButton::clicked, this, [this, key, value = item.value](bool chosen) {
                const FilterValue current = m_values.value(key);
                QStringList list;
                if (const auto *held = std::get_if<QStringList>(&current))
                    list = *held;
                if (chosen)
                    list.append(value);
                else
                    list.removeOne(value);
                updateFilterValue(key, list);
            });
            // Chips are kept in the order of option.options, because render() pairs the two lists
            // by index.
            control.chips.append(chip);
            flow->addWidget(chip);
        }
        column->addWidget(chips);
        break;
    }
    case FilterType::slider: {
        control.sliderLabel = titleLabel(QString(), box);
        control.sliderLabel->setObjectName(name + QStringLiteral("_label"));
        control.slider = new QSlider(Qt::Horizontal, box);
        control.slider->setObjectName(name);
        control.slider->setAccessibleName(option.label);
        // Set before the connection below, so that preparing the range cannot store a value.
        control.slider->setRange(0, kSliderSteps);
        // A QSlider holds whole numbers, so its position is scaled to 0..100: position 2550 is
        // stored as 25.5. valueChanged() also follows setValue(), which is why render() blocks the
        // slider's signals.
        connect(control.slider, &QSlider::valueChanged, this,
            [this, key](int position) { updateFilterValue(key, position * 100.0 / kSliderSteps); });
        column->addWidget(control.sliderLabel, 0, Qt::AlignLeft);
        column->addWidget(control.slider);
        break;
    }
    }
    m_controls.append(control);
    return box;
}

// An empty text stands for a count of zero, and render() hides the label on it.
QString FilterPanel::activeCountText() const
{
    const int count = FilterValuesUtil::activeCount(m_values);
    return count > 0 ? QString::number(count) + QStringLiteral(" فلتر نشط") : QString();
}

// Replaces the value under the key and shows the result. A cleared field stays in m_values as an
// empty text or list, which activeCount() leaves out.
void FilterPanel::updateFilterValue(const QString &key, const FilterValue &value)
{
    m_values.insert(key, value);
    render();
}

// Shows the working copy in every control. A value of the wrong kind for its filter, or a
// dropdown value that matches no item, shows as no value.
void FilterPanel::render()
{
    const QString count = activeCountText();
    m_countLabel->setText(count);
    m_countLabel->setVisible(!count.isEmpty());

    for (const Control &c : std::as_const(m_controls)) {
        const QString &key = c.option.key;
        const FilterValue value = m_values.value(key, FilterValue());
        // A default FilterValue holds an empty QString, so the value alone cannot tell a missing
        // key from an empty text. Without this flag a dropdown with no entry would look for an
        // item whose value is empty.
        const bool present = m_values.contains(key);
        switch (c.option.type) {
        case FilterType::text: {
            const QString *text = present ? std::get_if<QString>(&value) : nullptr;
            const QString shown = text ? *text : QString();
            // While the user types, the field already shows the stored text and is left alone;
            // setText() would move the cursor to the end and clear the undo history.
            if (c.text->text() != shown)
                c.text->setText(shown);
            break;
        }
        case FilterType::dropdown: {
            const QString *chosen = present ? std::get_if<QString>(&value) : nullptr;
            const QSignalBlocker block(c.combo);
            // findData() gives -1 when no item matches, and index -1 makes the combo box show its
            // placeholder, the filter's label.
            c.combo->setCurrentIndex(chosen ? c.combo->findData(*chosen) : -1);
            break;
        }
        case FilterType::dateRange: {
            const DateRange *range = present ? std::get_if<DateRange>(&value) : nullptr;
            // The ends are shown independently: a range with only a start fills this field and
            // leaves the other empty.
            c.from->setText(range && range->start ? FilterValuesUtil::dateText(*range->start) : QString());
            c.to->setText(range && range->end ? FilterValuesUtil::dateText(*range->end) : QString());
            // A date has no letters to give it a direction: keep it on the start side.
            const Qt::Alignment start
                = (layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute
                | Qt::AlignVCenter;
            c.from->setAlignment(start);
            c.to->setAlignment(start);
            break;
        }
        case FilterType::checkbox: {
            const QStringList *list = present ? std::get_if<QStringList>(&value) : nullptr;
            // The shared index is valid because buildControl() appended one chip per option.
            // setChecked() does not emit clicked(), so the chip's handler stays quiet.
            for (int i = 0; i < c.chips.size(); ++i)
                c.chips.at(i)->setChecked(list && list->contains(c.option.options.at(i).value));
            break;
        }
        case FilterType::slider: {
            const double *number = present ? std::get_if<double>(&value) : nullptr;
            const double shown = number ? *number : 0.0;
            // The label rounds to a whole number while the slider keeps hundredths: 25.5 reads as
            // 26, with the slider at position 2550.
            c.sliderLabel->setText(
                c.option.label + QStringLiteral(": ") + QString::number(std::lround(shown)));
            const int position = int(std::lround(qBound(0.0, shown, 100.0) * kSliderSteps / 100.0));
            if (c.slider->value() != position) {
                // Unblocked, setValue() would run the edit handler, store the rounded value and
                // render again: a held 33.333 gives position 3333 and would turn into 33.33 just
                // by being shown.
                const QSignalBlocker block(c.slider);
                c.slider->setValue(position);
            }
            break;
        }
        }
    }
}

// Asks for one end of a range and returns at once; the lambda finishes the work when the picker
// answers. The picker starts at today's date and offers 2000 to the first day of 2100.
void FilterPanel::selectDate(const QString &key, bool start)
{
    // The answer comes later, when the panel may be gone; the guarded pointer then reads as null
    // and the answer is dropped.
    QPointer<FilterPanel> self(this);
    m_datePicker(this, QDate::currentDate(), QDate(2000, 1, 1), QDate(2100, 1, 1),
        [self, key, start](std::optional<QDate> picked) {
            // A cancelled picker leaves the stored range as it was.
            if (!self || !picked)
                return;
            // Read when the answer arrives and not when the picker opened, so the other end is the
            // current one. With a start of 2024/3/5 held, picking 2024/3/9 as the end keeps that
            // start.
            const FilterValue current = self->m_values.value(key);
            DateRange range;
            if (const auto *held = std::get_if<DateRange>(&current); held && self->m_values.contains(key))
                range = *held;
            (start ? range.start : range.end) = *picked;
            self->updateFilterValue(key, range);
        });
}

// Hands out the working copy and keeps it, so the user can go on editing from the applied values.
void FilterPanel::applyFilters()
{
    emit filtersApplied(m_values);
}

void FilterPanel::resetFilters()
{
    // The values are cleared and shown before the signal goes out, so a directly connected slot
    // finds the panel already empty. filtersApplied() is not emitted here.
    m_values.clear();
    render();
    emit filtersReset();
}

void FilterPanel::changeEvent(QEvent *event)
{
    // The date fields use an absolute alignment that render() derives from the layout direction,
    // so a change of direction has to run it again.
    if (event->type() == QEvent::LayoutDirectionChange)
        render();
    QWidget::changeEvent(event);
}

// Opens the picker for a date field on a mouse release or on Space, Return or Enter. A watched
// object without the filterKey property gives an invalid QVariant and falls through to the base
// class.
bool FilterPanel::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant key = watched->property("filterKey");
    if (key.isValid()) {
        const bool click = event->type() == QEvent::MouseButtonRelease;
        const bool keyPress = event->type() == QEvent::KeyPress
            && (static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Return
                || static_cast<QKeyEvent *>(event)->key() == Qt::Key_Enter);
        if (click || keyPress) {
            selectDate(key.toString(), watched->property("rangeStart").toBool());
            // Consumed, so that the line edit does not handle the same click or key as well.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FilterPanel::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The same shape as the header's, so the panel's background does not show outside the header's
    // rounded corners.
    p.fillPath(topRoundedPath(rect(), kTopRadius), ThemeManager::instance().theme().scaffoldBackground);
}
