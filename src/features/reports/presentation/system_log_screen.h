#pragma once

#include <QWidget>

#include "features/reports/bloc/system_log_cubit.h"

class LazyColumn;
class QLabel;
class QPushButton;
class QScrollArea;

// The program's in-memory log, newest first, narrowed by type, each entry opening in place. It
// copies the whole log to the clipboard and clears it. What it lists is the log as it stood when
// the page opened or was last refreshed. Pushed over the dashboard.
class SystemDebugLogsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SystemDebugLogsScreen)
public:
    explicit SystemDebugLogsScreen(QWidget *parent = nullptr);

    SystemLogCubit &cubit() { return m_cubit; }

private:
    void buildUi();
    QWidget *buildFilterRow();
    void render(const SystemLogState &state);

    SystemLogCubit m_cubit;
    QList<QPushButton *> m_typeChips;
    QPushButton *m_allChip = nullptr;
    QLabel *m_empty = nullptr;
    QScrollArea *m_page = nullptr;
    LazyColumn *m_list = nullptr;
};
