#pragma once

#include <QColor>
#include <QDialog>

#include <optional>

// A student's invitation codes, each in a box with a copy button: the student's code in blue, the
// parent's in green; a code that is none has no section. Its texts are Arabic in every language.
class InvitationCodesDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InvitationCodesDialog)
public:
    InvitationCodesDialog(const std::optional<QString> &studentCode, const std::optional<QString> &parentCode,
        QWidget *parent = nullptr);

    // Opens the dialog over `parent` without waiting for it; it deletes itself when closed.
    static InvitationCodesDialog *open(
        QWidget *parent, const std::optional<QString> &studentCode, const std::optional<QString> &parentCode);

private:
    // A bordered box tinted with `color`: the icon, the code in bold and a copy button that puts
    // the code on the clipboard and says "تم نسخ " and `copyLabel`.
    QWidget *_buildCodeItem(const QString &objectName, const QString &code, const QString &iconName,
        const QColor &color, const QString &copyLabel);
    QWidget *section(const QString &objectName, const QString &caption, QWidget *codeItem);
};
