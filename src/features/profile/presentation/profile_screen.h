#pragma once

#include <QWidget>

#include "features/profile/bloc/profile_cubit.h"

class AppButton;
class ElidedLabel;
class QBoxLayout;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class WindowWidthWatcher;

// The signed-in user's own profile: a cover band, a card with the avatar letter, the name, the job
// title and three information rows, and the form that edits the details. From 600 wide the card
// and the form stand side by side (3 : 7); on a narrower window the card stands above the form.
class ProfileScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProfileScreen)
public:
    explicit ProfileScreen(QWidget *parent = nullptr);

private:
    QFrame *buildCoverHeader();
    QFrame *buildProfileCard();
    QFrame *buildDetailedForm();
    void render(const ProfileState &state);
    void applyTheme();
    void arrange(bool wide);
    ProfileDetails typed() const;

    ProfileCubit m_cubit;
    WindowWidthWatcher *m_width = nullptr;
    QFrame *m_cover = nullptr;
    QBoxLayout *m_body = nullptr;
    QFrame *m_card = nullptr;
    QFrame *m_form = nullptr;
    QLabel *m_avatar = nullptr;
    QLabel *m_cardName = nullptr;
    QLabel *m_cardJobTitle = nullptr;
    ElidedLabel *m_cardEmail = nullptr;
    ElidedLabel *m_cardPhone = nullptr;
    ElidedLabel *m_cardAddress = nullptr;
    QList<QLabel *> m_cardIcons;
    QLineEdit *m_fullName = nullptr;
    QLineEdit *m_jobTitle = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_bio = nullptr;
    AppButton *m_save = nullptr;
};
