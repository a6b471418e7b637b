#pragma once

#include <QHash>
#include <QPointer>
#include <QWidget>

#include "features/inventory/bloc/inventory_cubit.h"

class AppSearchBar;
class QBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedLayout;
class StatCard;

// The inventory page: while loading only a progress circle; a failure with its message and
// "إعادة المحاولة"; else the three figures, the search, the two tabs with their counts, the add
// button and the selected tab (the stock grid, filtered by the search, or the sales, newest first).
// The search and the tab stay as they were across reloads. Every change goes to the state holder.
class MaterialInventoryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MaterialInventoryView)
public:
    explicit MaterialInventoryView(InventoryCubit &cubit, QWidget *parent = nullptr);

    int selectedTab() const { return m_tab; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    QWidget *buildErrorPage();
    QWidget *buildLoadedPage();
    void showLoaded(const InventoryLoaded &loaded);
    void renderStock();
    void renderSales();
    void selectTab(int tab);
    void openAddDialog();
    void openSellDialog(const MaterialEntity &material);
    void openDeleteDialog(const MaterialEntity &material);

    InventoryCubit &m_cubit;
    QStackedLayout *m_stack;
    QWidget *m_loading;
    QWidget *m_errorPage = nullptr;
    QLabel *m_errorText = nullptr;
    QWidget *m_loadedPage = nullptr;
    QBoxLayout *m_statsRow = nullptr;
    QBoxLayout *m_toolsRow = nullptr;
    StatCard *m_stockStat = nullptr;
    StatCard *m_salesStat = nullptr;
    StatCard *m_lowStat = nullptr;
    AppSearchBar *m_search = nullptr;
    QPushButton *m_stockTab = nullptr;
    QPushButton *m_salesTab = nullptr;
    QScrollArea *m_pageScroll = nullptr;
    QWidget *m_stockHost = nullptr;
    QWidget *m_salesHost = nullptr;

    // What the page shows, kept from the last InventoryLoaded.
    InventoryLoaded m_loaded;
    QHash<QString, QString> m_studentNames;
    int m_tab = 0;
    QString m_searchText;
};
