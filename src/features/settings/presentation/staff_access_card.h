#pragma once

#include <QDialog>
#include <QString>

#include "core/theme/app_icons.h"

// The card shown once after a staff account is made: the member's name and role, the phone they
// sign in with and the initial password, with "نسخ البيانات" that puts both on the clipboard. It
// is the only place the password is shown, so a click beside it or Escape does not close it: only
// "تم" does.
class StaffAccessCard final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaffAccessCard)
public:
    // Opens the card over `parent` (modal, deleted when closed) and gives it. `roleLabel` is the
    // role as the user reads it.
    static StaffAccessCard *show(QWidget *parent, const QString &name, const QString &phone,
        const QString &password, const QString &roleLabel);

    // The two lines "نسخ البيانات" copies.
    static QString accessText(const QString &phone, const QString &password);

    void reject() override;

private:
    StaffAccessCard(const QString &name, const QString &phone, const QString &password,
        const QString &roleLabel, QWidget *parent);

    // A row with the icon, the label followed by ": " and the value in bold, read left to right.
    static QWidget *_buildInfoRow(
        AppIcon icon, const QString &label, const QString &value, const QString &valueName);
    void copyAccess();

    QString m_phone;
    QString m_password;
};
