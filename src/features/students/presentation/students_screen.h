#pragma once

#include <QWidget>

#include <memory>

class CenterProvider;
class StudentsBloc;
class StudentsRepository;
class StudentsView;

// The students roster ("/students"). It follows the centre context: without a centre it shows
// only a note and reads nothing; once the context names a centre it makes its state holder (which
// recounts the centre's figures after a deletion), asks for page 1 and shows the roster, and keeps
// both from then on.
class StudentsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsScreen)
public:
    StudentsScreen(StudentsRepository &repository, CenterProvider &center, QWidget *parent = nullptr);
    ~StudentsScreen() override;

    // None until the centre is known.
    StudentsBloc *bloc() const { return m_bloc.get(); }
    StudentsView *view() const { return m_view; }

private:
    QWidget *makePage();

    StudentsRepository &m_repository;
    CenterProvider &m_center;
    std::unique_ptr<StudentsBloc> m_bloc;
    StudentsView *m_view = nullptr;
};
