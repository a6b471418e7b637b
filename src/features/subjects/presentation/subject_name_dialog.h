#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// The one-field dialog that names a subject. Adding offers "save only" and "save and set the
// price"; editing starts from the subject's name and offers "save". It checks nothing itself: the
// page judges the name and closes the dialog only when it takes it, so a refused name stays as
// typed.
class SubjectNameDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SubjectNameDialog)
public:
    // Adds a new subject.
    explicit SubjectNameDialog(QWidget *parent);
    // Renames `currentName`.
    SubjectNameDialog(const QString &currentName, QWidget *parent);

    QString text() const;
    bool isEditing() const { return m_editing; }

signals:
    // A save button was pressed with the field's text as typed; `thenPrices` for the button that
    // goes on to the subject's prices.
    void submitted(const QString &text, bool thenPrices);

private:
    void build(const QString &title, const QString &initialText);

    bool m_editing;
    QLineEdit *m_field = nullptr;
};
