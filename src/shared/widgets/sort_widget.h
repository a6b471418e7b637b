#pragma once

#include <QList>
#include <QWidget>

#include <optional>

#include "shared/widgets/sort_option.h"

class QComboBox;
class QMenu;
class QToolButton;
class WindowWidthWatcher;

// The choice of a list's sort order: a dropdown on wide windows, a sort icon with a menu on
// narrow ones. The chosen option is kept by key while the screen hands over new option lists.
class SortWidget final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SortWidget)
public:
    explicit SortWidget(const QList<SortOption> &options, QWidget *parent = nullptr);

    void setOptions(const QList<SortOption> &options);
    QList<SortOption> options() const { return m_options; }
    std::optional<SortOption> selectedSort() const { return m_selected; }

    // The narrow form's menu, rebuilt each time it opens (tests read its entries).
    QMenu *menu() const { return m_menu; }

signals:
    void sortChanged(const SortOption &option);

private:
    void choose(int index);
    void render();
    void rebuildMenu();
    void applyWidth(bool wide);

    QList<SortOption> m_options;
    std::optional<SortOption> m_selected;
    QComboBox *m_combo;
    QToolButton *m_menuButton;
    QMenu *m_menu;
    WindowWidthWatcher *m_width;
};
