#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "features/subjects/bloc/subjects_state.h"

class CenterProvider;
class QScrollArea;
class QStackedLayout;
class SubjectNameDialog;
class SubjectsBloc;
class SubjectsShimmer;

// The subjects page over its state holder: the placeholder while the first list loads, else the
// header with the add button, the two figures and the subject cards (or the empty state). Adds,
// renames and deletes go through the state holder; their green notice follows its success, a
// failure shows only the red one.
class SubjectsView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectsView)
public:
    // The state holder and the centre context outlive the page.
    SubjectsView(SubjectsBloc &bloc, CenterProvider &center, QWidget *parent = nullptr);

private:
    // What to do once the change just sent has been stored.
    struct PendingChange
    {
        QString notice;
        // Opens this subject's prices afterwards.
        std::optional<QString> pricesFor;
        // The reload after the change has begun.
        bool reloading = false;
    };

    void onState();
    void render(const SubjectsState &state);
    QWidget *buildPage(const SubjectsState &state);
    QWidget *buildHeader();
    QWidget *buildStats(const SubjectsState &state);
    QWidget *buildEmptyState();
    QWidget *buildGrid(const SubjectsState &state);

    void showAddSubjectDialog();
    void submitAdd(QPointer<SubjectNameDialog> dialog, const QString &text, bool thenPrices);
    void addSubject(const QString &name, bool thenPrices);
    void showEditSubjectDialog(const Subject &subject);
    void submitEdit(QPointer<SubjectNameDialog> dialog, const Subject &subject, const QString &text);
    void showDeleteDialog(const Subject &subject);
    // Refuses an empty name or one another subject has already; shows why.
    bool acceptName(const QString &name, const QString &exceptId);
    void openPrices(const QString &subjectName);

    SubjectsBloc &m_bloc;
    CenterProvider &m_center;
    std::optional<PendingChange> m_pending;
    QStackedLayout *m_stack;
    QScrollArea *m_scroll;
    QPointer<SubjectsShimmer> m_shimmer;
};
