/*
 * Shows the cubit's state as one of three stacked pages: a loading sign, an error with a retry
 * button, or the inventory. A state change runs render, which passes a loaded state to showLoaded;
 * that keeps a copy in m_loaded, fills the figures and rebuilds both tabs from it. Searching and
 * theme changes redraw from the copy without another load. The dialogs do not touch what is shown:
 * their signals start a cubit operation, and the page follows when the cubit's state changes.
 */
#include "features/inventory/presentation/material_inventory_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedLayout>

#include <algorithm>

#include "core/theme/app_icons.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_manager.h"
#include "core/theme/tone_colors.h"
#include "core/utils/form_utils.h"
#include "features/inventory/presentation/add_material_dialog.h"
#include "features/inventory/presentation/material_card.h"
#include "features/inventory/presentation/sell_material_dialog.h"
#include "platform/async.h"
#include "platform/clock.h"
#include "platform/ids.h"
#include "shared/widgets/app_button.h"
#include "shared/widgets/app_search_bar.h"
#include "shared/widgets/confirm_dialog.h"
#include "shared/widgets/layout_clearing.h"
#include "shared/widgets/lazy_column.h"
#include "shared/widgets/loading_indicator.h"
#include "shared/widgets/max_extent_grid.h"
#include "shared/widgets/stat_card.h"

namespace {

// Used by the add button and by the empty list's hint, which quotes the button, so the two texts
// stay the same.
const QString addLabel = QStringLiteral("إضافة ملزمة جديدة");

QString money(double amount)
{
    return FormUtils::wholeCurrency(amount, QStringLiteral(" ج.م"));
}

// The context is read only for its pixel ratio. The label has no parent yet; the layout it is
// added to gives it one.
QLabel *iconLabel(AppIcon icon, const QColor &color, int size, const QWidget *context)
{
    auto *label = new QLabel;
    label->setPixmap(AppIcons::pixmap(icon, size, color, context->devicePixelRatioF()));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A centred icon over one or two lines of text.
QWidget *emptyView(
    const QString &objectName, const QString &title, const QString &hint, const QWidget *context)
{
    auto *box = new QWidget;
    box->setObjectName(objectName);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(16, 48, 16, 48);
    column->setSpacing(10);
    // Together with the stretch at the end this keeps the text in the middle when the box is given
    // more height.
    column->addStretch(1);
    column->addWidget(
        iconLabel(AppIcon::inbox, ToneColors::of(Tone::grey).strong, 56, context), 0, Qt::AlignHCenter);
    auto *titleLabel = new QLabel(title);
    titleLabel->setObjectName(QStringLiteral("emptyTitle"));
    titleLabel->setAlignment(Qt::AlignCenter);
    titleLabel->setWordWrap(true);
    StyleRole::set(titleLabel, StyleRole::emptyTitle);
    column->addWidget(titleLabel);
    // Without a hint no label is made, so the column has no empty line and no extra spacing under
    // the title.
    if (!hint.isEmpty()) {
        auto *hintLabel = new QLabel(hint);
        hintLabel->setObjectName(QStringLiteral("emptyHint"));
        hintLabel->setAlignment(Qt::AlignCenter);
        hintLabel->setWordWrap(true);
        StyleRole::set(hintLabel, StyleRole::emptyMessage);
        column->addWidget(hintLabel);
    }
    column->addStretch(1);
    return box;
}

// Where a tab's content goes, replaced whole at every redraw.
QWidget *contentHost(const QString &objectName)
{
    auto *host = new QWidget;
    host->setObjectName(objectName);
    auto *column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    return host;
}

// The old content is cleared before the new is added; the other way round the new widget would be
// in the layout when it is cleared.
void replaceContent(QWidget *host, QWidget *content)
{
    LayoutClearing::clearLater(host->layout());
    host->layout()->addWidget(content);
}

QPushButton *tabButton(const QString &objectName)
{
    auto *button = new QPushButton;
    button->setObjectName(objectName);
    // A click flips a checkable button by itself. selectTab sets the checked state again
    // afterwards, so pressing the tab already open does not leave it unchecked.
    button->setCheckable(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QLabel *badgeLabel(const QString &objectName, const QString &text, Tone tone)
{
    const ToneColors colors = ToneColors::of(tone);
    auto *badge = new QLabel(text);
    badge->setObjectName(objectName);
    badge->setStyleSheet(
        QStringLiteral("background: %1; color: %2; border-radius: 8px; padding: 3px 8px; font-weight: bold;")
            .arg(colors.tint.name(), colors.deep.name()));
    return badge;
}

// Builds one line of the sales log. The sale and the name are read only while the row is built, so
// neither has to outlive the call.
QWidget *saleRow(const MaterialSaleEntity &sale, const QString &studentName, const QWidget *context)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("saleRow"));
    auto *outer = new QVBoxLayout(row);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto *line = new QHBoxLayout;
    line->setContentsMargins(8, 10, 8, 10);
    line->setSpacing(12);
    const ToneColors green = ToneColors::of(Tone::green);
    QLabel *tick = iconLabel(AppIcon::checkCircle, green.strong, 22, context);
    // A square of 40 with a corner radius of 20 is drawn as a full circle.
    tick->setFixedSize(40, 40);
    tick->setStyleSheet(QStringLiteral("background: %1; border-radius: 20px;").arg(green.tint.name()));
    line->addWidget(tick);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *student = new QLabel(studentName);
    student->setObjectName(QStringLiteral("saleStudent"));
    student->setStyleSheet(QStringLiteral("font-weight: bold;"));
    // The repository gives the times in UTC, so the conversion is needed for the hour to be right:
    // a sale at 08:00 UTC reads 10:00 two hours ahead. The Arabic locale is named so that the am
    // or pm mark does not follow the system's language.
    const QString when
        = QLocale(QLocale::Arabic).toString(sale.date.toLocalTime(), QStringLiteral("yyyy-MM-dd • hh:mm a"));
    auto *details = new QLabel(
        QStringLiteral("الكمية: ") + QString::number(sale.quantity) + QStringLiteral(" | التاريخ: ") + when);
    details->setObjectName(QStringLiteral("saleDetails"));
    StyleRole::set(details, StyleRole::mutedText);
    texts->addWidget(student);
    texts->addWidget(details);
    line->addLayout(texts, 1);
    auto *ends = new QVBoxLayout;
    ends->setSpacing(4);
    // The total stored with the sale, not one worked out from the material, so a later change of
    // price leaves old rows as they were.
    auto *total = new QLabel(money(sale.totalPrice));
    total->setObjectName(QStringLiteral("saleTotal"));
    total->setStyleSheet(QStringLiteral("font-weight: bold;"));
    ends->addWidget(total, 0, Qt::AlignRight);
    // Both badges carry the same object name, so a lookup by name finds the badge whether the sale
    // is paid or deferred.
    ends->addWidget(sale.isPaid
            ? badgeLabel(QStringLiteral("salePaidBadge"), QStringLiteral("مدفوع"), Tone::green)
            : badgeLabel(QStringLiteral("salePaidBadge"), QStringLiteral("آجل"), Tone::orange),
        0, Qt::AlignRight);
    line->addLayout(ends);
    outer->addLayout(line);
    auto *divider = new QFrame;
    StyleRole::set(divider, StyleRole::divider);
    divider->setFixedHeight(1);
    outer->addWidget(divider);
    return row;
}

} // namespace

MaterialInventoryView::MaterialInventoryView(InventoryCubit &cubit, QWidget *parent)
    : QWidget(parent)
    , m_cubit(cubit)
    , m_stack(new QStackedLayout(this))
    , m_loading(new LoadingIndicator)
{
    // The pages are built before the render at the end, because render and showLoaded write
    // straight into their labels, cards and hosts.
    m_errorPage = buildErrorPage();
    m_pageScroll = new QScrollArea;
    m_pageScroll->setObjectName(QStringLiteral("inventoryScroll"));
    // Lets the page follow the width of the window; with the horizontal bar off, only its height
    // scrolls.
    m_pageScroll->setWidgetResizable(true);
    m_pageScroll->setFrameShape(QFrame::NoFrame);
    m_pageScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_loadedPage = buildLoadedPage();
    m_pageScroll->setWidget(m_loadedPage);
    setObjectName(QStringLiteral("materialInventoryView"));
    m_loading->setObjectName(QStringLiteral("inventoryLoading"));
    m_stack->addWidget(m_loading);
    m_stack->addWidget(m_errorPage);
    m_stack->addWidget(m_pageScroll);
    connect(&m_cubit, &StateHolderBase::stateChanged, this, &MaterialInventoryView::render);
    // The cards and rows take the theme's colours when they are made.
    connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
        // In the other states there is nothing to redraw: the cards are made afresh, in the new
        // colours, when the next loaded state comes.
        if (std::holds_alternative<InventoryLoaded>(m_cubit.state()))
            showLoaded(m_loaded);
    });
    // The cubit already has a state at this point and no signal will repeat it, so the first page
    // is chosen by hand.
    render();
}

void MaterialInventoryView::render()
{
    const InventoryState &state = m_cubit.state();
    if (const auto *loaded = std::get_if<InventoryLoaded>(&state)) {
        showLoaded(*loaded);
        m_stack->setCurrentWidget(m_pageScroll);
    } else if (const auto *error = std::get_if<InventoryError>(&state)) {
        // The message already starts with the failed operation's prefix, so the page needs only a
        // general word before it.
        m_errorText->setText(QStringLiteral("حدث خطأ: ") + error->failure.message());
        m_stack->setCurrentWidget(m_errorPage);
    } else {
        // Covers the initial and the loading state. The loaded page stays in the stack behind, so
        // its search text and open tab are still there afterwards.
        m_stack->setCurrentWidget(m_loading);
    }
}

// Built once with an empty text; render fills m_errorText whenever an error state arrives.
QWidget *MaterialInventoryView::buildErrorPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("inventoryErrorPage"));
    auto *column = new QVBoxLayout(page);
    column->addStretch(1);
    column->addWidget(
        iconLabel(AppIcon::error, ToneColors::of(Tone::red).strong, 56, this), 0, Qt::AlignHCenter);
    m_errorText = new QLabel;
    m_errorText->setObjectName(QStringLiteral("inventoryErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    m_errorText->setWordWrap(true);
    column->addWidget(m_errorText);
    auto *retry = new AppButton(QStringLiteral("إعادة المحاولة"));
    retry->setObjectName(QStringLiteral("retryButton"));
    retry->setIcon(AppIcons::icon(AppIcon::refresh, Qt::white));
    column->addWidget(retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Loads the inventory again even when it was a write that failed. The write is not repeated,
    // so a refused sale has to be entered anew.
    connect(retry, &AppButton::clicked, this, [this] { Async::start(m_cubit.loadInventory()); });
    return page;
}

// Builds the parts that stay as long as the view does. Later redraws replace only what is inside
// the two hosts, so the search field is not rebuilt while someone types in it.
QWidget *MaterialInventoryView::buildLoadedPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("inventoryPage"));
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    const QColor blue = ToneColors::of(Tone::blue).strong;
    const QColor green = ToneColors::of(Tone::green).strong;
    const QColor orange = ToneColors::of(Tone::orange).strong;
    // The figures are left empty here; showLoaded sets them from each loaded state.
    m_stockStat
        = new StatCard(QStringLiteral("إجمالي الملازم"), {}, {}, AppIcons::icon(AppIcon::book, blue), blue);
    m_stockStat->setObjectName(QStringLiteral("stockStat"));
    m_salesStat = new StatCard(
        QStringLiteral("إجمالي المبيعات"), {}, {}, AppIcons::icon(AppIcon::money, green), green);
    m_salesStat->setObjectName(QStringLiteral("salesStat"));
    m_lowStat = new StatCard(QStringLiteral("مخزون منخفض"), {}, QStringLiteral("تستوجب إعادة الطباعة"),
        AppIcons::icon(AppIcon::warning, orange), orange);
    m_lowStat->setObjectName(QStringLiteral("lowStockStat"));
    // Starts as a row; resizeEvent turns it into a column on a narrow window.
    m_statsRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_statsRow->setSpacing(16);
    // Equal stretch factors share the width evenly between the cards.
    for (StatCard *card : { m_stockStat, m_salesStat, m_lowStat })
        m_statsRow->addWidget(card, 1);
    column->addLayout(m_statsRow);

    m_search = new AppSearchBar(QStringLiteral("بحث باسم الملزمة..."));
    m_search->setObjectName(QStringLiteral("inventorySearch"));
    m_search->setFilterButtonsShown(false);
    column->addWidget(m_search);

    m_toolsRow = new QBoxLayout(QBoxLayout::LeftToRight);
    m_toolsRow->setSpacing(8);
    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(8);
    m_stockTab = tabButton(QStringLiteral("stockTab"));
    m_salesTab = tabButton(QStringLiteral("salesTab"));
    tabs->addWidget(m_stockTab);
    tabs->addWidget(m_salesTab);
    tabs->addStretch(1);
    m_toolsRow->addLayout(tabs, 1);
    auto *add = new AppButton(addLabel);
    add->setObjectName(QStringLiteral("addMaterialButton"));
    add->setIcon(AppIcons::icon(AppIcon::add, Qt::white));
    m_toolsRow->addWidget(add);
    column->addLayout(m_toolsRow);

    m_stockHost = contentHost(QStringLiteral("stockContent"));
    m_salesHost = contentHost(QStringLiteral("salesContent"));
    column->addWidget(m_stockHost);
    column->addWidget(m_salesHost);
    // Takes the height left over, so a short list stays under the tabs instead of being spread
    // down the page.
    column->addStretch(1);

    connect(m_search, &AppSearchBar::changed, this, [this](const QString &text) {
        // A repeated signal with the same text would otherwise rebuild all the cards for nothing.
        if (text == m_searchText)
            return;
        m_searchText = text;
        // The search filters the stock alone; the sales log and the figures above are not touched
        // by it.
        renderStock();
    });
    connect(m_stockTab, &QPushButton::clicked, this, [this] { selectTab(0); });
    connect(m_salesTab, &QPushButton::clicked, this, [this] { selectTab(1); });
    connect(add, &AppButton::clicked, this, &MaterialInventoryView::openAddDialog);
    return page;
}

// Fills the whole loaded page from one state. It also serves the theme change, so running it again
// on the same data must give the same page.
void MaterialInventoryView::showLoaded(const InventoryLoaded &loaded)
{
    // The theme handler passes m_loaded itself, which makes this an assignment to itself and
    // leaves the data as it was. The copy is needed because later searches and dialogs read it
    // after the cubit has moved to another state.
    m_loaded = loaded;
    // Cleared first, so a student gone from the new state is not still found by name. The lookup
    // by id spares each sale row a walk through the student list.
    m_studentNames.clear();
    for (const auto &[id, name] : m_loaded.students)
        m_studentNames.insert(id, name);

    qint64 copies = 0;
    int low = 0;
    for (const MaterialEntity &material : m_loaded.materials) {
        copies += material.quantityInStock;
        // Counts materials with nothing left as well: stocks of 0, 5 and 6 give 11 copies and a
        // low count of 2.
        if (StockLevel::of(material.quantityInStock).isLow)
            ++low;
    }
    double salesTotal = 0;
    // Deferred sales count too, so this is the value of what was handed out, not of what was paid.
    for (const MaterialSaleEntity &sale : m_loaded.sales)
        salesTotal += sale.totalPrice;

    const QString count = QString::number(m_loaded.materials.size());
    m_stockStat->setValue(count + QStringLiteral(" ملزمة"));
    m_stockStat->setSubtitle(QString::number(copies) + QStringLiteral(" نسخة بالخزينة"));
    m_salesStat->setValue(money(salesTotal));
    m_salesStat->setSubtitle(QString::number(m_loaded.sales.size()) + QStringLiteral(" عملية بيع"));
    m_lowStat->setValue(QString::number(low) + QStringLiteral(" ملزمة"));
    // Grey when nothing is low, so the card draws the eye only when its count is above zero.
    const QColor lowColor = ToneColors::of(low > 0 ? Tone::orange : Tone::grey).strong;
    m_lowStat->setColor(lowColor);
    m_lowStat->setIcon(AppIcons::icon(AppIcon::warning, lowColor));

    m_stockTab->setText(QStringLiteral("المخزون الحالي (") + count + QLatin1Char(')'));
    m_salesTab->setText(
        QStringLiteral("سجل المبيعات (") + QString::number(m_loaded.sales.size()) + QLatin1Char(')'));
    // Selects the tab already open, so a reload does not send the user back to the stock. It also
    // gives the two buttons the current theme's colours.
    selectTab(m_tab);
    renderStock();
    renderSales();
}

// Rebuilds the stock tab from m_loaded and the search text: a grid of the matching cards, or an
// empty view when none match.
void MaterialInventoryView::renderStock()
{
    // Pointers into m_loaded, good only during this call while the list stays unchanged. Whatever
    // lives longer takes a copy, as the card handlers below do.
    QList<const MaterialEntity *> shown;
    const QString needle = m_searchText.toLower();
    for (const MaterialEntity &material : m_loaded.materials) {
        // Both sides are lowered, so case does not matter, and the text may stand anywhere in the
        // name. An empty search keeps every material.
        if (needle.isEmpty() || material.name.toLower().contains(needle))
            shown.append(&material);
    }
    if (shown.isEmpty()) {
        // With a search text the list may be empty merely because nothing matches, so the title
        // must not say that no material is recorded.
        const QString title = m_searchText.isEmpty() ? QStringLiteral("لا توجد ملازم مسجلة بعد")
                                                     : QStringLiteral("لا توجد نتائج مطابقة للبحث");
        const QString hint
            = QStringLiteral("اضغط على زر \"") + addLabel + QStringLiteral("\" لإضافة ملازم ومذكرات جديدة.");
        replaceContent(m_stockHost, emptyView(QStringLiteral("stockEmpty"), title, hint, this));
        return;
    }
    auto *grid = new MaxExtentGrid(400, 16, 2.2);
    grid->setObjectName(QStringLiteral("stockGrid"));
    // The limits themselves belong to the smaller count: 1101 gives three columns, 1100 and 701
    // give two, 700 gives one.
    grid->setColumnRule([](int width) { return width > 1100 ? 3 : width > 700 ? 2 : 1; });
    QList<QWidget *> cards;
    cards.reserve(shown.size());
    for (const MaterialEntity *material : shown) {
        auto *card = new MaterialCard(*material);
        // The handler holds its own copy of the material, because the card outlives this call and
        // the next state replaces the list the pointer leads into.
        connect(card, &MaterialCard::sellRequested, this, [this, m = *material] { openSellDialog(m); });
        connect(card, &MaterialCard::deleteRequested, this, [this, m = *material] { openDeleteDialog(m); });
        cards.append(card);
    }
    grid->setCards(cards);
    replaceContent(m_stockHost, grid);
}

// Rebuilds the sales tab. It does not depend on the search text, so it runs only when a whole
// state is shown.
void MaterialInventoryView::renderSales()
{
    if (m_loaded.sales.isEmpty()) {
        replaceContent(m_salesHost,
            emptyView(
                QStringLiteral("salesEmpty"), QStringLiteral("لا توجد عمليات بيع مسجلة بعد"), {}, this));
        return;
    }
    // Sorted as a copy, so m_loaded keeps the order in which the repository gave the sales.
    QList<MaterialSaleEntity> sales = m_loaded.sales;
    // Newest first. The sort is stable, so sales with the same date keep the order they were read
    // in; the comparison must stay strict, as the standard sort requires.
    std::stable_sort(sales.begin(), sales.end(),
        [](const MaterialSaleEntity &a, const MaterialSaleEntity &b) { return a.date > b.date; });
    auto *list = new LazyColumn(*m_pageScroll);
    list->setObjectName(QStringLiteral("salesList"));
    replaceContent(m_salesHost, list);
    // The function holds the sorted list by value, since the local one ends with this call. Names
    // are looked up when a row is made, so m_studentNames must be filled before this runs.
    list->setRows(int(sales.size()), [this, sales](int index) {
        const MaterialSaleEntity &sale = sales.at(index);
        // A sale whose student is not in the list still gets its row, under a text for an unknown
        // student.
        return saleRow(sale, m_studentNames.value(sale.studentId, QStringLiteral("طالب غير معروف")), this);
    });
}

// Tab 0 is the stock and tab 1 the sales. The choice is kept in m_tab so that the next showLoaded
// can restore it.
void MaterialInventoryView::selectTab(int tab)
{
    m_tab = tab;
    const ToneColors blue = ToneColors::of(Tone::blue);
    const QColor muted = ThemeManager::instance().theme().components.muted;
    for (QPushButton *button : { m_stockTab, m_salesTab }) {
        // True when both sides agree. For tab 1 the sales button gives false == false and is
        // selected, while the stock button gives true == false and is not.
        const bool selected = (button == m_stockTab) == (tab == 0);
        button->setChecked(selected);
        button->setStyleSheet(selected
                ? QStringLiteral(
                    "QPushButton { background: %1; color: %2; border: none; border-radius: 10px; "
                    "padding: 8px 14px; font-weight: bold; }")
                      .arg(blue.tint.name(), blue.deep.name())
                : QStringLiteral("QPushButton { background: transparent; color: %1; border: none; "
                                 "border-radius: 10px; padding: 8px 14px; }")
                      .arg(muted.name()));
    }
    // Both hosts stay filled and only their visibility changes, so switching tabs builds nothing.
    // A hidden host takes no room in the column.
    m_stockHost->setVisible(tab == 0);
    m_salesHost->setVisible(tab == 1);
}

// Works from the event's new width: 699 stacks both rows, 700 lays them side by side.
void MaterialInventoryView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Three figures side by side, and the tabs beside the add button, need the room; a narrow
    // window stacks them.
    const QBoxLayout::Direction direction
        = event->size().width() < 700 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
    m_statsRow->setDirection(direction);
    m_toolsRow->setDirection(direction);
}

void MaterialInventoryView::openAddDialog()
{
    auto *dialog = new AddMaterialDialog(this);
    // open() returns at once and no pointer to the dialog is kept, so it has to delete itself when
    // it closes.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &AddMaterialDialog::saved, this, [this](const MaterialDraft &draft) {
        MaterialEntity material;
        // A fresh id matters because the repository replaces a material that has the same one. The
        // centre is left empty, which the repository fills with the current centre.
        material.id = Ids::newUuid();
        material.name = draft.name;
        material.price = draft.price;
        material.quantityInStock = draft.quantity;
        material.updatedAt = Clock::instance().now();
        Async::start(m_cubit.addMaterial(std::move(material)));
    });
    dialog->open();
}

// Opens the sale form for one material with the students of the last loaded state, and turns its
// answer into a sale.
void MaterialInventoryView::openSellDialog(const MaterialEntity &material)
{
    // The card's button is already disabled without stock; this keeps the rule for any other
    // caller too.
    if (material.quantityInStock < 1)
        return;
    auto *dialog = new SellMaterialDialog(material, m_loaded.students, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler copies the material: the reference belongs to the card's own handler, and the
    // card may be replaced while the dialog is still open.
    connect(dialog, &SellMaterialDialog::confirmed, this,
        [this, material](const QString &studentId, const QString &studentName, qint64 quantity) {
            // One reading of the clock for both times, so the sale's date and its update time are
            // exactly equal.
            const QDateTime now = Clock::instance().now();
            MaterialSaleEntity sale;
            sale.id = Ids::newUuid();
            // Has to be set here: unlike addMaterial, sellMaterial does not fill in a missing
            // centre.
            sale.centerId = material.centerId;
            sale.materialId = material.id;
            sale.studentId = studentId;
            sale.quantity = quantity;
            // Uses the price the material had when the dialog opened: 3 copies at 12.5 give 37.5.
            sale.totalPrice = material.price * double(quantity);
            sale.date = now;
            sale.updatedAt = now;
            sale.isPaid = true;
            // The name goes along separately because the sale itself holds only the student's id.
            Async::start(m_cubit.sellMaterial(std::move(sale), studentName));
        });
    dialog->open();
}

// Names the material in the question, so a press on the wrong card can be noticed before anything
// is deleted.
void MaterialInventoryView::openDeleteDialog(const MaterialEntity &material)
{
    const QString question = QStringLiteral("هل أنت متأكد من حذف \"") + material.name
        + QStringLiteral("\"؟ لن يمكنك التراجع عن هذا الإجراء.");
    auto *dialog = new ConfirmDialog(QStringLiteral("تأكيد حذف الملزمة"), question, QStringLiteral("إلغاء"),
        QStringLiteral("حذف"),
        { QStringLiteral("deleteMaterialDialog"), QStringLiteral("deleteQuestion"),
            QStringLiteral("cancelButton"), QStringLiteral("confirmDeleteButton") },
        true, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The id is copied for the handler, which may run after the card and its material are gone.
    const QString id = material.id;
    connect(
        dialog, &ConfirmDialog::confirmed, this, [this, id] { Async::start(m_cubit.deleteMaterial(id)); });
    dialog->open();
}
