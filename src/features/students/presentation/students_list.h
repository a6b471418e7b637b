#pragma once

#include <QWidget>

class ResultsStack;
class StudentsBloc;

// The compact students list of the global search: the shown students of the state holder as cards
// (initial, name, stage and phone, status badge). A spinner while the holder loads, even over
// results shown before; "لا يوجد طلاب" when nothing matches. A card opens the student's details in
// place of the current location. It sends no events; the dark flag and the texts follow the theme.
class StudentsList final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudentsList)
public:
    explicit StudentsList(StudentsBloc &bloc, QWidget *parent = nullptr);

private:
    void render();

    StudentsBloc &m_bloc;
    ResultsStack *m_results;
};
