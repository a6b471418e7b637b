#pragma once

#include <QDialog>

#include "core/providers/billing_config.h"

// The warning before the centre's billing type changes: what the change touches and the question
// whether to go on. Accepted only by "نعم، غيّر النظام"; a click beside it does not close it.
class BillingWarningDialog final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BillingWarningDialog)
public:
    BillingWarningDialog(BillingType from, BillingType to, QWidget *parent);

private:
    static QWidget *_buildWarningItem(const QString &emoji, const QString &text);
};
