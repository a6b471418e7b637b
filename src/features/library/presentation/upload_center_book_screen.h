#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class AppButton;
class CenterLibraryProvider;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;

// The form that uploads a new book: title and subject (required), academic year, and the PDF
// file. While the provider uploads, only a spinner, "لا تغلق هذه الشاشة..." and the status; a
// success goes back to the list, a failure shows the status and the form again as it was.
class UploadCenterBookScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UploadCenterBookScreen)
public:
    // The provider is the list screen's, which stays below this page.
    explicit UploadCenterBookScreen(CenterLibraryProvider &provider, QWidget *parent = nullptr);

    const std::optional<QString> &chosenFile() const { return m_file; }

private:
    QWidget *makeForm();
    QWidget *makeBusyView();
    void follow();
    void chooseFile();
    void showFile();
    bool validate();
    void submit();

    CenterLibraryProvider &m_provider;
    QStackedWidget *m_states;
    QWidget *m_busy = nullptr;
    QWidget *m_form = nullptr;
    QLabel *m_status = nullptr;
    QLineEdit *m_title = nullptr;
    QLineEdit *m_subject = nullptr;
    QLineEdit *m_year = nullptr;
    QLabel *m_titleError = nullptr;
    QLabel *m_subjectError = nullptr;
    QPushButton *m_fileBox = nullptr;
    QLabel *m_fileIcon = nullptr;
    QLabel *m_fileText = nullptr;
    AppButton *m_submit = nullptr;
    std::optional<QString> m_file;
};
